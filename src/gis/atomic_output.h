#pragma once
// An output written under a temporary name next to its final one and moved into place only
// when complete, so that a failed or interrupted run leaves nothing under the final name.
#include <string>
#include <utility>
#include <vector>

namespace kestrome::gis {

// From here on, an interrupt (SIGINT, SIGTERM, SIGHUP, SIGQUIT) removes the temporary output
// and ends the process with status 128 + signal. Call before any other thread starts.
void RemoveTemporaryOutputOnInterrupt();

class AtomicOutput {
  public:
    // Makes a temporary directory next to `output`, after removing those that killed runs left
    // for the same output; std::runtime_error when it cannot.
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
    // removing the files of `staleNames` that the new output does not replace.
    // std::runtime_error when a file cannot be moved, or when one would replace or remove a
    // protected file (then before anything is moved).
    void Commit(const std::vector<std::string>& staleNames = {});

  private:
    std::string directory_;  // of the output
    std::string temporaryDirectory_;
    std::string temporaryName_;
    std::string fileName_;
    bool committed_ = false;
    int lock_ = -1;  // held on the temporary directory while this run lives
    std::vector<std::pair<unsigned long long, unsigned long long>> protected_;  // device, inode
};

}  // namespace kestrome::gis
