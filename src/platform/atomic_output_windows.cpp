// Windows side of text/atomic_output.h. A temporary is created and kept open without sharing
// with an exclusive opener (share modes instead of flock): the next run that writes the same
// output removes the temporaries it can open exclusively, which no running process holds.
// Names are UTF-8, wide at the system's interface; either slash separates folders.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <stdexcept>

#include "platform/files.h"
#include "platform/wide_text.h"
#include "text/atomic_output.h"

namespace kestrome {
namespace {

constexpr std::string_view kTemporaryMark = ".kestrome-";
constexpr size_t kSuffixLength = 6;

// Guards the list and also the removals and moves made while it is held. Windows runs the console
// handler on a thread of its own, which therefore waits here for a Commit in progress.
std::mutex gTemporaryMutex;
std::vector<std::string> gTemporaries;  // to remove on an interrupt

std::wstring Wide(const std::string& name) { return WideFromUtf8(name); }

[[noreturn]] void ThrowLastError(const std::string& what) {
    // Read first, because FormatMessageW below can overwrite the thread's last error.
    const DWORD error = ::GetLastError();
    wchar_t* text = nullptr;
    ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = text ? Utf8FromWide(text) : "error " + std::to_string(error);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER had the system allocate the text, so LocalFree has to release
    // it.
    if (text) ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    throw OutputError(what, reason);
}

// A file or a directory of files, and of directories (a Shapefile directory of layers).
void RemoveTemporary(const std::string& path);

// Empties the directory before removing it, since RemoveDirectoryW refuses one that still has
// entries. Subdirectories come back here through RemoveTemporary.
void RemoveDirectory(const std::string& directory) {
    for (const std::string& name : FilesIn(directory)) RemoveTemporary(directory + "/" + name);
    ::RemoveDirectoryW(Wide(directory).c_str());
}

void RemoveTemporary(const std::string& path) {
    // DeleteFileW fails on a directory, and that failure is what selects the directory branch.
    if (!::DeleteFileW(Wide(path).c_str())) RemoveDirectory(path);
}

void Register(const std::string& path) {
    std::lock_guard lock(gTemporaryMutex);
    gTemporaries.push_back(path);
}

void Unregister(const std::string& path, bool remove) {
    std::lock_guard lock(gTemporaryMutex);
    if (remove) RemoveTemporary(path);
    std::erase(gTemporaries, path);
}

// "out/a.csv" gives "out" and "a.csv", a bare "a.csv" gives "." and "a.csv", and "/a.csv" keeps
// the slash as its directory instead of an empty string.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return {".", path};
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

// For "a.csv" this is ".a.csv.kestrome-", 16 characters; with the suffix a temporary's name has
// 22, the length RemoveStaleTemporaries checks.
std::string TemporaryPrefix(const std::string& fileName) {
    return "." + fileName + std::string(kTemporaryMark);
}

std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random(std::random_device{}());
    std::string s(kSuffixLength, ' ');
    // The subtraction leaves out the terminating NUL, so the index runs from 0 to 61.
    for (char& c : s) c = kLetters[random() % (sizeof kLetters - 1)];
    return s;
}

// Held open by a running writer, which shares it with readers, renamers and deleters only.
HANDLE CreateTemporary(const std::string& path, bool directory) {
    if (directory && !::CreateDirectoryW(Wide(path).c_str(), nullptr)) return INVALID_HANDLE_VALUE;
    // CREATE_NEW makes a name collision fail instead of opening someone else's file. A directory
    // already exists by now, and CreateFileW opens one only with FILE_FLAG_BACKUP_SEMANTICS.
    // FILE_SHARE_DELETE is what lets AtomicFile::Commit rename the file while its descriptor is
    // open.
    const HANDLE handle = ::CreateFileW(
        Wide(path).c_str(), directory ? FILE_LIST_DIRECTORY : GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, directory ? OPEN_EXISTING : CREATE_NEW,
        directory ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (directory && handle == INVALID_HANDLE_VALUE) ::RemoveDirectoryW(Wide(path).c_str());
    return handle;
}

BOOL WINAPI RemoveOnInterrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    // Held until the process ends, so no Commit can start moving files once the removal has begun.
    std::lock_guard lock(gTemporaryMutex);
    // Open with sharing for deletion: removed as the process ends and its handles close.
    for (const std::string& path : gTemporaries) RemoveTemporary(path);
    RestoreConsoleCodePage();
    ::_exit(128 + 2);  // as after SIGINT
}

}  // namespace

// Gives the index of the first input that is the same file as the output, compared by identity, so
// another spelling of the path is still recognised. A missing output or a device replaces nothing.
std::optional<size_t> InputReplacedBy(const std::string& output, std::span<const FileId> inputs) {
    if (KindOf(output) != FileKind::Regular) return std::nullopt;
    const std::optional<FileId> id = FileIdOf(output);
    const auto it = id ? std::find(inputs.begin(), inputs.end(), *id) : inputs.end();
    if (it == inputs.end()) return std::nullopt;
    return static_cast<size_t>(it - inputs.begin());
}

// True for directories, devices and pipes; a missing name or a regular file gives false.
bool WritesInPlace(const std::string& output) {
    const FileKind kind = KindOf(output);
    return kind != FileKind::Missing && kind != FileKind::Regular;
}

void RemoveTemporaryOutputOnInterrupt() {
    static std::once_flag once;
    std::call_once(once, [] { ::SetConsoleCtrlHandler(RemoveOnInterrupt, TRUE); });
}

void RemoveStaleTemporaries(const std::string& output) {
    const auto [directory, fileName] = SplitPath(output);
    const std::string prefix = TemporaryPrefix(fileName);
    for (const std::string& name : FilesIn(directory)) {
        if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) continue;
        const std::string path = directory + "/" + name;
        // Exclusive: fails while a writer holds it.
        const HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // Someone still holds it, or it has gone; either way it is left alone. The handle obtained
        // otherwise is closed before the removal, because it shares nothing and would itself block
        // the deletion.
        if (handle == INVALID_HANDLE_VALUE) continue;
        ::CloseHandle(handle);
        RemoveTemporary(path);
    }
}

// The temporary directory is made beside the output so that Commit's moves stay on one volume;
// MoveFileExW without MOVEFILE_COPY_ALLOWED fails across volumes.
AtomicOutput::AtomicOutput(const std::string& output) {
    std::tie(directory_, fileName_) = SplitPath(output);
    RemoveStaleTemporaries(output);
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporaryDirectory_ = directory_ + "/" + TemporaryPrefix(fileName_) + RandomSuffix();
        handle = CreateTemporary(temporaryDirectory_, true);
        // Only a name collision is worth another suffix; any other error throws at once. Attempts
        // count from 0, so the 101st collision in a row gives up.
        if (handle == INVALID_HANDLE_VALUE &&
            (::GetLastError() != ERROR_ALREADY_EXISTS || attempt >= 100))
            ThrowLastError("Cannot create a temporary directory next to " + output);
    }
    // The descriptor takes over the handle, and closing it releases the hold on the directory.
    lock_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    // The file keeps its final name inside the directory, so Commit can move entries out without
    // renaming them.
    temporaryName_ = temporaryDirectory_ + "/" + fileName_;
    Register(temporaryDirectory_);
}

AtomicOutput::~AtomicOutput() {
    ::_close(lock_);
    Unregister(temporaryDirectory_, !committed_);
}

void AtomicOutput::Protect(const std::vector<std::string>& names) {
    // Names that do not exist yet have no identity and are skipped.
    for (const std::string& name : names)
        if (const std::optional<FileId> id = FileIdOf(name)) protected_.push_back(*id);
}

// Everything is checked before anything is changed. If a step throws, committed_ stays false and
// the destructor removes what remains in the temporary directory.
void AtomicOutput::Commit(const std::vector<std::string>& staleNames) {
    std::lock_guard lock(gTemporaryMutex);
    std::vector<std::string> written = FilesIn(temporaryDirectory_);
    // Puts the main file last, so it appears only after its companions: with fileName_ "a.shp",
    // the list a.shp, a.dbf, a.shx becomes a.dbf, a.shx, a.shp.
    std::stable_partition(written.begin(), written.end(),
                          [&](const std::string& n) { return n != fileName_; });
    // A directory written where one exists (a Shapefile directory of layers) goes in file by
    // file, beside the files already there: a directory cannot be moved over another.
    std::vector<std::string> names, merged;
    for (const std::string& name : written) {
        const std::string from = temporaryDirectory_ + "/" + name;
        if (KindOf(from) != FileKind::Directory ||
            KindOf(directory_ + "/" + name) != FileKind::Directory) {
            names.push_back(name);
            continue;
        }
        for (const std::string& inner : FilesIn(from)) names.push_back(name + "/" + inner);
        merged.push_back(from);
    }
    const auto refuseProtected = [&](const std::string& name) {
        const std::string to = directory_ + "/" + name;
        const std::optional<FileId> id = FileIdOf(to);
        if (id && std::find(protected_.begin(), protected_.end(), *id) != protected_.end())
            throw std::runtime_error("Cannot write " + to + ": it is also an input file");
    };
    std::for_each(names.begin(), names.end(), refuseProtected);
    std::for_each(staleNames.begin(), staleNames.end(), refuseProtected);
    for (const std::string& stale : staleNames) {
        // A stale name that is also being written is left to the move, which replaces it.
        if (std::find(names.begin(), names.end(), stale) == names.end())
            ::DeleteFileW(Wide(directory_ + "/" + stale).c_str());
    }
    for (const std::string& name : names) {
        const std::string to = directory_ + "/" + name;
        if (!::MoveFileExW(Wide(temporaryDirectory_ + "/" + name).c_str(), Wide(to).c_str(),
                           MOVEFILE_REPLACE_EXISTING))
            ThrowLastError("Cannot move the output into place as " + to);
    }
    // Their files have been moved out, and the temporary directory cannot be removed while these
    // remain in it.
    for (const std::string& directory : merged) ::RemoveDirectoryW(Wide(directory).c_str());
    ::_close(lock_);
    lock_ = -1;
    ::RemoveDirectoryW(Wide(temporaryDirectory_).c_str());
    committed_ = true;
}

AtomicFile::AtomicFile(const std::string& output) : final_(output) {
    RemoveStaleTemporaries(final_);
    const auto [directory, fileName] = SplitPath(final_);
    const std::string prefix = directory + "/" + TemporaryPrefix(fileName);
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary_ = prefix + RandomSuffix();
        handle = CreateTemporary(temporary_, false);
        // CREATE_NEW reports a taken name as ERROR_FILE_EXISTS, whereas CreateDirectoryW reports
        // ERROR_ALREADY_EXISTS, hence the different code from AtomicOutput's loop.
        if (handle == INVALID_HANDLE_VALUE &&
            (::GetLastError() != ERROR_FILE_EXISTS || attempt >= 100))
            ThrowLastError("Cannot create a temporary file next to " + output);
    }
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    Register(temporary_);
}

AtomicFile::~AtomicFile() {
    if (fd_ < 0) return;
    ::_close(fd_);
    Unregister(temporary_, !committed_);
}

int AtomicFile::Descriptor() const {
    // The caller gets a duplicate to close when it likes, while fd_ keeps the temporary held. Both
    // share one file position.
    const int fd = ::_dup(fd_);
    if (fd < 0) throw OutputError("Cannot write " + temporary_, ErrorText(errno));
    return fd;
}

void AtomicFile::Commit() {
    std::lock_guard lock(gTemporaryMutex);
    if (!::MoveFileExW(Wide(temporary_).c_str(), Wide(final_).c_str(), MOVEFILE_REPLACE_EXISTING))
        ThrowLastError("Cannot move the output into place as " + final_);
    committed_ = true;
}

}  // namespace kestrome
