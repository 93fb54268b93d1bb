#pragma once
// Files and the process's streams, by UTF-8 name on every system. On Windows the names become
// wide characters at the system's interface, so that Chinese names work whatever the ANSI code
// page is; descriptors are the C run-time's, opened in binary mode.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kestrome {

// A file's identity: the same one is the same file, whatever its name. Device and inode on
// POSIX systems; volume serial number and file index on Windows. Device 0 is a volume the
// system did not tell (Wine's standard handles made from Unix descriptors): the file index
// alone then decides, so that output appended to an input is still seen.
struct FileId {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    friend bool operator==(const FileId& a, const FileId& b) {
        return a.Inode == b.Inode && (a.Device == b.Device || a.Device == 0 || b.Device == 0);
    }
};

// The identity of the file `name` names (symbolic links followed), or of an open descriptor;
// nullopt when there is none (no such file; on Windows also a pipe or a console).
std::optional<FileId> FileIdOf(const std::string& name);
std::optional<FileId> FileIdOf(int fd);

enum class FileKind { Missing, Regular, Directory, Other };
FileKind KindOf(const std::string& name);  // symbolic links followed
FileKind KindOf(int fd);
// The size in bytes of the regular file open as `fd`; nullopt for anything else.
std::optional<std::uint64_t> RegularFileSize(int fd);

// A descriptor open for reading (binary, not inherited by child processes); -1 when the file
// cannot be opened.
int OpenForReading(const std::string& name);
// A descriptor open for writing to an existing file, device or FIFO, without creating or
// truncating it; -1 when it cannot be opened.
int OpenForWriting(const std::string& name);
// std::fopen with a UTF-8 name.
std::FILE* OpenStream(const std::string& name, const char* mode);

// The system's words for an errno value, as messages give the reason a file call failed:
// "No such file or directory", "Permission denied".
std::string ErrorText(int error);

// The names in a directory, without "." and "..".
std::vector<std::string> FilesIn(const std::string& directory);

// Standard input, output and error as byte streams (no newline translation on Windows), and
// UTF-8 text on a Windows console: its code page is set to UTF-8 until the program ends, and
// standard error reaches it a whole line at a time.
void PrepareStandardStreams();

// Puts the console's code page back as it was before PrepareStandardStreams (done at exit; for
// a program that ends by _exit).
void RestoreConsoleCodePage();

// Allows the process as many open files as the system lets it have.
void RaiseOpenFileLimit();

// The command-line arguments after the program name, as UTF-8 (on Windows from the wide
// command line, not through the ANSI code page).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace kestrome
