#pragma once
// Reading point files as text, block by block, as plain and table mode both read them, and
// cutting them into chunks of whole lines for the ordered pipeline.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "table/table_rows.h"
#include "text/text_encoding.h"

namespace kestrome {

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

// A file's text cut into chunks of whole lines of about kReadBlock bytes, as plain mode reads
// it: a leading byte order mark dropped, a CR LF split between blocks kept as one line end.
class LineChunks {
  public:
    explicit LineChunks(int fd) : file_(fd) {}

    enum class Next { Lines, End, Failed };
    // Replaces `chunk` with the next chunk's lines. `nulLine` is the line in it (from 1) of a
    // NUL that left text unread, 0 for none; a chunk with such a line may be empty. Failed:
    // the file could not be read (errno tells why).
    Next Read(std::string& chunk, size_t& nulLine);

  private:
    FileText file_;
    std::string carry_;    // the start of a line whose end is not read yet
    bool skipLf_ = false;  // the last block ended in CR: an LF next belongs to it
    bool atEnd_ = false;
    bool atFileStart_ = true;
};

// What the pipeline does with one chunk of a file: `input` holds complete lines (or records),
// the first of the file when `fileStart`.
class ChunkWork {
  public:
    virtual ~ChunkWork() = default;
    virtual void Convert(std::string_view input, bool fileStart, ConvertedRows& out) const = 0;
};

}  // namespace kestrome
