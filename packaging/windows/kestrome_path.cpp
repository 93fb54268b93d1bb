// kestrome-path.exe add|remove FOLDER: puts FOLDER on the system PATH, or takes it off, for the
// installer and uninstaller. The PATH is read and written whole through the registry API (the
// installer's own strings stop at 1,024 characters, and a workstation's PATH is often longer),
// with its value type kept (REG_EXPAND_SZ leaves %SystemRoot% and the like unexpanded); then
// running programs are told that the environment changed.
// Exit status: 0 changed, 1 nothing to change, 2 failed with the PATH left as it was.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "text/path_list.h"

namespace {

constexpr wchar_t kEnvironmentKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

int Failed(const wchar_t* what, LSTATUS status) {
    std::fwprintf(stderr, L"kestrome-path: %ls failed (error %ld)\n", what, long(status));
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    const std::wstring command = argc == 3 ? argv[1] : L"";
    if (command != L"add" && command != L"remove") {
        std::fputws(L"usage: kestrome-path add|remove FOLDER\n", stderr);
        return 2;
    }
    const std::wstring folder = argv[2];
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEnvironmentKey, 0,
                                   KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    if (status != ERROR_SUCCESS) return Failed(L"opening the environment's registry key", status);

    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    DWORD type = REG_EXPAND_SZ;
    std::wstring path;
    std::vector<wchar_t> buffer(4096);
    for (;;) {  // the value may grow between asking its size and reading it
        DWORD bytes = DWORD(buffer.size() * sizeof(wchar_t));
        status = RegGetValueW(key, nullptr, L"Path", flags, &type, buffer.data(), &bytes);
        if (status == ERROR_MORE_DATA) {
            buffer.resize(bytes / sizeof(wchar_t) + 1);
            continue;
        }
        if (status == ERROR_FILE_NOT_FOUND) {
            type = REG_EXPAND_SZ;
            break;
        }
        if (status != ERROR_SUCCESS) {
            RegCloseKey(key);
            return Failed(L"reading the PATH", status);
        }
        path.assign(buffer.data(), wcsnlen(buffer.data(), bytes / sizeof(wchar_t)));
        break;
    }

    const std::optional<std::wstring> changed = command == L"add"
                                                    ? kestrome::PathListWith(path, folder)
                                                    : kestrome::PathListWithout(path, folder);
    if (!changed) {
        RegCloseKey(key);
        return 1;
    }
    status = RegSetValueExW(key, L"Path", 0, type, reinterpret_cast<const BYTE*>(changed->c_str()),
                            DWORD((changed->size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return Failed(L"writing the PATH", status);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 5000, &result);
    return 0;
}
