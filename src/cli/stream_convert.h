#pragma once
// Converting point files line by line: the streaming pipeline of kestrome-convert.
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/point_codec.h"
#include "table/table_rows.h"
#include "text/text_encoding.h"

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

// What the pipeline does with one chunk of a file: `input` holds complete lines (or records),
// the first of the file when `fileStart`.
class ChunkWork {
  public:
    virtual ~ChunkWork() = default;
    virtual void Convert(std::string_view input, bool fileStart, ConvertedRows& out) const = 0;
};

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

// Reads up to `size` bytes at the end of `buf`, retrying when interrupted; the number read, or
// -1 with errno set.
ssize_t ReadBlock(int fd, std::string& buf, size_t size);

// The bytes of a block read at once, and of the chunks of lines or records cut from the text.
inline constexpr size_t kReadBlock = 64 * 1024;

// The text of one input file as both modes read it, block by block: a file that starts with a
// UTF-16 byte order mark decoded to UTF-8 (its mark as the UTF-8 one), any other as its bytes.
// A NUL ends the text; the file is then read on only to tell whether anything but line ends
// followed, which the caller reports at the NUL's line.
class FileText {
  public:
    // With `keepInvalidUtf16`, a UTF-16 unit that is not valid is kept as Utf16Decoder's
    // reversible form instead of U+FFFD.
    explicit FileText(int fd, bool keepInvalidUtf16 = false);
    // Reads its bytes from `source`, which appends up to `size` of them to `to` as ReadBlock
    // does (a reader that replays what it read before, say).
    using BlockSource = std::function<ssize_t(std::string& to, size_t size)>;
    FileText(BlockSource source, bool keepInvalidUtf16 = false);

    // Appends the next block's text to `text`: the number of bytes read, or -1 (errno set).
    // At the end of the text (the file's end or a NUL, where `text` then ends) AtEnd() is true.
    ssize_t Read(std::string& text);
    bool AtEnd() const { return atEnd_; }
    // Whether the text was UTF-16; known after the first Read.
    TextEncoding Encoding() const { return encoding_; }
    // Whether a NUL ended the text with more than line ends after it.
    bool TextAfterNul() const { return textAfterNul_; }

  private:
    BlockSource source_;
    bool keepInvalid_;
    bool started_ = false;
    bool atEnd_ = false;
    bool textAfterNul_ = false;
    TextEncoding encoding_ = TextEncoding::Utf8;
    std::optional<Utf16Decoder> utf16_;
    std::string raw_;  // a UTF-16 block before decoding
};

// Reads files in large blocks, converts chunks of lines on worker threads and writes the
// results in input order, with a bounded number of chunks in flight.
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

    // Waits for every chunk to be written. False when a write failed.
    bool Finish();

    bool HadLineErrors() const;
    const std::string& FatalError() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kestrome::cli
