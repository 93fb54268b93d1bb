#pragma once
// While a Kestrome program runs, Windows' installer and uninstaller can tell (they ask the user
// to close it rather than leave files in use behind): a named mutex, held until the process
// ends. Nothing on other systems, where package managers replace files in use.

namespace kestrome {

// The mutex's name; packaging/windows/kestrome.nsi checks the same one.
inline constexpr wchar_t kRunningMarkerName[] = L"Kestrome.Running";

void MarkProgramRunning();

}  // namespace kestrome
