/*
 * Turns chunks of input text into converted rows and writes them in input order, with messages,
 * counts and progress kept in step. ConvertFile reads a whole descriptor itself, while other
 * callers register a file with BeginFile and pass its pieces to Submit. Either way a chunk goes
 * through the pipeline to ConvertChunk, which touches only that chunk, and then to WriteChunk,
 * which owns the running state such as line bases and per-file checks. Finish must run before the
 * result is final, because the last file's warnings are given there.
 */
#include "jobs/stream_convert.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/files.h"
#include "text/ordered_pipeline.h"
#include "text/text_encoding.h"

namespace kestrome::jobs {
namespace {

// Chunks are reused through the pipeline's spares, so whoever fills one must set again the fields
// that an earlier use may have left, such as HeaderFirst.
struct Chunk : PipelineItem {
    std::shared_ptr<const std::string> FileName;
    size_t File = 0;
    bool FileStart = false;
    std::shared_ptr<const ChunkWork> Work;
    std::string Input;
    ConvertedRows Result;
    size_t NulLine = 0;  // within the chunk: a NUL there cut text off
    bool HeaderFirst = false;
    uint64_t InputEnd = 0;  // --progress: the inputs' bytes read when it was submitted
};

// The lines of `text` that hold more than blanks: the rows and points of a chunk.
uint64_t RecordLines(std::string_view text) {
    // A line counts once, at its first line end: in "1 2\r\n\r\n3 4" the \r adds one and clears
    // the flag, the \n and the blank line add nothing, and the unended last line is added on
    // return, giving 2.
    uint64_t records = 0;
    bool filled = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            records += filled;
            filled = false;
        } else if (c != ' ' && c != '\t') {
            filled = true;
        }
    }
    return records + filled;
}

}  // namespace

// A plain-mode file is plainly a table when its first line has more than three fields, or is a
// header (it failed, and none of its fields holds a digit). Values with decimal commas are not
// more fields: each line's error says what they are.
bool LooksLikeTable(std::string_view text, const std::vector<LineError>& errors) {
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    // Commas separate fields below, so "121,5 23,7" would count as four and pass for a table.
    if (!DecimalCommaValue(line).empty()) return false;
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
    JobContext& Context;
    std::vector<std::shared_ptr<const std::string>> FileNames;  // the reader's
    // Set by the writing side and read through HadLineErrors, possibly from another thread, hence
    // atomic.
    std::atomic<bool> LineErrors{false};
    mutable std::mutex FatalMutex;
    std::string Fatal;
    MessageParts FatalParts;
    bool Finished = false;
    bool Written = false;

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

    // Last, so that its threads are done before the rest goes. One job converts and writes
    // each chunk on the reading thread as it is read: one core, no hand-over.
    OrderedPipeline Pipeline;

    static PipelineShape Shape(unsigned jobs) {
        PipelineShape shape;
        shape.Jobs = jobs;
        shape.ReaderConverts = true;
        return shape;
    }

    // The convert step is static and needs no State, so several chunks can be converted at once.
    // The write step captures this, which stays valid because State is held by pointer and never
    // moves.
    State(unsigned jobs, std::FILE* out, std::string outName, JobContext& context)
        : Out(out),
          OutName(std::move(outName)),
          Context(context),
          Pipeline(Shape(jobs),
                   {[](PipelineItem& c, unsigned) { ConvertChunk(static_cast<Chunk&>(c)); },
                    [this](PipelineItem& c) { return WriteChunk(static_cast<Chunk&>(c)); }}) {}

    // Must run on the reading side just before the chunk is submitted, as the descriptor's offset
    // moves on with the next read. With 1000 bytes in earlier inputs and an offset of 500, the
    // chunk ends at 1500.
    void NoteInputEnd(Chunk& c) const {
        if (ProgressTotal == 0 || ProgressFd < 0) return;
        const std::int64_t at = FileOffset(ProgressFd);
        c.InputEnd = ProgressBase + (at > 0 ? static_cast<uint64_t>(at) : 0);
    }

    // Reports only when the whole percentage changes: of 2000 bytes, 1500 and 1510 both give 75,
    // so the second is silent. The start value of ProgressShown matches no percentage, so even 0
    // is reported once.
    void ShowProgress(const Chunk& c) {
        if (ProgressTotal == 0) return;
        const uint64_t done = std::min(c.InputEnd, ProgressTotal);
        const uint64_t percent = done * 100 / ProgressTotal;
        if (percent == ProgressShown) return;
        ProgressShown = percent;
        if (Context.Progress) Context.Progress(done, ProgressTotal);
    }

    std::unique_ptr<Chunk> TakeChunk() {
        std::unique_ptr<PipelineItem> spare = Pipeline.TakeSpare();
        std::unique_ptr<Chunk> chunk =
            spare ? std::unique_ptr<Chunk>(static_cast<Chunk*>(spare.release()))
                  : std::make_unique<Chunk>();
        chunk->Result.KeepPlaces = Context.Places != nullptr;
        return chunk;
    }

    // Clears what the chunk's last use left before converting. Without Work no text is produced,
    // but a NUL is still reported, and its line counts from the chunk's start like the other
    // errors.
    static void ConvertChunk(Chunk& c) {
        c.Result.Text.clear();
        c.Result.Errors.clear();
        c.Result.Checks = {};
        c.Result.Places.clear();
        if (c.Work) c.Work->Convert(c.Input, c.FileStart, c.Result);
        if (c.NulLine != 0)
            c.Result.Errors.push_back(
                {c.NulLine, kTextAfterNulMessage, false, {{"text-after-nul", {}}}});
    }

    // Resets Checks after reporting, so that one file's findings don't carry over to the next.
    void WarnZones() {
        for (FileWarning& w : Checks.WarningList()) {
            ++Context.Counts.Warnings;
            Context.Say({.Kind = MessageKind::Warning,
                         .File = ZoneFile,
                         .Text = std::move(w.Text),
                         .Parts = std::move(w.Parts)});
        }
        Checks = {};
    }

    // Writes a converted chunk's text and messages; false when the output failed.
    bool WriteChunk(const Chunk& c) {
        const ConvertedRows& r = c.Result;
        const std::string& fileName = *c.FileName;
        // A new file index means the previous file is complete. Its warnings must go out before
        // ZoneFile takes the new name.
        if (c.File != WriterFile) {
            WarnZones();
            WriterFile = c.File;
            LineBase = 0;
        }
        ZoneFile = fileName;
        // Flushing after each chunk makes a full disk or closed pipe show here, not at some later
        // chunk.
        const bool ok = std::fwrite(r.Text.data(), 1, r.Text.size(), Out) == r.Text.size() &&
                        std::fflush(Out) == 0;
        // Saved at once, because the messages and callbacks below may change errno before the
        // failure is reported.
        const int writeError = errno;
        if (c.FileStart) {
            TableLike = dynamic_cast<const LineConverter*>(c.Work.get()) != nullptr &&
                        LooksLikeTable(c.Input, r.Errors);
            TableSaid = false;
        }
        uint64_t failed = 0;
        for (const LineError& e : r.Errors) {
            if (!e.Warning) {
                LineErrors = true;
                // Counted before the table shortcut below, so lines whose own message is dropped
                // still count as failed.
                ++failed;
            } else {
                ++Context.Counts.Warnings;
            }
            // Every line of a table fails in plain mode: one message says why.
            if (TableLike && !e.Warning) {
                if (!TableSaid)
                    Context.Say(MessageKind::Note, "this looks like a table; use --columns",
                                fileName);
                TableSaid = true;
                continue;
            }
            constexpr std::string_view kWarning = "warning: ";
            if (e.Warning && e.Message.starts_with(kWarning))
                Context.Say({.Kind = MessageKind::Warning,
                             .File = fileName,
                             .Line = LineBase + e.Line,
                             .Column = e.Column,
                             .Text = e.Message.substr(kWarning.size()),
                             .Parts = e.Parts});
            else
                Context.Say({.Kind = MessageKind::Error,
                             .File = fileName,
                             .Line = LineBase + e.Line,
                             .Column = e.Column,
                             .Text = e.Message,
                             .Parts = e.Parts});
        }
        Context.Counts.Failed += failed;
        if (Context.CountRows) {
            // Ten filled lines with a header and two errors give 9 - 2 = 7 converted. Errors are
            // counted, not rows, and one line can have two, so the comparison keeps the unsigned
            // difference from wrapping.
            const uint64_t records = RecordLines(c.Input) - (c.HeaderFirst ? 1 : 0);
            Context.Counts.Converted += records > failed ? records - failed : 0;
        }
        // Needs the base of this chunk, so it must come before LineBase moves past the chunk's
        // lines.
        Checks.Add(r.Checks, LineBase);
        if (Context.Places) Context.Places->Add(r.Places.data(), r.Places.size() / 2);
        LineBase += r.Lines;
        ShowProgress(c);
        if (!ok) {
            const std::string reason = std::strerror(writeError);
            constexpr std::string_view kFile = "file ";
            MessageParts parts;
            // Only an output named as "file NAME" gets message parts, which carry the bare NAME.
            // Other outputs have just the text.
            if (OutName.starts_with(kFile))
                parts = {{"cannot-write", {OutName.substr(kFile.size()), reason}}};
            SetFatal("Cannot write " + OutName + ": " + reason, std::move(parts));
        }
        return ok;
    }

    // Reading and writing sides can both fail, so the lock guards the text and parts together. The
    // first error stays and later ones are dropped.
    void SetFatal(const std::string& message, MessageParts parts = {}) {
        std::lock_guard lock(FatalMutex);
        if (!Fatal.empty()) return;
        Fatal = message;
        FatalParts = std::move(parts);
    }

    // Can be called repeatedly: later calls return the first result. Finished is set before the
    // work, so if that throws, the destructor doesn't start it again. The last file has no
    // following chunk to trigger its warnings, so they are given here.
    bool Finish() {
        if (!Finished) {
            Finished = true;
            Written = Pipeline.Finish();
            WarnZones();
        }
        return Written;
    }

    // An exception leaving a destructor would end the program, so errors are swallowed here.
    // Callers who need the outcome must call Finish themselves.
    ~State() {
        try {
            Finish();
        } catch (...) {
        }
    }
};

// The stream and the context are kept, not copied, and the destructor may still write to them, so
// both must outlive the converter.
StreamConverter::StreamConverter(unsigned jobs, std::FILE* out, std::string outName,
                                 JobContext& context)
    : state_(std::make_unique<State>(jobs, out, std::move(outName), context)) {}

// Defined here because destroying the pointer needs the complete State.
StreamConverter::~StreamConverter() = default;

bool StreamConverter::Finish() { return state_->Finish(); }

bool StreamConverter::HadLineErrors() const { return state_->LineErrors; }

const std::string& StreamConverter::FatalError() const { return state_->Fatal; }

const MessageParts& StreamConverter::FatalErrorParts() const { return state_->FatalParts; }

bool StreamConverter::Cancelled() const { return state_->Context.Cancel; }

// The index returned is what Submit expects. A name given twice gets two indexes, so line numbers
// start again for the second.
size_t StreamConverter::BeginFile(const std::string& name) {
    state_->FileNames.push_back(std::make_shared<const std::string>(name));
    return state_->FileNames.size() - 1;
}

// Hands out a spare chunk's string, emptied, so that a caller filling it for Submit can reuse its
// memory.
std::string StreamConverter::TakeBuffer() {
    std::unique_ptr<Chunk> c = state_->TakeChunk();
    std::string buf = std::move(c->Input);
    buf.clear();
    return buf;
}

// The file must be an index from BeginFile, and one file's chunks must come in order and together,
// since the writer restarts its line count whenever the index changes. False means cancelled or
// refused by the pipeline, and the caller should stop reading.
bool StreamConverter::Submit(size_t file, std::string input, bool fileStart,
                             std::shared_ptr<const ChunkWork> work, size_t nulLine,
                             bool headerFirst) {
    if (Cancelled()) return false;
    std::unique_ptr<Chunk> chunk = state_->TakeChunk();
    chunk->HeaderFirst = headerFirst;
    chunk->Input = std::move(input);
    chunk->NulLine = nulLine;
    chunk->File = file;
    chunk->FileName = state_->FileNames[file];
    chunk->FileStart = fileStart;
    chunk->Work = std::move(work);
    state_->NoteInputEnd(*chunk);
    return state_->Pipeline.Submit(std::move(chunk));
}

// A total of 0 turns progress off.
void StreamConverter::ReportProgress(uint64_t total) { state_->ProgressTotal = total; }

void StreamConverter::InputStarts(int fd, uint64_t bytesBefore) {
    state_->ProgressFd = fd;
    state_->ProgressBase = bytesBefore;
}

void StreamConverter::SetFatalError(const std::string& message, MessageParts parts) {
    state_->SetFatal(message, std::move(parts));
}

bool StreamConverter::ConvertFile(int fd, const std::string& name,
                                  std::shared_ptr<const LineConverter> work) {
    State& s = *state_;
    const size_t fileIndex = BeginFile(name);
    bool fileStart = true;
    LineChunks file(fd);
    for (;;) {
        if (Cancelled()) return false;
        std::unique_ptr<Chunk> chunk = s.TakeChunk();
        // A spare may come from Submit with this set, which would take one row off the count.
        chunk->HeaderFirst = false;
        const LineChunks::Next next = file.Read(chunk->Input, chunk->NulLine);
        if (next == LineChunks::Next::Failed) {
            const std::string reason = std::strerror(errno);
            SetFatalError("Cannot read file " + name + ": " + reason,
                          {{"cannot-read", {name, reason}}});
            // The unused chunk goes back to the spares, not into the pipeline, so nothing is
            // written for it.
            s.Pipeline.GiveBack(std::move(chunk));
            return false;
        }
        // An empty input ends here at the first read and counts as success, with no chunk
        // submitted.
        if (next == LineChunks::Next::End) {
            s.Pipeline.GiveBack(std::move(chunk));
            return true;
        }
        chunk->File = fileIndex;
        chunk->FileName = s.FileNames[fileIndex];
        chunk->FileStart = fileStart;
        chunk->Work = work;
        fileStart = false;
        s.NoteInputEnd(*chunk);
        if (!s.Pipeline.Submit(std::move(chunk))) return false;
    }
}

}  // namespace kestrome::jobs
