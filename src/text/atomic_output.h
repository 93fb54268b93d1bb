#pragma once
// Outputs written under a temporary name next to their final one and moved into place only
// when complete, so that a failed, interrupted or killed run leaves the old output whole and
// nothing partial under the final name.
//
// A temporary is named .NAME.kestrome-XXXXXX beside NAME and held while it is written (an
// flock; on Windows a handle that shares nothing with an exclusive opener): the next run that
// writes NAME removes the temporaries nobody holds any more (left by a run killed with SIGKILL,
// or by a crash). The steps are the same on every system; platform/files.h supplies the calls.
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace kestrome {

// The index of the input among `inputs` that writing `output` would replace: `output` names a
// regular file that is one of them. A terminal, pipe or /dev/null loses nothing.
std::optional<size_t> InputReplacedBy(const std::string& output, std::span<const FileId> inputs);

// From here on, an interrupt (SIGINT, SIGTERM, SIGHUP, SIGQUIT) removes the temporary output
// and ends the process with status 128 + signal. Call before any other thread starts.
void RemoveTemporaryOutputOnInterrupt();

// Removes the temporaries of `output` that no running process holds.
void RemoveStaleTemporaries(const std::string& output);

// What AtomicOutput and AtomicFile throw when the system refuses a call: the message, and the
// system's reason alone ("Permission denied") for a message of the caller's own.
class OutputError : public std::runtime_error {
  public:
    OutputError(const std::string& what, std::string reason)
        : std::runtime_error(what + ": " + reason), reason_(std::move(reason)) {}
    const std::string& Reason() const { return reason_; }

  private:
    std::string reason_;
};

// For outputs of several files (a Shapefile and its sidecars): a temporary directory.
class AtomicOutput {
  public:
    // Makes a temporary directory next to `output`; OutputError when it cannot.
    explicit AtomicOutput(const std::string& output);
    ~AtomicOutput();  // removes what was written unless committed
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    // The name to write the output under: the final file name inside the temporary directory.
    const std::string& TemporaryName() const { return temporaryName_; }

    // Files that Commit must neither replace nor remove, by device and inode, whatever names
    // lead to them (the inputs).
    void Protect(const std::vector<std::string>& names);

    // Moves every file written into place (the file named like the output last), after
    // removing the files of `staleNames` that the new output does not replace. A directory
    // written where a directory exists goes in file by file, beside the files already there.
    // std::runtime_error when a file cannot be moved, or when one would replace or remove a
    // protected file (then before anything is moved).
    void Commit(const std::vector<std::string>& staleNames = {});

  private:
    std::string directory_;  // of the output
    std::string temporaryDirectory_;
    std::string temporaryName_;
    std::string fileName_;
    int lock_ = -1;  // the temporary directory, open and locked
    bool committed_ = false;
    std::vector<FileId> protected_;
};

// For an output of one file. Only a regular file (or a name not yet taken) can be replaced
// atomically; see WritesInPlace.
class AtomicFile {
  public:
    // Creates the temporary file next to `output` (next to the file a symbolic link names),
    // with the mode of the file it replaces, or as the umask gives for a new one; OutputError
    // when it cannot.
    explicit AtomicFile(const std::string& output);
    ~AtomicFile();  // removes the temporary unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // A new descriptor of the temporary file, open for writing, for the caller to close.
    int Descriptor() const;

    // Renames the temporary over the final name; std::runtime_error when it cannot. Call once
    // the caller's descriptor is closed without an error.
    void Commit();

  private:
    std::string final_;
    std::string temporary_;
    int fd_ = -1;  // holds the lock until the rename
    bool committed_ = false;
};

// Whether `output` names something other than a regular file (a FIFO, a terminal, /dev/null,
// /dev/full): written directly, since it cannot be replaced.
bool WritesInPlace(const std::string& output);

}  // namespace kestrome
