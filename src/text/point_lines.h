#pragma once
// A point file held compactly: its text once, with a sparse index of line starts, and the two
// values of a line split out on demand. A 50 MB file of thirteen million short lines costs
// little more than its 50 MB, where a string per line and per value would cost gigabytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrome {

// The first two comma-text items of one line (SplitItemViews), empty where the line has fewer.
// They point into the line, or into `storage` when quoted.
struct TwoValues {
    std::string_view First;
    std::string_view Second;
};
TwoValues FirstTwoItems(std::string_view line, std::string& storage);

// The lines of a point file's text (line ends CR, LF or CR LF; a line end at the very end
// starts no further line). The text given is taken as it is: decoding, cutting it at a NUL and
// removing a byte order mark are the reader's (ReadPointText).
class PointLines {
  public:
    PointLines() = default;
    explicit PointLines(std::string text);

    std::size_t size() const { return lineCount_; }
    bool empty() const { return lineCount_ == 0; }
    // Line `line` (from 0) without its line end.
    std::string_view Line(std::size_t line) const;
    // Calls f(line text) for the lines [begin, end), walking the text once.
    template <class F>
    void ForEachLine(std::size_t begin, std::size_t end, F&& f) const;

    std::size_t MemoryBytes() const {
        return text_.capacity() + index_.capacity() * sizeof(std::size_t);
    }

  private:
    std::size_t LineStart(std::size_t line) const;
    std::size_t LineEnd(std::size_t start) const;      // the line end (or the text's end)
    std::size_t NextLineStart(std::size_t end) const;  // past the line end at `end`

    static constexpr std::size_t kIndexStep = 64;
    std::string text_;
    std::vector<std::size_t>
        index_;  // start of every line whose number is a multiple of kIndexStep
    std::size_t lineCount_ = 0;
};

// The text of a point file's bytes as the batch pages read it: decoded from UTF-16 when it
// starts with a UTF-16 byte order mark, cut at the first NUL, without a UTF-8 byte order mark.
struct PointText {
    std::string Text;
    // The line (from 1) of a NUL that left text other than line ends unread; 0 when none did.
    std::size_t TextAfterNulLine = 0;
};
PointText ReadPointText(std::string bytes);

template <class F>
void PointLines::ForEachLine(std::size_t begin, std::size_t end, F&& f) const {
    if (begin >= end) return;
    std::size_t start = LineStart(begin);
    for (std::size_t line = begin; line < end; ++line) {
        const std::size_t lineEnd = LineEnd(start);
        f(std::string_view(text_).substr(start, lineEnd - start));
        start = NextLineStart(lineEnd);
    }
}

}  // namespace kestrome
