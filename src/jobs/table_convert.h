#pragma once
// Table mode of kestrome-convert: each file's encoding, delimiter, header and coordinate
// columns found from its first block, then its rows converted in chunks on the pipeline.
#include <string>

#include "jobs/options.h"
#include "jobs/stream_convert.h"

namespace kestrome::jobs {

class TableFileReader {
  public:
    TableFileReader(const Options& options, const PointFormat& format);

    // Reads the start of one open file and finds its layout, so that every file is checked
    // before any output is opened: the message when it cannot be converted (a named column
    // missing, say) or read, else empty. What was read stays in `readAhead` for ConvertFile,
    // unless the file can be read again from where it started (a regular file).
    std::string Check(int fd, const std::string& name, std::string& readAhead) const;

    // Converts one open file, reading `readAhead` first. With `endLastLine`, a last row without
    // a line end gets an LF, so that the next file's rows start on a line of their own. False
    // when the file cannot be read or its columns are not found (the message is the stream's
    // fatal error) or when the output failed.
    bool ConvertFile(StreamConverter& stream, int fd, const std::string& name, bool endLastLine,
                     std::string readAhead = {}) const;

  private:
    bool Read(StreamConverter* stream, int fd, const std::string& name, bool endLastLine,
              std::string& readAhead, std::string* error) const;

    const Options& options_;
    PointFormat format_;
};

}  // namespace kestrome::jobs
