#pragma once
// Table mode of kestrome-convert: each file's encoding, delimiter, header and coordinate
// columns found from its first block, then its rows converted in chunks on the pipeline.
#include <string>

#include "cli/options.h"
#include "cli/stream_convert.h"

namespace kestrome::cli {

class TableFileReader {
  public:
    TableFileReader(const Options& options, const PointFormat& format);

    // Converts one open file. With `endLastLine`, a last row without a line end gets an LF, so
    // that the next file's rows start on a line of their own. False when the file cannot be
    // read or its columns are not found (the message is the stream's fatal error) or when the
    // output failed.
    bool ConvertFile(StreamConverter& stream, int fd, const std::string& name,
                     bool endLastLine) const;

  private:
    const Options& options_;
    PointFormat format_;
};

}  // namespace kestrome::cli
