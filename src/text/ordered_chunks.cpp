#include "text/ordered_chunks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files.h"

namespace kestrome {

namespace {

struct Chunk {
    std::string Text;
    std::exception_ptr Error;
    std::atomic<bool> Done{false};
};

}  // namespace

OrderedText ConvertInOrder(std::size_t rows, std::size_t chunkRows, unsigned threads,
                           const ChunkConverter& convert) {
    chunkRows = std::max<std::size_t>(chunkRows, 1);
    const std::size_t count = (rows + chunkRows - 1) / chunkRows;
    std::unique_ptr<Chunk[]> chunks(new Chunk[count]);
    std::atomic<std::size_t> next{0};
    // The first chunk (in row order) known to have failed; later chunks need not run.
    std::atomic<std::size_t> firstFailed{count};
    std::mutex doneMutex;
    std::condition_variable chunkDone;

    auto run = [&](std::size_t c) {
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
        {
            const std::lock_guard<std::mutex> lock(doneMutex);
            chunk.Done.store(true);
        }
        chunkDone.notify_one();
    };
    // The next chunk to run, or count when none is left to start.
    auto take = [&]() -> std::size_t {
        const std::size_t c = next.fetch_add(1);
        return c < count && c <= firstFailed.load() ? c : count;
    };
    auto work = [&] {
        for (std::size_t c; (c = take()) < count;) run(c);
    };
    const unsigned helpers = std::min<std::size_t>(std::max(threads, 1u) - 1, count);
    std::vector<std::thread> workers;
    workers.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i) workers.emplace_back(work);

    // The calling thread joins the texts in row order as their chunks finish, and converts
    // chunks itself while the next one in order is still running: the joining overlaps the
    // converting, and a chunk's memory is released for later chunks as soon as it is joined.
    OrderedText result;
    auto join = [&] {
        for (std::size_t joined = 0; joined < count;) {
            Chunk& chunk = chunks[joined];
            if (!chunk.Done.load()) {
                if (const std::size_t c = take(); c < count) {
                    run(c);
                } else {
                    std::unique_lock<std::mutex> lock(doneMutex);
                    chunkDone.wait(lock, [&] { return chunk.Done.load(); });
                }
                continue;
            }
            if (joined == 0) {
                // Room for chunks like the first, with some to spare; a longer text grows.
                const std::size_t expected = chunk.Text.size() + chunk.Text.size() / 8 + 64;
                result.Text.reserve(expected * count);
                // Written once, right after its allocation: in large pages it takes far
                // fewer page faults, which on some machines are most of the copy's time.
                AdviseLargePages(result.Text.data(), result.Text.capacity());
            }
            result.Text += chunk.Text;
            std::string().swap(chunk.Text);
            ++joined;
            if (chunk.Error) {
                result.Error = chunk.Error;
                return;
            }
        }
    };
    auto stopWorkers = [&] {
        // The helpers start no further chunk; each finishes the one it runs.
        next.store(count);
        for (std::thread& worker : workers) worker.join();
    };
    try {
        join();
    } catch (...) {  // out of memory: the helpers must not outlive this frame
        stopWorkers();
        throw;
    }
    stopWorkers();
    return result;
}

}  // namespace kestrome
