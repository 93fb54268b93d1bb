#include "text/batch_list.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/files.h"
#include "text/number_text.h"
#include "text/ordered_pipeline.h"

namespace kestrome {
namespace {

struct RowChunk : PipelineItem {
    std::size_t Begin = 0, End = 0;
    std::string Text;
    std::exception_ptr Error;  // a row failed: Text holds the lines of the rows before it
};

void AppendLines(const PointLines& rows, const BatchSettings& settings, char separator,
                 RowChunk& chunk) {
    std::string storage;
    rows.ForEachLine(chunk.Begin, chunk.End, [&](std::string_view line) {
        const TwoValues values = FirstTwoItems(line, storage);
        // BatchResultLine, written in place: no string per line.
        if (!values.First.empty() && !values.Second.empty()) {
            const Extended a = StrToFloat(values.First, separator);
            const Extended b = StrToFloat(values.Second, separator);
            char text[kMaxBatchResultLength];
            chunk.Text.append(text, BatchResultChars(text, settings, a, b, 0, separator));
        }
        chunk.Text += '\n';
    });
}

}  // namespace

BatchList ConvertBatchRows(const PointLines& rows, const BatchSettings& settings,
                           char decimalSeparator, unsigned jobs, std::size_t chunkRows) {
    chunkRows = std::max<std::size_t>(chunkRows, 1);
    const std::size_t chunks = (rows.size() + chunkRows - 1) / chunkRows;
    BatchList list;
    // The first row of the earliest chunk known to have failed: the chunks after it need not
    // be converted, as they are not written.
    std::atomic<std::size_t> failedChunk{SIZE_MAX};

    PipelineStages stages;
    stages.Convert = [&](PipelineItem& item, unsigned) {
        RowChunk& chunk = static_cast<RowChunk&>(item);
        chunk.Text.clear();
        chunk.Error = nullptr;
        if (chunk.Begin > failedChunk.load(std::memory_order_relaxed)) return;
        try {
            AppendLines(rows, settings, decimalSeparator, chunk);
        } catch (...) {
            chunk.Error = std::current_exception();
            std::size_t failed = failedChunk.load();
            while (chunk.Begin < failed &&
                   !failedChunk.compare_exchange_weak(failed, chunk.Begin)) {
            }
        }
    };
    stages.Write = [&](PipelineItem& item) {
        RowChunk& chunk = static_cast<RowChunk&>(item);
        if (chunk.Begin == 0) {
            // Room for chunks like the first, with some to spare; a longer text grows.
            const std::size_t expected = chunk.Text.size() + chunk.Text.size() / 8 + 64;
            list.Text.reserve(expected * chunks);
            // Written once, right after its allocation: in large pages it takes far fewer
            // page faults, which on some machines are most of the copy's time.
            AdviseLargePages(list.Text.data(), list.Text.capacity());
        }
        list.Text += chunk.Text;
        if (!chunk.Error) return true;
        list.Error = chunk.Error;  // the list ends at this row: nothing after it is written
        return false;
    };

    PipelineShape shape;
    shape.Jobs = std::max(jobs, 1u);
    shape.ReaderConverts = true;
    OrderedPipeline pipeline(shape, std::move(stages));
    for (std::size_t begin = 0; begin < rows.size(); begin += chunkRows) {
        std::unique_ptr<PipelineItem> spare = pipeline.TakeSpare();
        std::unique_ptr<RowChunk> chunk(spare ? static_cast<RowChunk*>(spare.release())
                                              : new RowChunk);
        chunk->Begin = begin;
        chunk->End = std::min(rows.size(), begin + chunkRows);
        if (!pipeline.Submit(std::move(chunk))) break;
    }
    pipeline.Finish();  // false when a row failed, which the list holds; rethrows out of memory
    return list;
}

}  // namespace kestrome
