#include "text/file_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace kestrome {

ssize_t ReadBlock(int fd, std::string& buf, size_t size) {
    const size_t old = buf.size();
    buf.resize(old + size);
    const ssize_t n = static_cast<ssize_t>(ReadSome(fd, buf.data() + old, size));
    buf.resize(old + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    return n;
}

FileText::FileText(int fd, bool keepInvalidUtf16)
    : FileText([fd](std::string& to, size_t size) { return ReadBlock(fd, to, size); },
               keepInvalidUtf16) {}

FileText::FileText(BlockSource source, bool keepInvalidUtf16)
    : source_(std::move(source)), keepInvalid_(keepInvalidUtf16) {}

ssize_t FileText::Read(std::string& text) {
    if (atEnd_) return 0;
    const size_t old = text.size();
    ssize_t n;
    if (!started_) {
        // The first two bytes tell a UTF-16 mark.
        raw_.clear();
        do {
            n = source_(raw_, kReadBlock);
        } while (n > 0 && raw_.size() < kUtf16MarkLength);
        if (n < 0) return -1;
        started_ = true;
        n = static_cast<ssize_t>(raw_.size());
        encoding_ = FileEncoding(raw_);
        if (encoding_ != TextEncoding::Utf8) {
            utf16_.emplace(encoding_, keepInvalid_);
        } else {
            text += raw_;
        }
    } else if (utf16_) {
        raw_.clear();
        n = source_(raw_, kReadBlock);
        if (n < 0) return -1;
    } else {
        n = source_(text, kReadBlock);
        if (n < 0) return -1;
    }
    if (utf16_) {
        // The mark is decoded too; plain mode drops it like a UTF-8 one, table mode keeps it.
        utf16_->Decode(raw_, text);
        if (n == 0) utf16_->Finish(text);
    }
    if (n == 0) atEnd_ = true;
    const char* base = text.data();
    if (const void* found = std::memchr(base + old, '\0', text.size() - old)) {
        // A NUL ends the text; what follows it counts only when it is more than line ends.
        const size_t nul = static_cast<const char*>(found) - base;
        textAfterNul_ = HasTextAfterNul(std::string_view(text).substr(nul + 1));
        text.resize(nul);
        std::string rest;
        while (!textAfterNul_ && !atEnd_) {
            rest.clear();
            const ssize_t more = source_(rest, kReadBlock);
            if (more < 0) return -1;
            if (more == 0) break;
            if (utf16_) {
                std::string decoded;
                utf16_->Decode(rest, decoded);
                rest.swap(decoded);
            }
            textAfterNul_ = HasTextAfterNul(rest);
        }
        atEnd_ = true;
    }
    return n;
}

LineChunks::Next LineChunks::Read(std::string& buf, size_t& nulLine) {
    while (!atEnd_) {
        nulLine = 0;
        buf.assign(carry_);
        carry_.clear();
        bool haveLineEnd = false;
        for (;;) {
            const size_t old = buf.size();
            const ssize_t n = file_.Read(buf);
            if (n < 0) return Next::Failed;
            size_t from = old;
            if (atFileStart_) {
                // A byte order mark, as Windows editors write, is not part of the first value
                // (a UTF-16 file's mark comes decoded as the UTF-8 one).
                constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
                if (buf.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(buf) &&
                    !file_.AtEnd())
                    continue;  // too short to tell yet
                atFileStart_ = false;
                if (std::string_view(buf).starts_with(kByteOrderMark))
                    buf.erase(0, kByteOrderMark.size());
                from = 0;
            }
            if (skipLf_ && buf.size() > old) {
                skipLf_ = false;
                if (buf[old] == '\n') buf.erase(old, 1);
            }
            if (file_.AtEnd()) {
                // A NUL is reported at its line when anything but line ends followed it.
                if (file_.TextAfterNul()) nulLine = LineAt(buf, buf.size());
                atEnd_ = true;
                break;
            }
            if (buf.size() <= from) continue;  // half a UTF-16 unit: nothing decoded yet
            for (size_t i = from; i < buf.size() && !haveLineEnd; ++i)
                haveLineEnd = buf[i] == '\r' || buf[i] == '\n';
            if (haveLineEnd && (buf.size() >= kReadBlock || static_cast<size_t>(n) < kReadBlock))
                break;
        }
        if (!atEnd_) {
            // Cut after the last line end; the rest starts the next chunk.
            size_t cut = buf.size();
            while (cut > 0 && buf[cut - 1] != '\r' && buf[cut - 1] != '\n') --cut;
            if (cut == buf.size() && buf[cut - 1] == '\r') skipLf_ = true;
            carry_.assign(buf, cut, std::string::npos);
            buf.resize(cut);
        }
        if (!buf.empty() || nulLine != 0) return Next::Lines;
    }
    return Next::End;
}

}  // namespace kestrome
