/*
 * Keeps a text as one buffer and finds its lines by scanning, with the start offset recorded for
 * one line in every 64. Looking up a line jumps to the nearest recorded start at or before it and
 * walks forward. ReadPointText prepares a file's bytes for this: decode, cut at the first NUL,
 * then drop the byte order mark.
 */
#include "text/point_lines.h"

#include "text/point_file.h"
#include "text/text_encoding.h"

namespace kestrome {

TwoValues FirstTwoItems(std::string_view line, std::string& storage) {
    std::string_view items[2];
    const std::size_t count = SplitItemViews(line, items, 2, storage);
    return {count > 0 ? items[0] : std::string_view(), count > 1 ? items[1] : std::string_view()};
}

PointLines::PointLines(std::string text) : text_(std::move(text)) {
    std::size_t start = 0;
    while (start < text_.size()) {
        if (lineCount_ % kIndexStep == 0) index_.push_back(start);
        ++lineCount_;
        start = NextLineStart(LineEnd(start));
    }
    index_.shrink_to_fit();
}

std::size_t PointLines::LineEnd(std::size_t start) const { return FindLineEnd(text_, start); }

std::size_t PointLines::NextLineStart(std::size_t end) const {
    // CR is tested before LF, so CR LF is passed as one line end, LF CR as two.
    if (end < text_.size() && text_[end] == '\r') ++end;
    if (end < text_.size() && text_[end] == '\n') ++end;
    return end;
}

std::size_t PointLines::LineStart(std::size_t line) const {
    std::size_t start = index_[line / kIndexStep];
    for (std::size_t skip = line % kIndexStep; skip > 0; --skip)
        start = NextLineStart(LineEnd(start));
    return start;
}

std::string_view PointLines::Line(std::size_t line) const {
    const std::size_t start = LineStart(line);
    return std::string_view(text_).substr(start, LineEnd(start) - start);
}

PointText ReadPointText(std::string bytes) {
    PointText result;
    // A UTF-8 file stays the one buffer it was read into.
    result.Text = FileEncoding(bytes) == TextEncoding::Utf8 ? std::move(bytes) : TextOfFile(bytes);
    std::string& text = result.Text;
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        // The tail has to be examined before the resize discards it.
        if (HasTextAfterNul(std::string_view(text).substr(nul + 1)))
            result.TextAfterNulLine = LineAt(text, nul);
        text.resize(nul);
    }
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (std::string_view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.erase(0, kByteOrderMark.size());
    return result;
}

}  // namespace kestrome
