#include "cli/stream_convert.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "geodesy/errors.h"
#include "text/number_text.h"
#include "text/point_file.h"
#include "text/text_encoding.h"

namespace kestrome::cli {

LineConverter::LineConverter(const PointFormat& format, bool stages,
                             const PointConversion* replacement)
    : settings_(format.Batch), codec_(format), stages_(stages), replacement_(replacement) {}

void LineConverter::Convert(std::string_view line, std::string& out, FileChecks& checks,
                            size_t lineNumber, std::string* warning) const {
    std::string_view items[3];
    std::string quoted;  // allocates only for a line with quotes
    const size_t count = SplitItemViews(line, items, 3, quoted);
    if (count < 2 || items[0].empty() || items[1].empty()) return;
    const std::string_view height = count > 2 ? items[2] : std::string_view();
    if (replacement_ || stages_) {
        const Extended first = StrToFloat(items[0], '.');
        const Extended second = StrToFloat(items[1], '.');
        const bool readsGrid =
            settings_.Input == InputFormat::Tm2 && settings_.Chain->Source != Datum::Wgs84;
        const PointCheck input = readsGrid ? Tm2InputCheck(first, second) : PointCheck::None;
        GeographicPoint target;
        if (replacement_) {
            std::string ignored;
            target = replacement_->Convert(first, second, out, warning ? *warning : ignored);
        } else {
            target = WriteStages(first, second, height.empty() ? 0 : StrToFloat(height, '.'), out);
        }
        checks.Note(CheckPoint(input, static_cast<double>(target.Longitude),
                               static_cast<double>(target.Latitude), false),
                    lineNumber);
        return;
    }
    thread_local ConvertedPoint point;
    codec_.Convert(items[0], items[1], height, point);
    out += point.First;
    out += ' ';
    out += point.Second;
    checks.Note(point.Check, lineNumber);
}

void LineConverter::Convert(std::string_view input, bool fileStart, ConvertedRows& out) const {
    out.Lines = ConvertLines(*this, input, out.Text, out.Errors, out.Checks);
    if (fileStart) CheckHeader(input, out.Errors);
}

// A first line whose values are not numbers is a header (and fails as a point): one naming the
// other datum than FROM is warned about as well.
void LineConverter::CheckHeader(std::string_view input, std::vector<LineError>& errors) const {
    size_t line = 1, pos = 0;
    for (;;) {
        size_t end = pos;
        while (end < input.size() && input[end] != '\r' && input[end] != '\n') ++end;
        const std::string_view text = input.substr(pos, end - pos);
        std::string_view items[2];
        std::string quoted;
        const size_t count = SplitItemViews(text, items, 2, quoted);
        if (count >= 2 && !items[0].empty()) {
            try {
                StrToFloat(items[0], '.');
                StrToFloat(items[1], '.');
                return;
            } catch (const Error&) {
            }
            for (const std::string_view name : items) {
                const std::string warning = HeaderDatumWarning(name, settings_.Chain->Source);
                if (warning.empty()) continue;
                auto at = errors.begin();
                while (at != errors.end() && at->Line <= line) ++at;
                errors.insert(at, {line, "warning: " + warning, true});
                return;
            }
            return;
        }
        if (end == input.size()) return;
        pos = end + 1;
        if (input[end] == '\r' && pos < input.size() && input[pos] == '\n') ++pos;
        ++line;
    }
}

// Every stage, as the single-point pages show them: 15 significant digits unless a precision
// is given. The line is built whole before it is appended, so a fault leaves nothing behind.
GeographicPoint LineConverter::WriteStages(Extended first, Extended second, Extended height,
                                           std::string& out) const {
    const ConversionChain& chain = *settings_.Chain;
    const int precision = settings_.Precision > 0 ? settings_.Precision : 15;
    Extended values[7];
    int count = 0;
    const Conversion& c = settings_.Parameters;
    CartesianTriple reported;
    const GeographicPoint target =
        chain.TargetGeographic(c, first, second, height, settings_.Input, &reported);
    if (chain.HasCartesian()) {
        values[count++] = reported.X;
        values[count++] = reported.Y;
        values[count++] = reported.Z;
    }
    values[count++] = target.Longitude;
    values[count++] = target.Latitude;
    // Within one datum the grid stage runs only for a TM2 target.
    if (chain.HasCartesian() ? chain.HasGrid() : BatchRunsGridStage(settings_)) {
        const GridPoint grid = chain.GridStage(c, target);
        values[count++] = grid.Easting;
        values[count++] = grid.Northing;
    }
    char text[7 * (kMaxFloatTextLength + 1)];
    char* end = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) *end++ = ' ';
        end = FloatToChars(end, values[i], precision, '.');
    }
    out.append(text, end);
    return target;
}

size_t ConvertLines(const LineConverter& converter, std::string_view text, std::string& out,
                    std::vector<LineError>& errors, FileChecks& checks) {
    size_t lines = 0;
    size_t pos = 0;
    std::string warning;
    while (pos < text.size()) {
        const size_t end = FindLineEnd(text, pos);
        ++lines;
        try {
            converter.Convert(text.substr(pos, end - pos), out, checks, lines, &warning);
        } catch (const Error& e) {
            errors.push_back({lines, e.what()});
        }
        if (!warning.empty()) {
            errors.push_back({lines, "warning: " + warning, true});
            warning.clear();
        }
        out += '\n';
        if (end == text.size()) break;
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

ssize_t ReadBlock(int fd, std::string& buf, size_t size) {
    const size_t old = buf.size();
    buf.resize(old + size);
    ssize_t n;
    do {
        n = ::read(fd, buf.data() + old, size);
    } while (n < 0 && errno == EINTR);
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

namespace {

struct Chunk {
    size_t File = 0;
    bool FileStart = false;
    std::shared_ptr<const ChunkWork> Work;
    std::string Input;
    ConvertedRows Result;
    size_t NulLine = 0;     // within the chunk: a NUL there cut text off
    uint64_t Seq = 0;       // its place in the output
    uint64_t InputEnd = 0;  // --progress: the inputs' bytes read when it was submitted
    bool Ready = false;
};

}  // namespace

// Whether a plain-mode file is plainly a table: its first line has more than three fields, or
// is a header (it failed, and none of its fields holds a digit).
bool LooksLikeTable(std::string_view text, const std::vector<LineError>& errors) {
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    size_t fields = 0;
    bool digits = false;
    for (size_t i = 0; i < line.size();) {
        const size_t start = line.find_first_not_of(" \t,;", i);
        if (start == std::string_view::npos) break;
        size_t end = line.find_first_of(" \t,;", start);
        if (end == std::string_view::npos) end = line.size();
        ++fields;
        for (size_t k = start; k < end; ++k) digits = digits || (line[k] >= '0' && line[k] <= '9');
        i = end;
    }
    if (fields > 3) return true;
    const bool failed = !errors.empty() && errors.front().Line == 1 && !errors.front().Warning;
    return failed && fields >= 2 && !digits;
}

struct StreamConverter::State {
    std::FILE* Out;
    std::string OutName;
    size_t Capacity;  // chunks in flight: read, queued, converting or waiting to be written

    std::mutex Mutex;
    std::condition_variable WorkCv, SpaceCv;
    std::deque<Chunk*> Todo;
    std::map<uint64_t, std::unique_ptr<Chunk>> InFlight;
    std::vector<std::unique_ptr<Chunk>> Spare;
    uint64_t NextSeq = 0;
    uint64_t WriteSeq = 0;
    bool Closing = false;
    bool WriteFailed = false;
    bool LineErrors = false;
    std::vector<std::string> FileNames;
    std::string Fatal;

    // One job converts and writes each chunk on the reading thread as it is read: one core, no
    // hand-over. With more, the reading thread and jobs - 1 worker threads convert, and whichever
    // finishes the next chunk in order writes it (WriteReady).
    bool Inline;
    std::vector<std::thread> Workers;
    bool Writing = false;  // a worker is writing
    bool Finished = false;

    // Where the writing stands (one writer at a time).
    size_t WriterFile = 0;
    size_t LineBase = 0;     // lines of the current file written before this chunk
    bool TableLike = false;  // the current file is a table given to plain mode
    bool TableSaid = false;
    FileChecks Checks;  // of the current file, warned about once it is done
    std::string ZoneFile;

    // --progress
    uint64_t ProgressTotal = 0;  // 0: none reported
    int ProgressFd = -1;
    uint64_t ProgressBase = 0;
    uint64_t ProgressShown = UINT64_MAX;  // the percentage last reported

    void NoteInputEnd(Chunk& c) const {
        if (ProgressTotal == 0 || ProgressFd < 0) return;
        const off_t at = ::lseek(ProgressFd, 0, SEEK_CUR);
        c.InputEnd = ProgressBase + (at > 0 ? static_cast<uint64_t>(at) : 0);
    }

    void ShowProgress(const Chunk& c) {
        if (ProgressTotal == 0) return;
        const uint64_t done = std::min(c.InputEnd, ProgressTotal);
        const uint64_t percent = done * 100 / ProgressTotal;
        if (percent == ProgressShown) return;
        ProgressShown = percent;
        std::fprintf(stderr, "progress %llu %llu bytes\n", static_cast<unsigned long long>(done),
                     static_cast<unsigned long long>(ProgressTotal));
    }

    State(unsigned jobs, std::FILE* out, std::string outName)
        : Out(out),
          OutName(std::move(outName)),
          Capacity(4 * static_cast<size_t>(jobs) + 2),
          Inline(jobs <= 1) {
        if (Inline) return;
        for (unsigned i = 1; i < jobs; ++i) Workers.emplace_back([this] { Work(); });
    }

    std::unique_ptr<Chunk> TakeChunk() {
        std::lock_guard lock(Mutex);
        if (Spare.empty()) return std::make_unique<Chunk>();
        std::unique_ptr<Chunk> c = std::move(Spare.back());
        Spare.pop_back();
        return c;
    }

    bool Submit(std::unique_ptr<Chunk> chunk) {
        if (Inline) {
            std::unique_lock lock(Mutex);
            if (WriteFailed) return false;
            const std::string fileName = FileNames[chunk->File];
            lock.unlock();
            ConvertChunk(*chunk);
            const bool ok = WriteChunk(*chunk, fileName);
            lock.lock();
            Retire(*chunk, ok);
            Spare.push_back(std::move(chunk));
            return !WriteFailed;
        }
        std::unique_lock lock(Mutex);
        // The reading thread is one of the jobs: while the pipeline is full it converts what
        // waits, or waits until half of it is written (woken once for several chunks).
        while (InFlight.size() >= Capacity && !WriteFailed) {
            if (!Todo.empty())
                ConvertNext(lock);
            else
                SpaceCv.wait(lock, [&] { return InFlight.size() <= Capacity / 2 || WriteFailed; });
        }
        if (WriteFailed) return false;
        chunk->Ready = false;
        Chunk* c = chunk.get();
        c->Seq = NextSeq++;
        InFlight.emplace(c->Seq, std::move(chunk));
        Todo.push_back(c);
        WorkCv.notify_one();
        // ... and converts a chunk whenever more wait than the workers can take.
        while (Todo.size() > Workers.size() && !WriteFailed) ConvertNext(lock);
        return !WriteFailed;
    }

    // With the mutex held: converts the first chunk waiting, then writes what is ready.
    void ConvertNext(std::unique_lock<std::mutex>& lock) {
        Chunk* c = Todo.front();
        Todo.pop_front();
        lock.unlock();
        ConvertChunk(*c);
        lock.lock();
        c->Ready = true;
        if (!Writing) WriteReady(lock);
    }

    void Work() {
        std::unique_lock lock(Mutex);
        for (;;) {
            WorkCv.wait(lock, [&] { return !Todo.empty() || Closing; });
            if (Todo.empty()) return;
            ConvertNext(lock);
        }
    }

    static void ConvertChunk(Chunk& c) {
        c.Result.Text.clear();
        c.Result.Errors.clear();
        c.Result.Checks = {};
        if (c.Work) c.Work->Convert(c.Input, c.FileStart, c.Result);
        if (c.NulLine != 0) c.Result.Errors.push_back({c.NulLine, kTextAfterNulMessage});
    }

    void WarnZones() {
        const std::string warnings = Checks.Warnings(ZoneFile);
        std::fputs(warnings.c_str(), stderr);
        Checks = {};
    }

    // Writes a converted chunk's text and messages, without the mutex; false when the output
    // failed (errno tells why).
    bool WriteChunk(const Chunk& c, const std::string& fileName) {
        const ConvertedRows& r = c.Result;
        if (c.File != WriterFile) {
            WarnZones();
            WriterFile = c.File;
            LineBase = 0;
        }
        ZoneFile = fileName;
        const bool ok = std::fwrite(r.Text.data(), 1, r.Text.size(), Out) == r.Text.size() &&
                        std::fflush(Out) == 0;
        const int writeError = errno;
        if (c.FileStart) {
            TableLike = dynamic_cast<const LineConverter*>(c.Work.get()) != nullptr &&
                        LooksLikeTable(c.Input, r.Errors);
            TableSaid = false;
        }
        for (const LineError& e : r.Errors) {
            // Every line of a table fails in plain mode: one message says why.
            if (TableLike && !e.Warning) {
                if (!TableSaid)
                    std::fprintf(stderr, "%s: this looks like a table; use --columns\n",
                                 fileName.c_str());
                TableSaid = true;
                continue;
            }
            std::fprintf(stderr, "%s:%zu: %s\n", fileName.c_str(), LineBase + e.Line,
                         e.Message.c_str());
        }
        Checks.Add(r.Checks, LineBase);
        LineBase += r.Lines;
        ShowProgress(c);
        errno = writeError;
        return ok;
    }

    // With the mutex held: what a written (or, after a failed write, dropped) chunk leaves.
    void Retire(const Chunk& c, bool written) {
        for (const LineError& e : c.Result.Errors) LineErrors = LineErrors || !e.Warning;
        if (!written && !WriteFailed) {
            WriteFailed = true;
            Fatal = "Cannot write " + OutName + ": " + std::strerror(errno);
        }
    }

    // With the mutex held: writes the chunks that are ready, in order, while there are any.
    // The worker that finds no one writing does it, so that no thread has to be woken for it;
    // a chunk finished meanwhile is seen before the writing stops.
    void WriteReady(std::unique_lock<std::mutex>& lock) {
        Writing = true;
        for (;;) {
            auto it = InFlight.find(WriteSeq);
            if (it == InFlight.end() || !it->second->Ready) break;
            Chunk* c = it->second.get();
            const bool failed = WriteFailed;
            const std::string fileName = FileNames[c->File];
            lock.unlock();
            const bool ok = failed || WriteChunk(*c, fileName);
            lock.lock();
            Retire(*c, ok);
            Spare.push_back(std::move(it->second));
            InFlight.erase(it);
            ++WriteSeq;
            if (InFlight.size() == Capacity / 2 || WriteFailed) SpaceCv.notify_all();
        }
        Writing = false;
    }

    bool Finish() {
        if (!Finished) {
            {
                std::lock_guard lock(Mutex);
                Closing = true;
            }
            WorkCv.notify_all();
            // Every chunk is written once the workers are done.
            for (std::thread& t : Workers) t.join();
            WarnZones();
            Finished = true;
        }
        return !WriteFailed;
    }

    ~State() { Finish(); }
};

StreamConverter::StreamConverter(unsigned jobs, std::FILE* out, std::string outName)
    : state_(std::make_unique<State>(jobs, out, std::move(outName))) {}

StreamConverter::~StreamConverter() = default;

bool StreamConverter::Finish() { return state_->Finish(); }

bool StreamConverter::HadLineErrors() const {
    std::lock_guard lock(state_->Mutex);
    return state_->LineErrors;
}

const std::string& StreamConverter::FatalError() const { return state_->Fatal; }

size_t StreamConverter::BeginFile(const std::string& name) {
    std::lock_guard lock(state_->Mutex);
    state_->FileNames.push_back(name);
    return state_->FileNames.size() - 1;
}

std::string StreamConverter::TakeBuffer() {
    std::unique_ptr<Chunk> c = state_->TakeChunk();
    std::string buf = std::move(c->Input);
    buf.clear();
    return buf;
}

bool StreamConverter::Submit(size_t file, std::string input, bool fileStart,
                             std::shared_ptr<const ChunkWork> work, size_t nulLine) {
    std::unique_ptr<Chunk> chunk = state_->TakeChunk();
    chunk->Input = std::move(input);
    chunk->NulLine = nulLine;
    chunk->File = file;
    chunk->FileStart = fileStart;
    chunk->Work = std::move(work);
    state_->NoteInputEnd(*chunk);
    return state_->Submit(std::move(chunk));
}

void StreamConverter::ReportProgress(uint64_t total) { state_->ProgressTotal = total; }

void StreamConverter::InputStarts(int fd, uint64_t bytesBefore) {
    state_->ProgressFd = fd;
    state_->ProgressBase = bytesBefore;
}

void StreamConverter::SetFatalError(const std::string& message) {
    std::lock_guard lock(state_->Mutex);
    if (state_->Fatal.empty()) state_->Fatal = message;
}

bool StreamConverter::ConvertFile(int fd, const std::string& name,
                                  std::shared_ptr<const LineConverter> work) {
    State& s = *state_;
    const size_t fileIndex = BeginFile(name);
    bool fileStart = true;
    std::string carry;    // the start of a line whose end is not read yet
    bool skipLf = false;  // the last block ended in CR: an LF next belongs to it
    bool atEnd = false;
    bool atFileStart = true;
    FileText file(fd);
    while (!atEnd) {
        std::unique_ptr<Chunk> chunk = s.TakeChunk();
        chunk->NulLine = 0;
        std::string& buf = chunk->Input;
        buf.assign(carry);
        carry.clear();
        bool haveLineEnd = false;
        for (;;) {
            const size_t old = buf.size();
            const ssize_t n = file.Read(buf);
            if (n < 0) {
                SetFatalError("Cannot read file " + name + ": " + std::strerror(errno));
                return false;
            }
            size_t from = old;
            if (atFileStart) {
                // A byte order mark, as Windows editors write, is not part of the first value
                // (a UTF-16 file's mark comes decoded as the UTF-8 one).
                constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
                if (buf.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(buf) &&
                    !file.AtEnd())
                    continue;  // too short to tell yet
                atFileStart = false;
                if (std::string_view(buf).starts_with(kByteOrderMark))
                    buf.erase(0, kByteOrderMark.size());
                from = 0;
            }
            if (skipLf && buf.size() > old) {
                skipLf = false;
                if (buf[old] == '\n') buf.erase(old, 1);
            }
            if (file.AtEnd()) {
                // A NUL is reported at its line when anything but line ends followed it.
                if (file.TextAfterNul()) chunk->NulLine = LineAt(buf, buf.size());
                atEnd = true;
                break;
            }
            if (buf.size() <= from) continue;  // half a UTF-16 unit: nothing decoded yet
            for (size_t i = from; i < buf.size() && !haveLineEnd; ++i)
                haveLineEnd = buf[i] == '\r' || buf[i] == '\n';
            if (haveLineEnd && (buf.size() >= kReadBlock || static_cast<size_t>(n) < kReadBlock))
                break;
        }
        if (!atEnd) {
            // Cut after the last line end; the rest starts the next chunk.
            size_t cut = buf.size();
            while (cut > 0 && buf[cut - 1] != '\r' && buf[cut - 1] != '\n') --cut;
            if (cut == buf.size() && buf[cut - 1] == '\r') skipLf = true;
            carry.assign(buf, cut, std::string::npos);
            buf.resize(cut);
        }
        if (buf.empty() && chunk->NulLine == 0) {
            std::lock_guard lock(s.Mutex);
            s.Spare.push_back(std::move(chunk));
            continue;
        }
        chunk->File = fileIndex;
        chunk->FileStart = fileStart;
        chunk->Work = work;
        fileStart = false;
        s.NoteInputEnd(*chunk);
        if (!s.Submit(std::move(chunk))) return false;
    }
    return true;
}

}  // namespace kestrome::cli
