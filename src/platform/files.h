#pragma once
// Files and the process's streams, by UTF-8 name on every system. On Windows the names become
// wide characters at the system's interface, so that Chinese names work whatever the ANSI code
// page is; descriptors are the C run-time's, opened in binary mode.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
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
// A stream over the open descriptor `fd`, which it then owns (fdopen); nullptr (errno set).
std::FILE* OpenStream(int fd, const char* mode);

// Reads up to `size` bytes, or writes them: the number moved (0 at the end of a file), or -1
// with errno set. A call interrupted by a signal before it moved anything is made again.
std::int64_t ReadSome(int fd, void* data, std::size_t size);
std::int64_t WriteSome(int fd, const void* data, std::size_t size);
// Closes `fd`: 0, or -1 with errno set (a delayed write that failed, on some file systems).
int CloseFile(int fd);
// A second descriptor of the file open as `fd`, not inherited by child processes; -1 (errno).
int DuplicateDescriptor(int fd);

// The offset of `fd` from the start of its file; -1 when it has none (a pipe, a terminal).
std::int64_t FileOffset(int fd);
// Moves `fd` to `offset` from the start of its file; false when it cannot (a pipe, a terminal).
bool SeekTo(int fd, std::int64_t offset);

// Advice on memory about to be written once from start to end: in large pages where the system
// gives them on request (Linux: MADV_HUGEPAGE on the whole large pages inside); elsewhere none.
void AdviseLargePages(void* data, std::size_t size);

// This program's own file, by absolute name; empty when the system does not tell.
std::string ExecutablePath();

// When `name` is a symbolic link, the absolute name of the file it leads to; otherwise, or when
// the link leads nowhere, `name` itself. (Windows: `name` itself.)
std::string LinkTarget(const std::string& name);

// The directory part of `path` ("." when there is none) and the last name in it. Windows also
// takes a backslash as a separator.
std::pair<std::string, std::string> SplitPath(const std::string& path);

// The kind of `name` itself, a symbolic link not followed (a link is Other).
FileKind EntryKindOf(const std::string& name);

// Why the last failed call of this header failed, in the system's words; to be asked right
// after it, on the same thread ("No space left on device", "Access is denied.").
std::string LastFileError();

// Removes a file, or an empty directory; false when it cannot (LastFileError says why).
bool EraseFile(const std::string& name);
bool EraseEmptyDirectory(const std::string& name);

// Renames `from` to `to` in one step, replacing the file `to` names (rename, MoveFileExW);
// false when it cannot (LastFileError says why).
bool MoveIntoPlace(const std::string& from, const std::string& to);

// Asks the system to write the file open as `fd` to its disk (fsync, FlushFileBuffers); false
// when it reports that it could not (LastFileError says why).
bool SyncToDisk(int fd);

// Gives the file open as `fd` the owner (where allowed) and permissions of the regular file
// `original`, when there is one. (Windows: nothing; a new file takes its folder's permissions.)
void KeepOwnerAndMode(const std::string& original, int fd);

// Files held by a running process. A file or directory created by CreateHeld is held until its
// descriptor is closed (an flock on POSIX systems, a handle shared with no exclusive opener on
// Windows); HoldIfUnheld tells one left by a process that ended, and a held file may be removed
// by its holder.
struct HeldFile {
    int Fd = -1;             // open for writing a file, for reading a directory; -1: none made
    bool NameTaken = false;  // none made because the name exists (or just went): try another
    std::string Reason;      // the system's words when none was made for another reason
};
// Creates `name` as a new file (a directory when `directory`), never opening one that exists,
// with the permissions a new file gets (a directory: its owner's alone), and holds it.
HeldFile CreateHeld(const std::string& name, bool directory);
// Holds the file or directory `name` when no one else does: a descriptor that holds it until
// closed; -1 when it is held, gone, or something else (a link, a device).
int HoldIfUnheld(const std::string& name);

// From the first call on, an interrupt (SIGINT, SIGTERM, SIGHUP, SIGQUIT; Ctrl+C, Ctrl+Break or
// the console closed on Windows) runs `cleanUp` and then ends the process
// with status 128 + the signal's number (130 on Windows, as after SIGINT). Later calls
// change nothing. On POSIX systems, call before any other thread starts: the signals are
// blocked in every thread and taken by one of its own.
void OnInterrupt(void (*cleanUp)());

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
