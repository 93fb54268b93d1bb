#include "text/atomic_output.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <stdexcept>

// One order of steps on every system; the calls that differ (creating and holding a
// temporary, syncing, replacing, interrupts) are the platform's, in platform/files.h.
namespace kestrome {
namespace {

constexpr std::string_view kTemporaryMark = ".kestrome-";
constexpr size_t kSuffixLength = 6;

std::mutex gTemporaryMutex;
std::vector<std::string> gTemporaries;  // to remove on an interrupt

// A file, or a directory of files and of directories (a Shapefile directory of layers).
void RemoveTemporary(const std::string& path) {
    if (EntryKindOf(path) != FileKind::Directory) {
        EraseFile(path);
        return;
    }
    for (const std::string& name : FilesIn(path)) RemoveTemporary(path + "/" + name);
    EraseEmptyDirectory(path);
}

void RemoveTemporariesAndStop() {
    // Held until the process ends: no temporary is registered or committed meanwhile.
    gTemporaryMutex.lock();
    for (const std::string& path : gTemporaries) RemoveTemporary(path);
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

// A new temporary file or directory beside `output` (in `directory`, named for `fileName`),
// held by this process: its name and descriptor.
std::pair<std::string, int> CreateTemporary(const std::string& output, const std::string& directory,
                                            const std::string& fileName, bool isDirectory) {
    const std::string prefix = directory + "/" + TemporaryPrefix(fileName);
    for (int attempt = 0;; ++attempt) {
        std::string name = prefix + RandomSuffix();
        const HeldFile held = CreateHeld(name, isDirectory);
        if (held.Fd >= 0) return {std::move(name), held.Fd};
        if (!held.NameTaken || attempt >= 100)
            throw OutputError("Cannot create a temporary " +
                                  std::string(isDirectory ? "directory" : "file") + " next to " +
                                  output,
                              held.NameTaken ? ErrorText(EEXIST) : held.Reason);
    }
}

[[noreturn]] void ThrowFileError(const std::string& what) {
    throw OutputError(what, LastFileError());
}

}  // namespace

std::optional<size_t> InputReplacedBy(const std::string& output, std::span<const FileId> inputs) {
    if (KindOf(output) != FileKind::Regular) return std::nullopt;
    const std::optional<FileId> id = FileIdOf(output);
    const auto it = id ? std::find(inputs.begin(), inputs.end(), *id) : inputs.end();
    if (it == inputs.end()) return std::nullopt;
    return static_cast<size_t>(it - inputs.begin());
}

bool WritesInPlace(const std::string& output) {
    const FileKind kind = KindOf(output);
    return kind != FileKind::Missing && kind != FileKind::Regular;
}

void RemoveTemporaryOutputOnInterrupt() { OnInterrupt(RemoveTemporariesAndStop); }

void RemoveStaleTemporaries(const std::string& output) {
    const auto [directory, fileName] = SplitPath(output);
    const std::string prefix = TemporaryPrefix(fileName);
    for (const std::string& name : FilesIn(directory)) {
        if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) continue;
        const std::string path = directory + "/" + name;
        // Held: a running writer's. Removed while this run holds it, so that no writer takes
        // the name meanwhile.
        const int held = HoldIfUnheld(path);
        if (held < 0) continue;
        RemoveTemporary(path);
        CloseFile(held);
    }
}

AtomicOutput::AtomicOutput(const std::string& output) {
    std::tie(directory_, fileName_) = SplitPath(output);
    RemoveStaleTemporaries(output);
    std::tie(temporaryDirectory_, lock_) = CreateTemporary(output, directory_, fileName_, true);
    temporaryName_ = temporaryDirectory_ + "/" + fileName_;
    Register(temporaryDirectory_);
}

AtomicOutput::~AtomicOutput() {
    Unregister(temporaryDirectory_, !committed_);
    CloseFile(lock_);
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
        if (EntryKindOf(from) != FileKind::Directory ||
            EntryKindOf(directory_ + "/" + name) != FileKind::Directory) {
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
            EraseFile(directory_ + "/" + stale);
    }
    for (const std::string& name : names) {
        const std::string to = directory_ + "/" + name;
        if (!MoveIntoPlace(temporaryDirectory_ + "/" + name, to))
            ThrowFileError("Cannot move the output into place as " + to);
    }
    for (const std::string& directory : merged) EraseEmptyDirectory(directory);
    EraseEmptyDirectory(temporaryDirectory_);
    committed_ = true;
}

AtomicFile::AtomicFile(const std::string& output) : final_(LinkTarget(output)) {
    // A symbolic link stays: the file it leads to is replaced.
    RemoveStaleTemporaries(final_);
    const auto [directory, fileName] = SplitPath(final_);
    std::tie(temporary_, fd_) = CreateTemporary(output, directory, fileName, false);
    Register(temporary_);
    // The replacement keeps the old file's owner (where allowed) and mode.
    KeepOwnerAndMode(final_, fd_);
}

AtomicFile::~AtomicFile() {
    if (fd_ < 0) return;
    Unregister(temporary_, !committed_);
    CloseFile(fd_);
}

int AtomicFile::Descriptor() const {
    const int fd = DuplicateDescriptor(fd_);
    if (fd < 0) ThrowFileError("Cannot write " + temporary_);
    return fd;
}

void AtomicFile::Commit() {
    // On the disk before its name is: a crash just after never leaves an empty file there.
    if (!SyncToDisk(fd_)) ThrowFileError("Cannot write " + final_);
    std::lock_guard lock(gTemporaryMutex);
    if (!MoveIntoPlace(temporary_, final_))
        ThrowFileError("Cannot move the output into place as " + final_);
    committed_ = true;
}

}  // namespace kestrome
