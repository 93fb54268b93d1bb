#pragma once
// Loading a module (a shared library or DLL) by absolute path, and the directories a program and
// a module live in, by UTF-8 names on every system: dlopen on POSIX systems, LoadLibraryExW on
// Windows.
#include <string>

namespace kestrome {

// The separator a path built here puts between a directory and a name.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Whether `c` separates the parts of a path ('/', and on Windows also '\').
constexpr bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// The position after the last separator of `path` (0 when it has none): what comes before is
// its directory with the separator, what follows its file name.
inline size_t FileNameStart(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1])) return i;
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':') return 2;  // "C:name", relative to a drive
#endif
    return 0;
}

// The directory of this program's executable, ending in a separator; empty when the system does
// not tell (the reason in `error`).
std::string ProgramDirectory(std::string& error);

// The directory of the module (or program) whose code holds `address`, ending in a separator;
// empty when the system does not tell.
std::string ModuleDirectoryOf(const void* address);

// Loads the module at the absolute `path`, its dependencies looked for beside it first (on
// Windows; on POSIX systems as its own run path says); nullptr with the system's reason.
void* LoadModule(const std::string& path, std::string& error);

// The address of `symbol` in a loaded module; nullptr with the system's reason.
void* ModuleSymbol(void* module, const char* symbol, std::string& error);

}  // namespace kestrome
