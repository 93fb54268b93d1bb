#pragma once
// The kestrome-convert the command-line tests run: the one built with them, or the program
// KESTROME_CONVERT_UNDER_TEST names (tests/windows/wine_convert.sh runs the Windows build).
#include <cstdlib>

inline const char* ConvertProgram() {
    static const char* const program = [] {
        const char* other = std::getenv("KESTROME_CONVERT_UNDER_TEST");
        return other && *other ? other : KESTROME_CONVERT;
    }();
    return program;
}
