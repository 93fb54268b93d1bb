#pragma once
// The one ordered pipeline of the streaming front ends (plain lines, table rows, layer
// features): the caller's thread reads and submits items in order, worker threads convert them,
// and one writer at a time writes them in the order submitted. A bounded number of items is in
// flight, so memory stays flat in the input's size.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrome {

// What passes through the pipeline: the front end's own type, derived from this.
class PipelineItem {
  public:
    virtual ~PipelineItem() = default;
};

struct PipelineStages {
    // Converts one item, on any converting thread, several items at once; `job`, below the
    // pipeline's Jobs(), tells the threads apart (for state kept per thread: no two items are
    // converted at once under one job). An exception stops the pipeline at this item: the items
    // before it are written, it and those after are not, and Finish rethrows it.
    std::function<void(PipelineItem& item, unsigned job)> Convert;
    // Writes one converted item; one at a time, in the order submitted. False or an exception:
    // the output failed, nothing after it is written, and Submit tells the reader to stop.
    std::function<bool(PipelineItem& item)> Write;
};

struct PipelineShape {
    unsigned Jobs = 1;  // converting threads, the reader among them when it converts
    // The reader converts too: while the pipeline is full, and whenever more items wait than
    // the workers can take. With one job it converts and writes each item as it is submitted.
    bool ReaderConverts = true;
    // The writer is a thread of its own (for output that must stay on one thread); otherwise
    // whichever thread finishes the next item in order writes it, so no thread waits for it.
    bool WriterThread = false;
    size_t Capacity = 0;  // items in flight: submitted and not yet written; 0: 4 per job + 2
};

class OrderedPipeline {
  public:
    OrderedPipeline(const PipelineShape& shape, PipelineStages stages);
    // Finishes, dropping any error.
    ~OrderedPipeline();
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    unsigned Jobs() const { return jobs_; }

    // An item written before, to be filled again (so buffers are reused), or nullptr.
    std::unique_ptr<PipelineItem> TakeSpare();
    // Keeps an item the reader filled no further for TakeSpare.
    void GiveBack(std::unique_ptr<PipelineItem> item);

    // Hands over the next item; may wait while the pipeline is full. False once the pipeline
    // has stopped (a failed write or conversion): the reader should read no further.
    bool Submit(std::unique_ptr<PipelineItem> item);
    bool Stopped() const;

    // Waits until every item submitted is written or dropped. Rethrows the exception that
    // stopped the pipeline; false when a write failed. Later calls return the same.
    bool Finish();

  private:
    struct Slot {
        std::unique_ptr<PipelineItem> Item;
        uint64_t Seq = 0;
        std::exception_ptr Error;  // its conversion failed
        bool Ready = false;
    };

    void ConvertNext(std::unique_lock<std::mutex>& lock, unsigned job);
    void WriteReady(std::unique_lock<std::mutex>& lock);
    void StopAt(uint64_t seq);
    void Work(unsigned job);
    void WriterLoop();
    void SubmitInline(std::unique_ptr<PipelineItem> item);
    bool Close();

    const unsigned jobs_;
    const bool readerConverts_;
    const bool inline_;  // one job, on the reader, which also writes
    const size_t capacity_;
    const PipelineStages stages_;

    mutable std::mutex mutex_;
    std::condition_variable workCv_, readyCv_, spaceCv_;
    std::deque<Slot> inFlight_;  // in order; the front is the next to write
    std::deque<Slot*> todo_;     // submitted, not yet converted
    std::vector<std::unique_ptr<PipelineItem>> spare_;
    uint64_t nextSeq_ = 0;
    uint64_t stopSeq_ = UINT64_MAX;  // the first item not written: a failure there or before
    bool writing_ = false;           // a thread is writing
    bool closing_ = false;
    bool finished_ = false;
    bool writeFailed_ = false;
    std::exception_ptr error_;  // what stopped the pipeline, when it was a conversion's or write's
    std::vector<std::thread> workers_;
    std::thread writer_;
};

}  // namespace kestrome
