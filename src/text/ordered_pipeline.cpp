#include "text/ordered_pipeline.h"

#include <utility>

namespace kestrome {

OrderedPipeline::OrderedPipeline(const PipelineShape& shape, PipelineStages stages)
    : jobs_(shape.Jobs == 0 ? 1 : shape.Jobs),
      readerConverts_(shape.ReaderConverts),
      inline_(jobs_ == 1 && shape.ReaderConverts && !shape.WriterThread),
      capacity_(shape.Capacity != 0 ? shape.Capacity : 4 * static_cast<size_t>(jobs_) + 2),
      stages_(std::move(stages)) {
    if (inline_) return;
    for (unsigned job = readerConverts_ ? 1 : 0; job < jobs_; ++job)
        workers_.emplace_back([this, job] { Work(job); });
    if (shape.WriterThread) writer_ = std::thread([this] { WriterLoop(); });
}

OrderedPipeline::~OrderedPipeline() { Close(); }

std::unique_ptr<PipelineItem> OrderedPipeline::TakeSpare() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return nullptr;
    std::unique_ptr<PipelineItem> item = std::move(spare_.back());
    spare_.pop_back();
    return item;
}

void OrderedPipeline::GiveBack(std::unique_ptr<PipelineItem> item) {
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(item));
}

bool OrderedPipeline::Stopped() const {
    std::lock_guard lock(mutex_);
    return stopSeq_ != UINT64_MAX;
}

// With the mutex held: nothing from `seq` on is written.
void OrderedPipeline::StopAt(uint64_t seq) {
    if (seq >= stopSeq_) return;
    stopSeq_ = seq;
    spaceCv_.notify_all();
}

void OrderedPipeline::SubmitInline(std::unique_ptr<PipelineItem> item) {
    std::exception_ptr error;
    try {
        stages_.Convert(*item, 0);
    } catch (...) {
        error = std::current_exception();
    }
    bool ok = false;
    if (!error) {
        try {
            ok = stages_.Write(*item);
        } catch (...) {
            error = std::current_exception();
        }
    }
    std::lock_guard lock(mutex_);
    if (error || !ok) {
        StopAt(nextSeq_);
        error_ = error;
        writeFailed_ = !error;
    }
    ++nextSeq_;
    spare_.push_back(std::move(item));
}

bool OrderedPipeline::Submit(std::unique_ptr<PipelineItem> item) {
    if (inline_) {
        if (Stopped()) return false;
        SubmitInline(std::move(item));
        return !Stopped();
    }
    std::unique_lock lock(mutex_);
    // While the pipeline is full the reader converts what waits, or waits until half of it is
    // written (woken once for several items).
    while (inFlight_.size() >= capacity_ && stopSeq_ == UINT64_MAX) {
        if (readerConverts_ && !todo_.empty()) {
            ConvertNext(lock, 0);
        } else {
            spaceCv_.wait(
                lock, [&] { return inFlight_.size() <= capacity_ / 2 || stopSeq_ != UINT64_MAX; });
        }
    }
    if (stopSeq_ != UINT64_MAX) {
        spare_.push_back(std::move(item));
        return false;
    }
    Slot& slot = inFlight_.emplace_back();
    slot.Item = std::move(item);
    slot.Seq = nextSeq_++;
    todo_.push_back(&slot);
    workCv_.notify_one();
    // ... and converts an item whenever more wait than the workers can take.
    if (readerConverts_)
        while (todo_.size() > workers_.size() && stopSeq_ == UINT64_MAX) ConvertNext(lock, 0);
    return stopSeq_ == UINT64_MAX;
}

// With the mutex held: converts the first item waiting (unless the pipeline stopped before
// it), then writes what is ready when no writer of its own does.
void OrderedPipeline::ConvertNext(std::unique_lock<std::mutex>& lock, unsigned job) {
    Slot* slot = todo_.front();
    todo_.pop_front();
    const bool skip = slot->Seq >= stopSeq_;
    lock.unlock();
    std::exception_ptr error;
    if (!skip) {
        try {
            stages_.Convert(*slot->Item, job);
        } catch (...) {
            error = std::current_exception();
        }
    }
    lock.lock();
    slot->Ready = true;
    if (error) {
        slot->Error = error;
        StopAt(slot->Seq);
    }
    if (writer_.joinable()) {
        if (slot == &inFlight_.front()) readyCv_.notify_one();
    } else if (!writing_) {
        WriteReady(lock);
    }
}

// With the mutex held: writes the items that are ready, in order, while there are any. A
// thread that finds no one writing does it; an item finished meanwhile is seen before the
// writing stops.
void OrderedPipeline::WriteReady(std::unique_lock<std::mutex>& lock) {
    writing_ = true;
    while (!inFlight_.empty() && inFlight_.front().Ready) {
        Slot& slot = inFlight_.front();
        if (slot.Seq < stopSeq_) {
            lock.unlock();
            std::exception_ptr error;
            bool ok = false;
            try {
                ok = stages_.Write(*slot.Item);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            if (error || !ok) {
                StopAt(slot.Seq);
                error_ = error;
                writeFailed_ = !error;
            }
        } else if (slot.Seq == stopSeq_ && slot.Error) {
            error_ = slot.Error;  // the first failure in order
        }
        spare_.push_back(std::move(slot.Item));
        inFlight_.pop_front();
        if (inFlight_.size() == capacity_ / 2 || stopSeq_ != UINT64_MAX) spaceCv_.notify_all();
    }
    writing_ = false;
}

void OrderedPipeline::Work(unsigned job) {
    std::unique_lock lock(mutex_);
    for (;;) {
        workCv_.wait(lock, [&] { return !todo_.empty() || closing_; });
        if (todo_.empty()) return;
        ConvertNext(lock, job);
    }
}

void OrderedPipeline::WriterLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        readyCv_.wait(lock, [&] {
            return (!inFlight_.empty() && inFlight_.front().Ready) ||
                   (closing_ && inFlight_.empty());
        });
        if (inFlight_.empty()) return;
        WriteReady(lock);
    }
}

bool OrderedPipeline::Close() {
    if (!finished_) {
        {
            std::unique_lock lock(mutex_);
            closing_ = true;
            if (readerConverts_)
                while (!todo_.empty()) ConvertNext(lock, 0);
        }
        workCv_.notify_all();
        for (std::thread& t : workers_) t.join();
        {
            std::lock_guard lock(mutex_);
            readyCv_.notify_all();
        }
        if (writer_.joinable()) writer_.join();
        finished_ = true;
    }
    return !writeFailed_ && !error_;
}

bool OrderedPipeline::Finish() {
    const bool ok = Close();
    if (error_) std::rethrow_exception(error_);
    return ok;
}

}  // namespace kestrome
