#pragma once
// Converting point files line by line: the streaming pipeline of kestrome-convert.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/batch_line.h"

namespace kestrome::cli {

// A conversion that replaces the datum chain for every point (a plane transformation of TM2
// coordinates): it appends the two result numbers and may leave a warning about the point.
class PointConversion {
  public:
    virtual ~PointConversion() = default;
    virtual void Convert(Extended first, Extended second, std::string& out,
                         std::string& warning) const = 0;
};

// Converts one input line (without its line end) to one output line.
class LineConverter {
  public:
    LineConverter(const BatchSettings& settings, bool stages,
                  const PointConversion* replacement = nullptr);

    // Appends the converted text of `line` to `out` (nothing for a blank or short line).
    // A value that is not a number or a fault in the chain throws kestrome::Error; `out` then
    // holds what it held before. A warning about the point goes to `warning`, when given.
    void Convert(std::string_view line, std::string& out, std::string* warning = nullptr) const;

  private:
    void WriteStages(Extended first, Extended second, Extended height, std::string& out) const;

    BatchSettings settings_;
    bool stages_;
    const PointConversion* replacement_;
};

// One line that could not be converted, or a warning about a line that was.
struct LineError {
    size_t Line;  // counted from 1 within its file
    std::string Message;
    bool Warning = false;
};

// Converts the complete lines of `text` (line ends CR, LF, CR LF; the last line may lack its
// end) and appends one output line, ended by LF, per input line. Returns the number of lines.
size_t ConvertLines(const LineConverter& converter, std::string_view text, std::string& out,
                    std::vector<LineError>& errors);

// Reads files in large blocks, converts chunks of lines on worker threads and writes the
// results in input order, with a bounded number of chunks in flight.
class StreamConverter {
  public:
    StreamConverter(const LineConverter& converter, unsigned jobs, std::FILE* out,
                    std::string outName);
    ~StreamConverter();

    // Converts one open file to the end (or to its first NUL). False when the file cannot be
    // read (the message is in FatalError()) or when the output failed.
    bool ConvertFile(int fd, const std::string& name);

    // Waits for every chunk to be written. False when a write failed.
    bool Finish();

    bool HadLineErrors() const;
    const std::string& FatalError() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kestrome::cli
