#include "text/atomic_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace kestrome {
namespace {

constexpr std::string_view kTemporaryMark = ".kestrome-";
constexpr size_t kSuffixLength = 6;

std::mutex gTemporaryMutex;
std::vector<std::string> gTemporaries;  // to remove on an interrupt

void RemoveTemporary(const std::string& path);

void RemoveDirectory(const std::string& directory) {
    for (const std::string& name : FilesIn(directory)) RemoveTemporary(directory + "/" + name);
    ::rmdir(directory.c_str());
}

// A file or a directory of files, and of directories (a Shapefile directory of layers).
void RemoveTemporary(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && (errno == EISDIR || errno == EPERM)) RemoveDirectory(path);
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Register(const std::string& path) {
    std::lock_guard lock(gTemporaryMutex);
    gTemporaries.push_back(path);
}

// Removes the temporary unless an interrupt is doing it already.
void Unregister(const std::string& path, bool remove) {
    std::lock_guard lock(gTemporaryMutex);
    if (remove) RemoveTemporary(path);
    std::erase(gTemporaries, path);
}

std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

std::string TemporaryPrefix(const std::string& fileName) {
    return "." + fileName + std::string(kTemporaryMark);
}

std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random(std::random_device{}());
    std::string s(kSuffixLength, ' ');
    for (char& c : s) c = kLetters[random() % (sizeof kLetters - 1)];
    return s;
}

// Locks a temporary just made and open as `fd`; false when another run's clean-up took it
// first (it then is, or is about to be, removed).
bool LockNew(int fd, const std::string& path) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    const std::optional<FileId> opened = FileIdOf(fd);
    struct stat info;
    return opened && ::lstat(path.c_str(), &info) == 0 &&
           *opened == FileId{info.st_dev, info.st_ino};
}

[[noreturn]] void ThrowErrno(const std::string& what) { throw OutputError(what, ErrorText(errno)); }

}  // namespace

std::optional<size_t> InputReplacedBy(const std::string& output, std::span<const FileId> inputs) {
    struct stat info;
    if (::stat(output.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const auto it = std::find(inputs.begin(), inputs.end(), FileId{info.st_dev, info.st_ino});
    if (it == inputs.end()) return std::nullopt;
    return static_cast<size_t>(it - inputs.begin());
}

bool WritesInPlace(const std::string& output) {
    struct stat info;
    return ::stat(output.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

void RemoveTemporaryOutputOnInterrupt() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t signals;
        sigemptyset(&signals);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&signals, s);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        std::thread([signals] {
            int signal = 0;
            while (sigwait(&signals, &signal) != 0) {
            }
            std::lock_guard lock(gTemporaryMutex);
            for (const std::string& path : gTemporaries) RemoveTemporary(path);
            ::_exit(128 + signal);
        }).detach();
    });
}

void RemoveStaleTemporaries(const std::string& output) {
    const auto [directory, fileName] = SplitPath(output);
    const std::string prefix = TemporaryPrefix(fileName);
    for (const std::string& name : FilesIn(directory)) {
        if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) continue;
        const std::string path = directory + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info, now;
        // Locked: a running writer's. Replaced meanwhile: not the one examined.
        if (::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &now) == 0 &&
            now.st_dev == info.st_dev && now.st_ino == info.st_ino)
            RemoveTemporary(path);
        ::close(fd);
    }
}

AtomicOutput::AtomicOutput(const std::string& output) {
    std::tie(directory_, fileName_) = SplitPath(output);
    RemoveStaleTemporaries(output);
    for (;;) {
        std::string pattern = directory_ + "/" + TemporaryPrefix(fileName_) + "XXXXXX";
        if (!::mkdtemp(pattern.data()))
            ThrowErrno("Cannot create a temporary directory next to " + output);
        lock_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock_ < 0) {
            const int error = errno;
            ::rmdir(pattern.c_str());
            errno = error;
            ThrowErrno("Cannot open the temporary directory " + pattern);
        }
        if (LockNew(lock_, pattern)) {
            temporaryDirectory_ = pattern;
            break;
        }
        ::close(lock_);
    }
    temporaryName_ = temporaryDirectory_ + "/" + fileName_;
    Register(temporaryDirectory_);
}

AtomicOutput::~AtomicOutput() {
    Unregister(temporaryDirectory_, !committed_);
    ::close(lock_);
}

void AtomicOutput::Protect(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (const std::optional<FileId> id = FileIdOf(name)) protected_.push_back(*id);
}

void AtomicOutput::Commit(const std::vector<std::string>& staleNames) {
    std::lock_guard lock(gTemporaryMutex);
    std::vector<std::string> written = FilesIn(temporaryDirectory_);
    std::stable_partition(written.begin(), written.end(),
                          [&](const std::string& n) { return n != fileName_; });
    // A directory written where one exists (a Shapefile directory of layers) goes in file by
    // file, beside the files already there.
    std::vector<std::string> names, merged;
    for (const std::string& name : written) {
        const std::string from = temporaryDirectory_ + "/" + name;
        if (!IsDirectory(from) || !IsDirectory(directory_ + "/" + name)) {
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
        if (std::find(names.begin(), names.end(), stale) == names.end())
            ::unlink((directory_ + "/" + stale).c_str());
    }
    for (const std::string& name : names) {
        const std::string to = directory_ + "/" + name;
        if (::rename((temporaryDirectory_ + "/" + name).c_str(), to.c_str()) != 0)
            ThrowErrno("Cannot move the output into place as " + to);
    }
    for (const std::string& directory : merged) ::rmdir(directory.c_str());
    ::rmdir(temporaryDirectory_.c_str());
    committed_ = true;
}

AtomicFile::AtomicFile(const std::string& output) : final_(output) {
    struct stat info;
    if (::lstat(output.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // Replace the file the link names, not the link.
        char resolved[PATH_MAX];
        if (::realpath(output.c_str(), resolved)) final_ = resolved;
    }
    RemoveStaleTemporaries(final_);
    const auto [directory, fileName] = SplitPath(final_);
    const std::string prefix = directory + "/" + TemporaryPrefix(fileName);
    for (int attempt = 0;; ++attempt) {
        temporary_ = prefix + RandomSuffix();
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            if (errno == EEXIST && attempt < 100) continue;
            ThrowErrno("Cannot create a temporary file next to " + output);
        }
        if (LockNew(fd_, temporary_)) break;
        ::close(fd_);
    }
    Register(temporary_);
    if (::stat(final_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // The replacement keeps the old file's owner (where allowed) and mode.
        if (::fchown(fd_, info.st_uid, info.st_gid) != 0) {
        }
        ::fchmod(fd_, info.st_mode & 07777);
    }
}

AtomicFile::~AtomicFile() {
    if (fd_ < 0) return;
    Unregister(temporary_, !committed_);
    ::close(fd_);
}

int AtomicFile::Descriptor() const {
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) ThrowErrno("Cannot write " + temporary_);
    return fd;
}

void AtomicFile::Commit() {
    std::lock_guard lock(gTemporaryMutex);
    if (::rename(temporary_.c_str(), final_.c_str()) != 0)
        ThrowErrno("Cannot move the output into place as " + final_);
    committed_ = true;
}

}  // namespace kestrome
