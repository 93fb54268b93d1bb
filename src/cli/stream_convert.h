#pragma once
// Converting point files line by line: the streaming pipeline of kestrome-convert.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/point_codec.h"
#include "table/table_rows.h"
#include "text/file_text.h"

namespace kestrome::cli {

// A conversion that replaces the datum chain for every point (a plane transformation of TM2
// coordinates): it appends the two result numbers, may leave a warning about the point, and
// returns the result's longitude and latitude.
class PointConversion {
  public:
    virtual ~PointConversion() = default;
    virtual GeographicPoint Convert(Extended first, Extended second, std::string& out,
                                    std::string& warning) const = 0;
};

// One line that could not be converted, or a warning about a line that was; lines counted
// from 1 within their file.
using LineError = RowError;

// Converts one input line (without its line end) to one output line.
class LineConverter : public ChunkWork {
  public:
    LineConverter(const PointFormat& format, bool stages,
                  const PointConversion* replacement = nullptr);

    // Appends the converted text of `line` to `out` (nothing for a blank or short line).
    // A value that is not a number or a fault in the chain throws kestrome::Error; `out` then
    // holds what it held before. The point is noted in `checks` by what it looks like; a
    // warning about the point goes to `warning`, when given.
    void Convert(std::string_view line, std::string& out, FileChecks& checks, size_t lineNumber,
                 std::string* warning = nullptr) const;
    void Convert(std::string_view input, bool fileStart, ConvertedRows& out) const override;

  private:
    GeographicPoint WriteStages(Extended first, Extended second, Extended height,
                                std::string& out) const;
    void CheckHeader(std::string_view input, std::vector<LineError>& errors) const;

    BatchSettings settings_;
    PointCodec codec_;
    bool stages_;
    const PointConversion* replacement_;
};

// Converts the complete lines of `text` (line ends CR, LF, CR LF; the last line may lack its
// end) and appends one output line, ended by LF, per input line. Returns the number of lines.
size_t ConvertLines(const LineConverter& converter, std::string_view text, std::string& out,
                    std::vector<LineError>& errors, FileChecks& checks);

// Reads files in large blocks and runs their chunks of lines through the ordered pipeline
// (text/ordered_pipeline.h): converted on the -j threads, written in input order with their
// messages.
class StreamConverter {
  public:
    StreamConverter(unsigned jobs, std::FILE* out, std::string outName);
    ~StreamConverter();

    // Converts one open file of lines to the end (or to its first NUL). False when the file
    // cannot be read (the message is in FatalError()) or when the output failed.
    bool ConvertFile(int fd, const std::string& name, std::shared_ptr<const LineConverter> work);

    // For readers of their own: a file's index, an empty input buffer to fill (reused, so
    // memory stays flat), and the filled chunk handed over; `nulLine` is the line in `input`
    // (from 1) of a NUL that left text unread, 0 for none. Submit is false when the output
    // failed.
    size_t BeginFile(const std::string& name);
    std::string TakeBuffer();
    bool Submit(size_t file, std::string input, bool fileStart,
                std::shared_ptr<const ChunkWork> work, size_t nulLine = 0);
    void SetFatalError(const std::string& message);

    // --progress: after each chunk written, a line "progress DONE TOTAL bytes" on stderr when
    // the whole percentage changed; DONE counts the bytes of the inputs read up to the chunk.
    // `total` is the inputs' size (0: unknown, nothing is reported). Each input's descriptor
    // is named by InputStarts before its chunks are submitted, with the bytes of the inputs
    // before it.
    void ReportProgress(uint64_t total);
    void InputStarts(int fd, uint64_t bytesBefore);

    // Waits for every chunk to be written. False when a write failed.
    bool Finish();

    bool HadLineErrors() const;
    const std::string& FatalError() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kestrome::cli
