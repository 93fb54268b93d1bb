#pragma once
// The result list of a batch page: a line per row of a point file, the rows converted on every
// core through the ordered pipeline (text/ordered_pipeline.h) and their lines joined in row
// order, as the plain loop over the rows would write them.
#include <cstddef>
#include <exception>
#include <string>

#include "text/batch_line.h"
#include "text/point_lines.h"

namespace kestrome {

// Small enough that the cores share the work evenly, large enough that handing out a chunk
// costs nothing next to converting it.
inline constexpr std::size_t kBatchRowsPerChunk = 4096;

struct BatchList {
    std::string Text;          // a line per row before the first row that failed
    std::exception_ptr Error;  // that row's error; null when every row converted
};

// The line of each row of `rows` (its two values through BatchResultChars; an empty line for a
// row that lacks one), each ended by '\n'. A row that fails (ConversionError,
// FloatingPointError) ends the list: Text holds the lines of the rows before it and Error its
// error. The rows go in chunks of `chunkRows` to `jobs` threads, the caller's among them;
// chunks after a failed one are not converted.
BatchList ConvertBatchRows(const PointLines& rows, const BatchSettings& settings,
                           char decimalSeparator, unsigned jobs,
                           std::size_t chunkRows = kBatchRowsPerChunk);

}  // namespace kestrome
