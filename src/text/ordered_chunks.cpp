#include "text/ordered_chunks.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace kestrome {

namespace {

struct Chunk {
    std::string Text;
    std::exception_ptr Error;
};

}  // namespace

OrderedText ConvertInOrder(std::size_t rows, std::size_t chunkRows, unsigned threads,
                           const ChunkConverter& convert) {
    chunkRows = std::max<std::size_t>(chunkRows, 1);
    const std::size_t count = (rows + chunkRows - 1) / chunkRows;
    std::vector<Chunk> chunks(count);
    std::atomic<std::size_t> next{0};
    // The first chunk (in row order) known to have failed; later chunks need not run.
    std::atomic<std::size_t> firstFailed{count};

    auto work = [&] {
        for (;;) {
            const std::size_t c = next.fetch_add(1);
            if (c >= count || c > firstFailed.load()) return;
            const std::size_t begin = c * chunkRows;
            Chunk& chunk = chunks[c];
            try {
                convert(begin, std::min(rows, begin + chunkRows), chunk.Text);
            } catch (...) {
                chunk.Error = std::current_exception();
                std::size_t failed = firstFailed.load();
                while (c < failed && !firstFailed.compare_exchange_weak(failed, c)) {
                }
            }
        }
    };
    const unsigned helpers = std::min<std::size_t>(std::max(threads, 1u) - 1, count);
    std::vector<std::thread> workers;
    workers.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();

    OrderedText result;
    const std::size_t last = std::min(firstFailed.load(), count == 0 ? 0 : count - 1);
    std::size_t bytes = 0;
    for (std::size_t c = 0; c < count && c <= last; ++c) bytes += chunks[c].Text.size();
    result.Text.reserve(bytes);
    for (std::size_t c = 0; c < count && c <= last; ++c) {
        result.Text += chunks[c].Text;
        std::string().swap(chunks[c].Text);
        if (chunks[c].Error) {
            result.Error = chunks[c].Error;
            break;
        }
    }
    return result;
}

}  // namespace kestrome
