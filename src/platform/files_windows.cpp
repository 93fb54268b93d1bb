// windows.h before the other Windows headers, which need its types.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/files.h"
#include "platform/wide_text.h"

namespace kestrome {
namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Why the last call of files.h failed on this thread: the system's words for GetLastError, or
// the C run-time's for errno.
thread_local std::string gLastFileError;

std::string SystemText(DWORD error) {
    wchar_t* text = nullptr;
    ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = text ? Utf8FromWide(text) : "error " + std::to_string(error);
    if (text) ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return reason;
}

bool FailedWithLastError() {
    gLastFileError = SystemText(::GetLastError());
    return false;
}

bool FailedWithErrno() {
    gLastFileError = std::strerror(errno);
    return false;
}

// A console, not a file, pipe or the NUL device (which is a character device too).
bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_CHAR &&
           ::GetConsoleMode(handle, &mode);
}

// The console's output code page before this program set it, 0 when it did not.
std::atomic<UINT> gConsolePage = 0;

// Standard error on a console, written a whole line at a time. The C library writes formatted
// text to the unbuffered stream a byte at a time, and a console shows the parts of a character
// split between writes as boxes. So descriptor 2 becomes a pipe, whose text a thread writes to
// the console in lines, as UTF-16 (WriteConsoleW), whatever the code page.
class ConsoleLines {
  public:
    static void Start() {
        ConsoleLines& lines = Instance();
        if (lines.thread_.joinable()) return;
        const HANDLE console = ::GetStdHandle(STD_ERROR_HANDLE);
        int ends[2];
        if (::_pipe(ends, 4096, _O_BINARY | _O_NOINHERIT) != 0) return;
        std::fflush(stderr);
        const int original = ::_dup(2);
        if (original < 0 || ::_dup2(ends[1], 2) != 0) {
            for (int fd : {ends[0], ends[1], original})
                if (fd >= 0) ::_close(fd);
            return;
        }
        ::_close(ends[1]);
        lines.original_ = original;
        lines.thread_ = std::thread([reader = ends[0], console] { Forward(reader, console); });
        std::atexit(Finish);
    }

  private:
    static ConsoleLines& Instance() {
        static ConsoleLines lines;
        return lines;
    }

    // At exit: descriptor 2 goes back to the console, which closes the pipe's only writer, and
    // the thread writes what is left.
    static void Finish() {
        ConsoleLines& lines = Instance();
        std::fflush(stderr);
        ::_dup2(lines.original_, 2);
        lines.thread_.join();
    }

    static void Write(HANDLE console, std::string_view text) {
        const std::wstring wide = WideFromUtf8(text);
        DWORD written = 0;
        if (!wide.empty())
            ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                            nullptr);
    }

    static void Forward(int reader, HANDLE console) {
        std::string pending;
        char block[4096];
        for (int n; (n = ::_read(reader, block, sizeof block)) > 0;) {
            pending.append(block, static_cast<std::size_t>(n));
            const std::size_t end = pending.rfind('\n');
            if (end == std::string::npos) continue;
            Write(console, std::string_view(pending).substr(0, end + 1));
            pending.erase(0, end + 1);
        }
        Write(console, pending);
        ::_close(reader);
    }

    int original_ = -1;
    std::thread thread_;
};

void RestoreConsoleAtExit() {
    // Output still buffered is written in the code page it was meant for.
    std::fflush(stdout);
    RestoreConsoleCodePage();
}

BOOL WINAPI RestoreConsoleOnInterrupt(DWORD) {
    RestoreConsoleCodePage();
    return FALSE;  // the program ends as it would have
}

std::optional<FileId> IdOfHandle(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(handle, &info))
        return FileId{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    // A handle without FILE_READ_ATTRIBUTES, as standard output redirected by a parent may be,
    // still has its file ID; Wine gives its standard handles made from Unix descriptors no
    // volume (0, which FileId takes as unknown).
    FILE_ID_INFO id;
    if (!::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) return std::nullopt;
    std::uint64_t index = 0, high = 0;
    std::memcpy(&index, id.FileId.Identifier, sizeof index);
    std::memcpy(&high, id.FileId.Identifier + sizeof index, sizeof high);
    if (index == 0 || high != 0) return std::nullopt;  // none, or a 128-bit ID (ReFS)
    // The 32-bit serial, as GetFileInformationByHandle gives it for the same volume.
    return FileId{id.VolumeSerialNumber & 0xffffffffu, index};
}

FileKind KindOfHandle(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return FileKind::Missing;
    if (::GetFileType(handle) != FILE_TYPE_DISK) return FileKind::Other;
    // FileStandardInfo needs no access right, unlike GetFileInformationByHandle.
    FILE_STANDARD_INFO info;
    if (!::GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info))
        return FileKind::Other;
    return info.Directory ? FileKind::Directory : FileKind::Regular;
}

// A handle for asking about a file or directory, open to every other use.
HANDLE QueryHandle(const std::string& name) {
    return ::CreateFileW(WideFromUtf8(name).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::optional<FileId> FileIdOf(const std::string& name) {
    const HANDLE handle = QueryHandle(name);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<FileId> id = IdOfHandle(handle);
    ::CloseHandle(handle);
    return id;
}

std::optional<FileId> FileIdOf(int fd) { return IdOfHandle(HandleOf(fd)); }

FileKind KindOf(const std::string& name) {
    const HANDLE handle = QueryHandle(name);
    const FileKind kind = KindOfHandle(handle);
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    return kind;
}

FileKind KindOf(int fd) { return KindOfHandle(HandleOf(fd)); }

std::optional<std::uint64_t> RegularFileSize(int fd) {
    const HANDLE handle = HandleOf(fd);
    LARGE_INTEGER size;
    if (KindOfHandle(handle) != FileKind::Regular || !GetFileSizeEx(handle, &size))
        return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

int OpenForReading(const std::string& name) {
    return ::_wopen(WideFromUtf8(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int OpenForWriting(const std::string& name) {
    return ::_wopen(WideFromUtf8(name).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

std::FILE* OpenStream(const std::string& name, const char* mode) {
    return ::_wfopen(WideFromUtf8(name).c_str(), WideFromUtf8(mode).c_str());
}

std::FILE* OpenStream(int fd, const char* mode) { return ::_fdopen(fd, mode); }

std::int64_t ReadSome(int fd, void* data, std::size_t size) {
    const int n = ::_read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    if (n < 0) FailedWithErrno();
    return n;
}

std::int64_t WriteSome(int fd, const void* data, std::size_t size) {
    const int n = ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    if (n < 0) FailedWithErrno();
    return n;
}

int CloseFile(int fd) {
    const int result = ::_close(fd);
    if (result != 0) FailedWithErrno();
    return result;
}

int DuplicateDescriptor(int fd) {
    // The C run-time's descriptors are not inherited unless a child is started with them.
    const int copy = ::_dup(fd);
    if (copy < 0) FailedWithErrno();
    return copy;
}

// The run-time's _lseeki64 gives a pipe or a console an offset; only a file on disk has one.
std::int64_t FileOffset(int fd) {
    if (::GetFileType(HandleOf(fd)) != FILE_TYPE_DISK) {
        errno = ESPIPE;
        FailedWithErrno();
        return -1;
    }
    return ::_lseeki64(fd, 0, SEEK_CUR);
}

bool SeekTo(int fd, std::int64_t offset) {
    if (offset < 0 || ::GetFileType(HandleOf(fd)) != FILE_TYPE_DISK) {
        errno = offset < 0 ? EINVAL : ESPIPE;
        return FailedWithErrno();
    }
    return ::_lseeki64(fd, offset, SEEK_SET) == offset || FailedWithErrno();
}

void AdviseLargePages(void*, std::size_t) {}  // large pages need a privilege users lack

std::string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return Utf8FromWide(path);
        }
        path.resize(path.size() * 2);
    }
}

std::string LinkTarget(const std::string& name) { return name; }

std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return {".", path};
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

FileKind EntryKindOf(const std::string& name) {
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::Missing;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FileKind::Other;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Directory : FileKind::Regular;
}

std::string LastFileError() { return gLastFileError; }

bool EraseFile(const std::string& name) {
    return ::DeleteFileW(WideFromUtf8(name).c_str()) || FailedWithLastError();
}

bool EraseEmptyDirectory(const std::string& name) {
    return ::RemoveDirectoryW(WideFromUtf8(name).c_str()) || FailedWithLastError();
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
    return ::MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING) ||
           FailedWithLastError();
}

bool SyncToDisk(int fd) { return ::FlushFileBuffers(HandleOf(fd)) || FailedWithLastError(); }

void KeepOwnerAndMode(const std::string&, int) {}

// A held file is open without sharing with an exclusive opener, but with readers, renamers and
// deleters (so that its holder can remove it, and move it into place, while it holds it).
HeldFile CreateHeld(const std::string& name, bool directory) {
    HeldFile held;
    const std::wstring wide = WideFromUtf8(name);
    if (directory && !::CreateDirectoryW(wide.c_str(), nullptr)) {
        held.NameTaken = ::GetLastError() == ERROR_ALREADY_EXISTS;
        if (!held.NameTaken) held.Reason = SystemText(::GetLastError());
        return held;
    }
    const HANDLE handle = ::CreateFileW(
        wide.c_str(), directory ? FILE_LIST_DIRECTORY : GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, directory ? OPEN_EXISTING : CREATE_NEW,
        directory ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        held.NameTaken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        if (!held.NameTaken) held.Reason = SystemText(error);
        if (directory) ::RemoveDirectoryW(wide.c_str());
        return held;
    }
    held.Fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                directory ? _O_RDONLY : _O_WRONLY | _O_BINARY);
    if (held.Fd < 0) {
        held.Reason = std::strerror(errno);
        ::CloseHandle(handle);
        if (directory)
            ::RemoveDirectoryW(wide.c_str());
        else
            ::DeleteFileW(wide.c_str());
    }
    return held;
}

// Shares deletion alone: fails while a holder has it open for writing or listing.
int HoldIfUnheld(const std::string& name) {
    const HANDLE handle = ::CreateFileW(
        WideFromUtf8(name).c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    if (fd < 0) ::CloseHandle(handle);
    return fd;
}

namespace {

void (*gCleanUpOnInterrupt)() = nullptr;

BOOL WINAPI CleanUpOnInterrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    gCleanUpOnInterrupt();
    RestoreConsoleCodePage();
    ::_exit(128 + 2);  // as after SIGINT
}

}  // namespace

void OnInterrupt(void (*cleanUp)()) {
    static std::once_flag once;
    std::call_once(once, [cleanUp] {
        gCleanUpOnInterrupt = cleanUp;
        ::SetConsoleCtrlHandler(CleanUpOnInterrupt, TRUE);
    });
}

// The C run-time's text: the calls here that open files (_wopen, _wfopen) set errno.
std::string ErrorText(int error) { return std::strerror(error); }

std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW(WideFromUtf8(directory + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Utf8FromWide(entry.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
}

void PrepareStandardStreams() {
    for (int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
    // The C run-time leaves standard output unbuffered on any character device, NUL included,
    // and then writes all but the first few kilobytes of each fwrite a byte at a time: a
    // million points sent to NUL took four times as long as to a file. The writers flush
    // after each block, so a buffer changes no order. A console keeps its own handling.
    if (!IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)) && ::_isatty(1))
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    const bool errorsOnConsole = IsConsole(::GetStdHandle(STD_ERROR_HANDLE));
    if (IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)) || errorsOnConsole) {
        const UINT page = ::GetConsoleOutputCP();
        if (page != 0 && page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
            // The console is the user's, and outlives this program: its code page goes back
            // at the end, also after Ctrl+C.
            gConsolePage = page;
            std::atexit(RestoreConsoleAtExit);
            ::SetConsoleCtrlHandler(RestoreConsoleOnInterrupt, TRUE);
        }
    }
    if (errorsOnConsole) ConsoleLines::Start();
}

void RestoreConsoleCodePage() {
    if (const UINT page = gConsolePage.exchange(0)) ::SetConsoleOutputCP(page);
}

void RaiseOpenFileLimit() {
    if (::_setmaxstdio(8192) < 0) ::_setmaxstdio(2048);  // the older run-time's limit
}

std::vector<std::string> CommandLineArguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return args;
}

}  // namespace kestrome
