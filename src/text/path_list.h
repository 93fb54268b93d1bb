#pragma once
// A PATH-style list of folders ("C:\a;%SystemRoot%\b"), edited one entry at a time: the Windows
// installer's step that puts kestrome-convert's folder on the system PATH and takes it off again.
// Every other entry, separator and character stays as it was, however long the list is.
#include <optional>
#include <string>
#include <string_view>

namespace kestrome {

// Whether a PATH entry names `folder`: letters in either case, a trailing backslash or slash,
// surrounding double quotes or blanks make no difference, as they make none to Windows.
bool PathEntryNames(std::wstring_view entry, std::wstring_view folder);

// The list with `folder` appended; nullopt when an entry already names it.
std::optional<std::wstring> PathListWith(std::wstring_view list, std::wstring_view folder);

// The list without the entries that name `folder`; nullopt when none does.
std::optional<std::wstring> PathListWithout(std::wstring_view list, std::wstring_view folder);

}  // namespace kestrome
