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

#include "jobs/job_context.h"
#include "table/line_converter.h"
#include "text/file_text.h"

namespace kestrome::jobs {

// Whether a file given to plain mode is plainly a table, by its first line and the errors of its
// first lines: its lines then fail with one message, that says so.
bool LooksLikeTable(std::string_view text, const std::vector<LineError>& errors);

// Reads files in large blocks and runs their chunks of lines through the ordered pipeline
// (text/ordered_pipeline.h): converted on the -j threads, written in input order with their
// messages, which go to the context's sink, and counted in its counts. Once the context is
// cancelled, no more is read.
class StreamConverter {
  public:
    StreamConverter(unsigned jobs, std::FILE* out, std::string outName, JobContext& context);
    ~StreamConverter();

    // Converts one open file of lines to the end (or to its first NUL). False when the file
    // cannot be read (the message is in FatalError()) or when the output failed.
    bool ConvertFile(int fd, const std::string& name, std::shared_ptr<const LineConverter> work);

    // For readers of their own: a file's index, an empty input buffer to fill (reused, so
    // memory stays flat), and the filled chunk handed over; `nulLine` is the line in `input`
    // (from 1) of a NUL that left text unread, 0 for none; `headerFirst`: the chunk starts with
    // a header, which is not counted as a row. Submit is false when the output failed or the
    // job was cancelled.
    size_t BeginFile(const std::string& name);
    std::string TakeBuffer();
    bool Submit(size_t file, std::string input, bool fileStart,
                std::shared_ptr<const ChunkWork> work, size_t nulLine = 0,
                bool headerFirst = false);
    void SetFatalError(const std::string& message, MessageParts parts = {});

    // Progress: after each chunk written, the context's progress callback when the whole
    // percentage changed, with the bytes of the inputs read up to the chunk and `total`, the
    // inputs' size (0: unknown, nothing is reported). Each input's descriptor
    // is named by InputStarts before its chunks are submitted, with the bytes of the inputs
    // before it.
    void ReportProgress(uint64_t total);
    void InputStarts(int fd, uint64_t bytesBefore);

    // Waits for every chunk to be written. False when a write failed.
    bool Finish();

    bool HadLineErrors() const;
    const std::string& FatalError() const;
    const MessageParts& FatalErrorParts() const;  // what FatalError() says, by key
    bool Cancelled() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kestrome::jobs
