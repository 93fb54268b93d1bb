// A batch page's result list, converted in chunks on several threads, is what the plain loop over
// the rows writes: the same lines in row order, and at a failing row the lines before it and
// that row's error, even when a later chunk fails first.
#include "text/batch_list.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "batch_settings_for.h"

namespace kestrome {
namespace {

// Row r is a point near Taiwan, every seventh row blank and every eleventh with one value; the
// rows in `failing` hold a text that is not a number, named by the row.
std::string Rows(std::size_t count, const std::set<std::size_t>& failing) {
    std::string text;
    for (std::size_t r = 0; r < count; ++r) {
        if (failing.count(r))
            text += "row" + std::to_string(r) + " 23.5";
        else if (r % 7 == 3)
            text += "";
        else if (r % 11 == 5)
            text += "121.25";
        else
            text += "120." + std::to_string(100 + r % 900) + " 23." + std::to_string(r % 97);
        text += r % 2 ? "\r\n" : "\n";
    }
    return text;
}

// The plain loop: the lines up to the first failing row, and that row's message.
std::string PlainLoop(const PointLines& rows, const BatchSettings& settings, std::string& error) {
    std::string text, storage;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TwoValues values = FirstTwoItems(rows.Line(r), storage);
        try {
            text += BatchResultLine(settings, values.First, values.Second, '.') + '\n';
        } catch (const std::exception& e) {
            error = e.what();
            break;
        }
    }
    return text;
}

TEST(BatchList, SameAsThePlainLoop) {
    struct Case {
        std::size_t Rows;
        std::size_t ChunkRows;
        unsigned Jobs;
        std::set<std::size_t> Failing;
    };
    const Case cases[] = {
        {0, 8, 4, {}},
        {1, 8, 4, {}},
        {1000, 7, 1, {}},
        {1000, 7, 4, {}},
        {1000, 1000, 3, {}},
        {1000, 64, 8, {999}},
        {1000, 64, 8, {0}},
        {1000, 64, 8, {500, 20}},
        {1000, 1, 4, {3, 900}},
        {1000, 64, 4, {63, 64}},
        {5, 0, 2, {4}},
        {1000, 7, 1, {600}},
        {20000, kBatchRowsPerChunk, 3, {}},
        {20000, kBatchRowsPerChunk, 3, {19999, 4096}},
    };
    const BatchSettings settings = BatchSettingsFor(&Wgs84ToGrs67Chain, InputFormat::LonLat, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Rows << " rows, chunks of " << c.ChunkRows << ", " << c.Jobs << " jobs");
        const PointLines rows(Rows(c.Rows, c.Failing));
        std::string expectedError;
        const std::string expected = PlainLoop(rows, settings, expectedError);
        const BatchList got = ConvertBatchRows(rows, settings, '.', c.Jobs, c.ChunkRows);
        EXPECT_EQ(got.Text, expected);
        std::string error;
        if (got.Error) {
            try {
                std::rethrow_exception(got.Error);
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        EXPECT_EQ(error, expectedError);
        EXPECT_EQ(c.Failing.empty(), expectedError.empty());
    }
}

}  // namespace
}  // namespace kestrome
