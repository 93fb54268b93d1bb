/*
 * Wraps POSIX calls on names and descriptors; failures come back as -1, false, an empty result or
 * FileKind::Missing. LastFileError reads errno, so ask it before another call changes that.
 * CreateHeld makes a new file or directory and locks it, while HoldIfUnheld takes over an existing
 * one that nobody has locked; both use LockIfStillNamed to check that the name still leads to what
 * was locked. The lock belongs to the open descriptor and ends once it and its duplicates are
 * closed.
 */
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/files.h"

namespace kestrome {
namespace {

// A symbolic link comes out as Other, which can happen only with a mode from lstat, as in
// EntryKindOf.
FileKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    return FileKind::Other;
}

// Locks a file just made or opened as `fd` without waiting; false when someone else holds it,
// or when `name` no longer leads to it (another run removed it meanwhile).
bool LockIfStillNamed(int fd, const std::string& name) {
    struct stat opened, named;
    // The lock comes before the comparison, since the name could change hands while it is not yet
    // held. If inode 7 was opened but the name now leads to inode 9, the result is false, with the
    // descriptor still open for the caller to close.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
           ::lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

std::optional<FileId> FileIdOf(const std::string& name) {
    struct stat info;
    if (::stat(name.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

std::optional<FileId> FileIdOf(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

FileKind KindOf(const std::string& name) {
    struct stat info;
    // Follows links, so a dangling link is Missing, as is a name that stat may not reach.
    return ::stat(name.c_str(), &info) == 0 ? KindOfMode(info.st_mode) : FileKind::Missing;
}

FileKind KindOf(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 ? KindOfMode(info.st_mode) : FileKind::Missing;
}

std::optional<std::uint64_t> RegularFileSize(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

int OpenForReading(const std::string& name) { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC); }

int OpenForWriting(const std::string& name) { return ::open(name.c_str(), O_WRONLY | O_CLOEXEC); }

std::FILE* OpenStream(const std::string& name, const char* mode) {
    return std::fopen(name.c_str(), mode);
}

std::FILE* OpenStream(int fd, const char* mode) { return ::fdopen(fd, mode); }

std::int64_t ReadSome(int fd, void* data, std::size_t size) {
    ssize_t n;
    // A signal that interrupts the call before any byte moves only repeats it. The count may be
    // below `size`, and 0 means the end of the file.
    do {
        n = ::read(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

std::int64_t WriteSome(int fd, const void* data, std::size_t size) {
    ssize_t n;
    do {
        n = ::write(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

int CloseFile(int fd) { return ::close(fd); }

// Plain dup would leave the copy open across exec. The copy shares the file offset and any flock
// lock with `fd`.
int DuplicateDescriptor(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

std::int64_t FileOffset(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

bool SeekTo(int fd, std::int64_t offset) {
    return offset >= 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == offset;
}

void AdviseLargePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
    // Rounds inwards to whole 2 MB pages: a block from 3 MB to 9 MB is advised from 4 MB to 8 MB.
    // A block without a whole page gives end <= begin and is skipped, as the unsigned difference
    // could wrap.
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data, (void)size;
#endif
}

std::string ExecutablePath() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
    // readlink cuts a long path without an error, so a full buffer counts as failure.
    if (length <= 0 || length == static_cast<ssize_t>(sizeof self)) return {};
    return std::string(self, static_cast<std::size_t>(length));
}

std::string LinkTarget(const std::string& name) {
    struct stat info;
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
    char resolved[PATH_MAX];
    // Resolves the whole chain of links; a dangling one keeps its own name.
    return ::realpath(name.c_str(), resolved) ? std::string(resolved) : name;
}

std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    // A slash at position 0 is kept as the directory: "/a" gives "/" and "a", while "d/a" gives
    // "d" and "a".
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

FileKind EntryKindOf(const std::string& name) {
    struct stat info;
    // Looks at the entry itself, so a link is Other even when it leads to a regular file.
    return ::lstat(name.c_str(), &info) == 0 ? KindOfMode(info.st_mode) : FileKind::Missing;
}

std::string LastFileError() { return ErrorText(errno); }

bool EraseFile(const std::string& name) { return ::unlink(name.c_str()) == 0; }

bool EraseEmptyDirectory(const std::string& name) { return ::rmdir(name.c_str()) == 0; }

bool MoveIntoPlace(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool SyncToDisk(int fd) { return ::fsync(fd) == 0 || errno == EINVAL; }  // EINVAL: no disk

void KeepOwnerAndMode(const std::string& original, int fd) {
    struct stat info;
    if (::stat(original.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    // Owner before mode, because changing the owner can clear the set-user-ID and set-group-ID
    // bits that fchmod then puts back.
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
        // Not the owner's to give: the replacement is the writer's, with the same mode.
    }
    ::fchmod(fd, info.st_mode & 07777);
}

HeldFile CreateHeld(const std::string& name, bool directory) {
    HeldFile held;
    if (directory) {
        // When mkdir fails, Fd keeps its initial value, which must be negative for the test below
        // to report mkdir's errno.
        if (::mkdir(name.c_str(), 0700) == 0) {
            held.Fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (held.Fd < 0) {
                // Taken before rmdir, which may overwrite errno.
                held.Reason = ErrorText(errno);
                ::rmdir(name.c_str());
                return held;
            }
        }
    } else {
        // O_EXCL refuses a name that exists, even as a dangling link, so an existing file is not
        // opened or truncated.
        held.Fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (held.Fd < 0) {
        held.NameTaken = errno == EEXIST;
        if (!held.NameTaken) held.Reason = ErrorText(errno);
    } else if (!LockIfStillNamed(held.Fd, name)) {
        // Taken by another run's clean-up before it was locked: that run removes it.
        ::close(held.Fd);
        held.Fd = -1;
        held.NameTaken = true;
    }
    return held;
}

int HoldIfUnheld(const std::string& name) {
    // O_NONBLOCK keeps a FIFO under this name from stalling the open until a writer comes; the
    // kind is checked afterwards.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) &&
        LockIfStillNamed(fd, name))
        return fd;
    ::close(fd);
    return -1;
}

void OnInterrupt(void (*cleanUp)()) {
    static std::once_flag once;
    // Call this before starting other threads: they inherit the blocked signals, and one left
    // unblocked could take the signal with its default action. Only the first call's `cleanUp` is
    // used.
    std::call_once(once, [cleanUp] {
        sigset_t signals;
        sigemptyset(&signals);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&signals, s);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        std::thread([signals, cleanUp] {
            int signal = 0;
            while (sigwait(&signals, &signal) != 0) {
            }
            // Runs on an ordinary thread, not in a signal handler, but alongside the program's
            // other threads. The exit status then follows the shell's custom, 130 for SIGINT (128
            // + 2).
            cleanUp();
            ::_exit(128 + signal);
        }).detach();
    });
}

std::string ErrorText(int error) { return std::strerror(error); }

std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    // A directory that cannot be opened gives the same empty list as an empty one.
    if (DIR* d = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

void PrepareStandardStreams() {}

void RestoreConsoleCodePage() {}

void RaiseOpenFileLimit() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        // Raising the soft limit up to the hard one needs no privilege.
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace kestrome
