#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/files.h"

namespace kestrome {
namespace {

FileKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    return FileKind::Other;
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

std::string ErrorText(int error) { return std::strerror(error); }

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

void PrepareStandardStreams() {}

void RestoreConsoleCodePage() {}

void RaiseOpenFileLimit() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace kestrome
