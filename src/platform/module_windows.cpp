#include <windows.h>

#include <string_view>

#include "platform/module.h"
#include "platform/wide_text.h"

namespace kestrome {
namespace {

// The system's words for the last error of this thread.
std::string LastErrorText() {
    const DWORD code = ::GetLastError();
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = n ? Utf8FromWide(std::wstring_view(text, n)) : std::string();
    if (text) ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "Windows error " + std::to_string(code) : reason;
}

// The directory of a module's file (nullptr: the program's), ending in a separator.
std::string DirectoryOfModule(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);  // cut short: a long path
    }
    std::string utf8 = Utf8FromWide(path);
    utf8.erase(FileNameStart(utf8));
    return utf8;
}

}  // namespace

std::string ProgramDirectory(std::string& error) {
    std::string directory = DirectoryOfModule(nullptr);
    if (directory.empty()) error = "cannot find this program's own directory: " + LastErrorText();
    return directory;
}

std::string ModuleDirectoryOf(const void* address) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &module))
        return {};
    return DirectoryOfModule(module);
}

void* LoadModule(const std::string& path, std::string& error) {
    // A full path without "..", which the altered search order needs; the module's own
    // directory is then searched first for the DLLs it imports (GDAL's beside it).
    const std::wstring wide = WideFromUtf8(path);
    std::wstring full(MAX_PATH, L'\0');
    DWORD n =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
        full.resize(n);
        n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (n == 0 || n >= full.size()) {
        error = path + ": " + LastErrorText();
        return nullptr;
    }
    full.resize(n);
    // No "cannot find the DLL" box from the system: the reason goes into our message instead.
    const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = ::LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) error = path + ": " + LastErrorText();
    ::SetErrorMode(oldMode);
    return reinterpret_cast<void*>(module);
}

void* ModuleSymbol(void* module, const char* symbol, std::string& error) {
    FARPROC address = ::GetProcAddress(static_cast<HMODULE>(module), symbol);
    if (!address) error = std::string(symbol) + ": " + LastErrorText();
    return reinterpret_cast<void*>(address);
}

}  // namespace kestrome
