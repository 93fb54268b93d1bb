#pragma once
// Converting many rows on every core while keeping the result of the plain loop: the rows are
// cut into chunks, the chunks run on worker threads, and their texts are joined in row order
// up to the first row that failed.
#include <cstddef>
#include <exception>
#include <functional>
#include <string>

namespace kestrome {

// Appends the lines of rows [begin, end) to `out`. At a failing row it throws, having appended
// the lines of the rows before it.
using ChunkConverter = std::function<void(std::size_t begin, std::size_t end, std::string& out)>;

struct OrderedText {
    std::string Text;          // the lines of every row before the first failing one
    std::exception_ptr Error;  // that row's error; null when every row converted
};

// Runs `convert` over [0, rows) in chunks of `chunkRows` on `threads` threads (the calling
// thread included) and returns what the loop over all rows in order would have written before
// it stopped. Chunks after a failed one are not started. The calling thread joins the chunks'
// texts into Text as they finish, in row order, and releases each once joined.
OrderedText ConvertInOrder(std::size_t rows, std::size_t chunkRows, unsigned threads,
                           const ChunkConverter& convert);

}  // namespace kestrome
