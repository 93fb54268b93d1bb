// The ordered pipeline under every shape the front ends use: items written in the order
// submitted however uneven their conversions, the first failure in order stopping what
// follows with everything before it written, a failed write stopping the reader, and no more
// items in flight than the bound.
#include "text/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrome {
namespace {

// What travels through the pipeline: the submitting loop sets Number, the conversion fills Text
// and the write stage reads it. Items come back as spares with old contents, so both fields must
// be set again on every round.
struct Item : PipelineItem {
    size_t Number = 0;
    std::string Text;
};

// Larger than any item number, so it never matches an item and drops out of the minimum that finds
// the expected stop.
constexpr size_t kNone = SIZE_MAX;

struct Case {
    const char* Name;
    PipelineShape Shape;
    size_t Items;
    size_t ConvertFails = kNone;  // this item's conversion throws
    size_t WriteFails = kNone;    // writing this item returns false
    bool WriteThrows = false;     // ... or throws
};

// Some items take far longer than others, so that later ones finish first.
std::string Work(size_t number) {
    // Every fifth item spins 20000 times as long, so 6 to 9 can be finished while 5 is still being
    // converted.
    unsigned long long spin = number % 5 == 0 ? 200000 : 10;
    // volatile keeps the compiler from removing a loop whose sum nobody reads.
    volatile unsigned long long sum = 0;
    for (unsigned long long i = 0; i < spin; ++i) sum = sum + i;
    return std::to_string(number) + '\n';
}

TEST(OrderedPipeline, WritesInOrderUpToTheFirstFailure) {
    // A capacity of 0 leaves the bound to the pipeline.
    auto shape = [](unsigned jobs, bool readerConverts, bool writerThread, size_t capacity = 0) {
        PipelineShape s;
        s.Jobs = jobs;
        s.ReaderConverts = readerConverts;
        s.WriterThread = writerThread;
        s.Capacity = capacity;
        return s;
    };
    // Where both a conversion and a write fail, the lower item number has to win: with 60 and 25
    // the write at 25 ends the run, with 20 and 25 the conversion at 20 does.
    const Case cases[] = {
        {"one job on the reader", shape(1, true, false), 300},
        {"reader and workers", shape(3, true, false), 300},
        {"workers and a writer", shape(2, false, true), 300},
        {"reader, workers and a writer", shape(4, true, true), 300},
        {"bound of one", shape(3, true, false, 1), 100},
        {"bound of two, writer thread", shape(3, false, true, 2), 100},
        {"no items", shape(3, true, false), 0},
        {"one job, conversion fails", shape(1, true, false), 300, 40},
        {"reader and workers, conversion fails", shape(3, true, false), 300, 40},
        {"writer thread, conversion fails", shape(2, false, true), 300, 40},
        {"first item fails", shape(3, true, false), 300, 0},
        {"last item fails", shape(3, false, true), 300, 299},
        {"one job, write fails", shape(1, true, false), 300, kNone, 25},
        {"reader and workers, write fails", shape(3, true, false), 300, kNone, 25},
        {"writer thread, write fails", shape(2, false, true), 300, kNone, 25},
        {"write throws", shape(3, true, false), 300, kNone, 25, true},
        {"write fails before a later conversion", shape(3, true, false), 300, 60, 25},
        {"conversion fails before a later write", shape(2, false, true), 300, 20, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The bound expected when none is given is 4 * jobs + 2, so 14 for three jobs.
        const size_t capacity =
            c.Shape.Capacity != 0 ? c.Shape.Capacity : 4 * std::max(c.Shape.Jobs, 1u) + 2;
        std::string written;
        // Atomic because the submitting loop raises it while the write stage, which may run on
        // another thread, lowers it. The maximum below is touched by the submitting loop alone.
        std::atomic<size_t> inFlight{0};
        size_t mostInFlight = 0;
        // One counter for each job number, to catch two conversions running under the same job at
        // once.
        std::vector<std::atomic<int>> converting(std::max(c.Shape.Jobs, 1u));
        std::atomic<bool> sharedJob{false};
        PipelineStages stages{
            [&](PipelineItem& i, unsigned job) {
                Item& item = static_cast<Item&>(i);
                // The old count must be 0. at() also throws if the job number is not below the
                // number of jobs.
                if (converting.at(job)++ != 0) sharedJob = true;
                item.Text = Work(item.Number);
                // Lowered before the throw below, so a failed conversion does not look like one
                // still running.
                --converting[job];
                if (item.Number == c.ConvertFails)
                    throw std::runtime_error("item " + std::to_string(item.Number));
            },
            [&](PipelineItem& i) {
                Item& item = static_cast<Item&>(i);
                // Comes before the failure checks, so an item whose write fails is counted as out
                // of flight too.
                --inFlight;
                if (item.Number == c.WriteFails) {
                    if (c.WriteThrows) throw std::runtime_error("write " + item.Text);
                    return false;
                }
                // No lock guards this string: it relies on writes running one at a time and being
                // over when Finish returns.
                written += item.Text;
                return true;
            }};
        // Declared after the stages and everything they capture by reference, so it is destroyed
        // before them.
        OrderedPipeline pipeline(c.Shape, stages);
        size_t calls = 0;
        for (size_t n = 0; n < c.Items; ++n) {
            std::unique_ptr<PipelineItem> spare = pipeline.TakeSpare();
            // The cast is valid because only Items are ever submitted here; release() hands the
            // ownership over to the new pointer. A new Item is made when there is no spare.
            auto item = spare ? std::unique_ptr<Item>(static_cast<Item*>(spare.release()))
                              : std::make_unique<Item>();
            item->Number = n;
            // Counted before Submit, so the item still in the reader's hand is included; that is
            // the extra 1 in the check against the capacity.
            mostInFlight = std::max(mostInFlight, ++inFlight);
            ++calls;
            if (!pipeline.Submit(std::move(item))) break;
        }
        std::string error;
        bool ok = false;
        try {
            // A thrown failure comes out of Finish as the exception itself; a write that returned
            // false gives only a false result and no message.
            ok = pipeline.Finish();
        } catch (const std::exception& e) {
            error = e.what();
        }

        // The first item that must not be written. With 300 items, a conversion failing at 60 and
        // a write at 25 it is 25, so items 0 to 24 are expected.
        const size_t stop = std::min({c.Items, c.ConvertFails, c.WriteFails});
        std::string expected;
        for (size_t n = 0; n < stop; ++n) expected += std::to_string(n) + '\n';
        EXPECT_EQ(written, expected);
        EXPECT_FALSE(sharedJob) << "two items converted at once under one job";
        EXPECT_LE(mostInFlight, capacity + 1);
        if (stop == c.Items) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(error, "");
            EXPECT_EQ(calls, c.Items);
        } else {
            EXPECT_FALSE(ok);
            if (stop == c.ConvertFails)
                EXPECT_EQ(error, "item " + std::to_string(stop));
            else if (c.WriteThrows)
                EXPECT_EQ(error, "write " + std::to_string(stop) + "\n");
            else
                EXPECT_EQ(error, "");
            // The reader was told to stop: it read no further than what fits in flight.
            EXPECT_LE(calls, stop + capacity + 1);
            EXPECT_TRUE(pipeline.Stopped());
        }
    }
}

}  // namespace
}  // namespace kestrome
