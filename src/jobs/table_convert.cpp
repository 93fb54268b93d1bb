#include "jobs/table_convert.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "geodesy/errors.h"
#include "platform/files.h"
#include "table/fields.h"
#include "table/table_columns.h"
#include "table/table_work.h"
#include "text/number_text.h"
#include "text/text_encoding.h"

namespace kestrome::jobs {

TableFileReader::TableFileReader(const Options& options, const PointFormat& format)
    : options_(options), format_(format) {
    format_.AlwaysReadAngles = true;
    format_.Decimals = options.Table.Decimals;
}

std::string TableFileReader::Check(int fd, const std::string& name, std::string& readAhead) const {
    const std::int64_t start = FileOffset(fd);
    std::string error;
    readAhead.clear();
    Read(nullptr, fd, name, false, readAhead, &error);
    // A file that can be read again from where it started keeps no copy of its start.
    if (error.empty() && start >= 0 && SeekTo(fd, start)) {
        readAhead.clear();
        readAhead.shrink_to_fit();
    }
    return error;
}

bool TableFileReader::ConvertFile(StreamConverter& stream, int fd, const std::string& name,
                                  bool endLastLine, std::string readAhead) const {
    return Read(&stream, fd, name, endLastLine, readAhead, nullptr);
}

// Without a stream, a check: reads the first block, keeping its bytes in `readAhead`, and stops
// once the layout is found. With one, converts, reading `readAhead` before the descriptor.
bool TableFileReader::Read(StreamConverter* stream, int fd, const std::string& name,
                           bool endLastLine, std::string& readAhead, std::string* error) const {
    const TableOptions& t = options_.Table;
    const size_t file = stream ? stream->BeginFile(name) : 0;
    auto fatal = [&](const std::string& message, MessageParts parts = {}) {
        if (stream)
            stream->SetFatalError(message, std::move(parts));
        else
            *error = message;
        return false;
    };
    size_t replayed = 0;  // bytes of readAhead read
    auto readBlock = [&](std::string& to, size_t size) -> ssize_t {
        if (!stream) {
            const size_t old = to.size();
            const ssize_t n = ReadBlock(fd, to, size);
            if (n > 0) readAhead.append(to, old, std::string::npos);
            return n;
        }
        if (replayed < readAhead.size()) {
            const size_t n = std::min(size, readAhead.size() - replayed);
            to.append(readAhead, replayed, n);
            replayed += n;
            return static_cast<ssize_t>(n);
        }
        return ReadBlock(fd, to, size);
    };

    // The same reader as plain mode: UTF-16 decoded (its mark kept, to be written back, and a
    // unit that is not valid kept as its own bytes), the text ended at a NUL.
    FileText reader(readBlock, true);
    std::string text = stream ? stream->TakeBuffer() : std::string();
    bool atEnd = false;
    bool detected = false;
    // UTF-16 by its mark, or as --encoding says, or as the text shows: UTF-8 and Big5 are alike
    // until a byte above 127, so the choice waits for the first chunk whose lines tell.
    std::optional<Charset> input;
    // Reads one block and appends its text.
    auto readMore = [&]() {
        if (reader.Read(text) < 0) {
            const std::string reason = std::strerror(errno);
            return fatal("Cannot read file " + name + ": " + reason,
                         {{"cannot-read", {name, reason}}});
        }
        atEnd = reader.AtEnd();
        if (!detected && (atEnd || text.size() >= kReadBlock)) {
            detected = true;
            const TextEncoding unicode = reader.Encoding();
            if (unicode != TextEncoding::Utf8) {
                input =
                    unicode == TextEncoding::Utf16BigEndian ? Charset::Utf16Be : Charset::Utf16Le;
            } else {
                input = t.Encoding ? t.Encoding : DetectCharset(text);
            }
        }
        return true;
    };

    TableLayout layout;
    bool header = false;
    // The degree mark is written in the working text's encoding.
    auto formatFor = [&](Charset working) {
        PointFormat format = format_;
        if (working == Charset::Big5) {
            format.DegreeSign.clear();
            Recoder(Charset::Utf8, Charset::Big5).Convert("\xC2\xB0", format.DegreeSign);
        }
        return format;
    };
    auto makeWork = [&]() {
        const Charset source = input.value_or(Charset::Utf8);
        const Charset working = reader.Encoding() != TextEncoding::Utf8 ? Charset::Utf8 : source;
        return std::make_shared<TableWork>(formatFor(working), layout, header, working,
                                           t.OutputEncoding.value_or(source), source,
                                           t.OutputByteOrderMark && file == 0);
    };
    // Degree marks written into the output before Big5 was found are UTF-8 ones.
    const bool writesMarks = !t.OutputEncoding && !PointCodec(format_).WritesGrid() &&
                             format_.Angles != AngleStyle::Degrees;

    std::shared_ptr<TableWork> work;
    char delimiter = ',';
    bool fileStart = true;
    // The line of a NUL that left text unread, in the last chunk, which ends at the NUL.
    auto nulLine = [&](std::string_view last) {
        return reader.TextAfterNul() ? LineAt(last, last.size()) : 0;
    };
    for (;;) {
        while (!atEnd && (text.size() < kReadBlock || !detected)) {
            if (!readMore()) return false;
        }
        if (text.empty() && atEnd) {
            const size_t nul = nulLine(text);
            return !stream || nul == 0 ||
                   stream->Submit(file, std::move(text), fileStart, work, nul);
        }
        if (work == nullptr) {
            const Charset working = input == Charset::Big5 ? Charset::Big5 : Charset::Utf8;
            delimiter = t.Delimiter.value_or(DetectDelimiter(text));
            const std::vector<std::string> first = FirstRecordValues(text, delimiter, working);
            layout.Delimiter = delimiter;
            const std::string message =
                FindTableLayout(t, first, PointCodec(format_), name, layout, header);
            if (!message.empty()) return fatal(message);
            work = makeWork();
            if (!stream) return true;
        }
        const size_t cut = atEnd ? text.size() : LastRecordCut(text, delimiter);
        if (cut == 0 && !atEnd) {
            // One record longer than a block (a long field, or a quoted one over many lines):
            // read on until the text has doubled, so that looking for its end again and again
            // costs no more than reading it.
            const size_t enough = 2 * text.size();
            while (!atEnd && text.size() < enough) {
                if (!readMore()) return false;
            }
            continue;
        }
        std::string next = stream->TakeBuffer();
        next.assign(text, cut, std::string::npos);
        text.resize(cut);
        const size_t nul = atEnd ? nulLine(text) : 0;
        std::shared_ptr<const TableWork> chunkWork = work;
        if (!input) {
            input = DetectCharset(text);
            if (input == Charset::Big5) {
                work = makeWork();
                chunkWork = work;
                if (writesMarks && !fileStart) {
                    // Too late for the rows already written.
                    const size_t high = static_cast<size_t>(
                        std::find_if(text.begin(), text.end(), [](char c) { return c & 0x80; }) -
                        text.begin());
                    auto noted = makeWork();
                    noted->SetNote({LineAt(text, high),
                                    "Big5 text starts here, after rows written with UTF-8 degree "
                                    "marks; convert the file again with --encoding big5"});
                    chunkWork = noted;
                }
            }
        }
        if (atEnd && endLastLine && !text.empty() && text.back() != '\n' && text.back() != '\r')
            text += '\n';
        if (!text.empty() || nul != 0) {
            if (!stream->Submit(file, std::move(text), fileStart, chunkWork, nul,
                                fileStart && header))
                return false;
            fileStart = false;
        }
        text = std::move(next);
        if (atEnd && text.empty()) return true;
    }
}

}  // namespace kestrome::jobs
