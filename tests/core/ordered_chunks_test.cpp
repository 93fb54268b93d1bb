// Chunks converted on several threads give what the plain loop gives: the same text in row
// order, and at a failing row the text before it and that row's error, even when a later chunk
// fails first.
#include "text/ordered_chunks.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace kestrome {
namespace {

// Row r writes "r\n"; rows in `failing` throw with their number.
void WriteRows(std::size_t begin, std::size_t end, std::string& out,
               const std::set<std::size_t>& failing) {
    for (std::size_t r = begin; r < end; ++r) {
        if (failing.count(r)) throw std::runtime_error("row " + std::to_string(r));
        out += std::to_string(r) + '\n';
    }
}

std::string Sequential(std::size_t rows, const std::set<std::size_t>& failing, std::string& error) {
    std::string text;
    try {
        WriteRows(0, rows, text, failing);
    } catch (const std::exception& e) {
        error = e.what();
    }
    return text;
}

struct Case {
    std::size_t Rows;
    std::size_t ChunkRows;
    unsigned Threads;
    std::set<std::size_t> Failing;
};

TEST(OrderedChunks, SameAsThePlainLoop) {
    const Case cases[] = {
        {0, 8, 4, {}},          {1, 8, 4, {}},
        {1000, 7, 1, {}},       {1000, 7, 4, {}},
        {1000, 1000, 3, {}},    {1000, 64, 8, {999}},
        {1000, 64, 8, {0}},     {1000, 64, 8, {500, 20}},
        {1000, 1, 4, {3, 900}}, {1000, 64, 4, {63, 64}},
        {5, 0, 2, {4}},
    };
    for (const Case& c : cases) {
        std::string expectedError;
        const std::string expected = Sequential(c.Rows, c.Failing, expectedError);
        const OrderedText got = ConvertInOrder(c.Rows, c.ChunkRows, c.Threads,
                                               [&](std::size_t b, std::size_t e, std::string& out) {
                                                   WriteRows(b, e, out, c.Failing);
                                               });
        EXPECT_EQ(got.Text, expected) << c.Rows << " rows, chunks of " << c.ChunkRows;
        std::string error;
        if (got.Error) {
            try {
                std::rethrow_exception(got.Error);
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        EXPECT_EQ(error, expectedError) << c.Rows << " rows, chunks of " << c.ChunkRows;
    }
}

// A later chunk that fails long before an earlier one still loses to the earlier failure.
TEST(OrderedChunks, EarlierFailureWinsWhateverTheTiming) {
    const OrderedText got =
        ConvertInOrder(4, 1, 4, [](std::size_t b, std::size_t, std::string& out) {
            if (b == 3) throw std::runtime_error("row 3");
            if (b == 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                throw std::runtime_error("row 1");
            }
            out += std::to_string(b) + '\n';
        });
    EXPECT_EQ(got.Text, "0\n");
    ASSERT_TRUE(got.Error);
    try {
        std::rethrow_exception(got.Error);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "row 1");
    }
}

}  // namespace
}  // namespace kestrome
