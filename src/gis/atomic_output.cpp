/*
 * Collects output files in a hidden temporary directory beside their destination and renames them
 * into place once they are complete. The constructor clears leftovers of dead runs, then creates
 * and locks the directory; Commit moves its files out, and the destructor deletes it if Commit did
 * not finish. One process-wide path, guarded by a mutex, tells the signal thread what to remove,
 * so an interrupt cleans up for the output constructed last.
 */
#include "gis/atomic_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kestrome::gis {
namespace {

// Guards the path below and is also held throughout Commit and the destructor, so the signal
// thread cannot delete files while they are being moved.
std::mutex gTemporaryMutex;
std::string gTemporaryDirectory;  // the directory to remove on an interrupt, or empty

// Gives bare names without the directory. A directory that cannot be opened yields an empty list,
// just like an empty one.
std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

// Expects a flat directory: unlink does not remove a subdirectory, and rmdir would then leave the
// whole directory standing. Failures are ignored.
void RemoveDirectory(const std::string& directory) {
    for (const std::string& name : FilesIn(directory)) ::unlink((directory + "/" + name).c_str());
    ::rmdir(directory.c_str());
}

// A directory opened to hold a lock on it, or -1.
int OpenDirectory(const std::string& directory) {
    return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Removes the temporary directories that earlier runs left for the same output (a killed run's):
// every run holds a lock on its own for as long as it lives, so a directory whose lock can be
// taken is no live run's.
void RemoveStaleTemporaries(const std::string& directory, const std::string& fileName) {
    const std::string prefix = "." + fileName + ".kestrome-";
    for (const std::string& name : FilesIn(directory)) {
        // mkdtemp replaces six X characters, hence the + 6. For roads.shp the prefix has 20
        // characters, so only names of 26 are considered.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = directory + "/" + name;
        struct stat info;
        // lstat does not follow links, so a symbolic link with a matching name is skipped.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        const int fd = OpenDirectory(path);
        if (fd < 0) continue;
        // LOCK_NB makes the attempt fail at once instead of waiting for a live run to end.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        ::close(fd);
    }
}

}  // namespace

void RemoveTemporaryOutputOnInterrupt() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t signals;
        sigemptyset(&signals);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&signals, s);
        // Threads inherit the signal mask, so this must run before other threads start; one with
        // these signals unblocked could receive them and end the process without cleanup.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        // An ordinary thread in sigwait may lock a mutex and walk a directory, which a signal
        // handler may not.
        std::thread([signals] {
            int signal = 0;
            while (sigwait(&signals, &signal) != 0) {
            }
            // Waits for a Commit in progress, so its renames finish before the process ends. The
            // exit status follows the shell's convention: SIGINT, 2, gives 130.
            std::lock_guard lock(gTemporaryMutex);
            if (!gTemporaryDirectory.empty()) RemoveDirectory(gTemporaryDirectory);
            ::_exit(128 + signal);
        }).detach();
    });
}

AtomicOutput::AtomicOutput(const std::string& output) {
    const size_t slash = output.rfind('/');
    // For out/a.csv this is "out", for /a.csv it is "/", and for a.csv it is ".".
    directory_ = slash == std::string::npos ? "." : output.substr(0, slash == 0 ? 1 : slash);
    fileName_ = slash == std::string::npos ? output : output.substr(slash + 1);
    // Placing the directory beside the output normally keeps both on one file system, which rename
    // requires.
    std::string pattern = directory_ + "/." + fileName_ + ".kestrome-XXXXXX";
    std::lock_guard lock(gTemporaryMutex);
    // The folder's lock keeps another run from taking this run's directory for stale between
    // its creation and its lock.
    const int folder = OpenDirectory(directory_);
    if (folder >= 0) ::flock(folder, LOCK_EX);
    RemoveStaleTemporaries(directory_, fileName_);
    const bool made = ::mkdtemp(pattern.data()) != nullptr;
    // Saved at once, because the calls before the throw may overwrite errno.
    const int error = errno;
    if (made) {
        lock_ = OpenDirectory(pattern);
        if (lock_ >= 0) ::flock(lock_, LOCK_EX);
    }
    if (folder >= 0) ::close(folder);
    if (!made)
        throw std::runtime_error("Cannot create a temporary directory next to " + output + ": " +
                                 std::strerror(error));
    temporaryDirectory_ = pattern;
    temporaryName_ = temporaryDirectory_ + "/" + fileName_;
    gTemporaryDirectory = temporaryDirectory_;
}

AtomicOutput::~AtomicOutput() {
    std::lock_guard lock(gTemporaryMutex);
    if (!committed_) RemoveDirectory(temporaryDirectory_);
    gTemporaryDirectory.clear();
    if (lock_ >= 0) ::close(lock_);
}

void AtomicOutput::Protect(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        struct stat info;
        // Files are remembered by device and inode, so another spelling of the path or a link to
        // the same file is still recognised. Names that cannot be examined are skipped.
        if (::stat(name.c_str(), &info) == 0) protected_.emplace_back(info.st_dev, info.st_ino);
    }
}

void AtomicOutput::Commit(const std::vector<std::string>& staleNames) {
    std::lock_guard lock(gTemporaryMutex);
    std::vector<std::string> names = FilesIn(temporaryDirectory_);
    // Puts the main output last, so that when it appears its companion files are already in place.
    std::stable_partition(names.begin(), names.end(),
                          [&](const std::string& n) { return n != fileName_; });
    const auto refuseProtected = [&](const std::string& name) {
        const std::string to = directory_ + "/" + name;
        struct stat info;
        if (::stat(to.c_str(), &info) != 0) return;
        const std::pair<unsigned long long, unsigned long long> id(info.st_dev, info.st_ino);
        if (std::find(protected_.begin(), protected_.end(), id) != protected_.end())
            throw std::runtime_error("Cannot write " + to + ": it is also an input file");
    };
    // Both lists are checked before anything is deleted or moved, so a refusal leaves the
    // destination untouched.
    std::for_each(names.begin(), names.end(), refuseProtected);
    std::for_each(staleNames.begin(), staleNames.end(), refuseProtected);
    for (const std::string& stale : staleNames) {
        // A stale name that was also written in this run is left alone, since the rename below
        // replaces it.
        if (std::find(names.begin(), names.end(), stale) == names.end())
            ::unlink((directory_ + "/" + stale).c_str());
    }
    for (const std::string& name : names) {
        const std::string to = directory_ + "/" + name;
        // A failure here leaves earlier files in place and committed_ false, so the destructor
        // deletes those not yet moved.
        if (::rename((temporaryDirectory_ + "/" + name).c_str(), to.c_str()) != 0)
            throw std::runtime_error("Cannot move the output into place as " + to + ": " +
                                     std::strerror(errno));
    }
    ::rmdir(temporaryDirectory_.c_str());
    committed_ = true;
}

}  // namespace kestrome::gis
