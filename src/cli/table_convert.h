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

    // Converts one open file. False when it cannot be read or its columns are not found (the
    // message is the stream's fatal error) or when the output failed.
    bool ConvertFile(StreamConverter& stream, int fd, const std::string& name) const;

  private:
    const Options& options_;
    PointFormat format_;
};

}  // namespace kestrome::cli
