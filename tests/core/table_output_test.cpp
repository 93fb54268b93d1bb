// Table output for spreadsheets: UTF-8 with a byte order mark, and fixed decimals that keep the
// columns aligned while the values stay those of plain mode.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert_program.h"
#include "temp_dir_fixture.h"

namespace kestrome {
namespace {

// Runs the built converter as a shell command on small files in a temporary directory and checks
// the bytes it writes, its exit status and its error text. Two parameterised suites share one
// runner: one holds runs that succeed, the other runs in which a row fails under the --failed
// choices. A last test has no expected text of its own and compares table output with plain mode's
// digits on the same points. Each run overwrites the captured output and errors, so a test has to
// read them before it starts the next.
const std::string kBom = "\xEF\xBB\xBF";

class TableOutputTest : public TempDirTest {
  protected:
    // kestrome-convert `args` (shell words): its standard output; the status in `status`.
    std::string Run(const std::string& args, int* status = nullptr) {
        // The program path is quoted here, but args goes to the shell as it stands so that it
        // splits into words; a caller has to quote a file name itself.
        const int s = std::system(("'" + std::string(ConvertProgram()) + "' " + args + " >'" +
                                   dir_ + "out' 2>'" + dir_ + "err'")
                                      .c_str());
        // A shell that does not exit normally is stored as -1, which matches neither the 0 nor the
        // 1 the tests expect.
        if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        return Read(dir_ + "out");
    }
};

struct OutputCase {
    const char* Name;
    const char* Args;   // FILE: the input
    const char* Input;  // as bytes
    // A std::string, because some cases join kBom to a literal and the result needs an owner.
    std::string Out;
};
// gtest finds this by argument-dependent lookup and prints the case's name on failure instead of
// the struct's bytes, so it has to stay in the struct's namespace.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.Name; }

// Adds the parameter interface alone, since TestWithParam would bring a second testing::Test base
// beside the one the fixture already has.
class TableOutput : public TableOutputTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(TableOutput, WritesTheTable) {
    const OutputCase& c = GetParam();
    const std::string file = Write("in.csv", c.Input);
    std::string args = c.Args;
    // Swaps the first FILE for the quoted path. Args has to contain it: without it find gives npos
    // and replace throws.
    args.replace(args.find("FILE"), 4, "'" + file + "'");
    int status = -1;
    EXPECT_EQ(Run(args, &status), c.Out);
    EXPECT_EQ(status, 0) << Read(dir_ + "err");
}

// One row of whole numbers and one with decimals, so that the output's decimals can be seen not to
// depend on the input's.
const char* const kSurvey = "ID,E,N,Note\nA1,250000,2650000,fence\nA2,300000.5,2700000.25,wall\n";

// With --decimals 0 the point goes too and the value is rounded, not cut: 2650205.807 becomes
// 2650206. The names become part of the test names, so they have to be unique and hold no blanks
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Excel, TableOutput,
    ::testing::Values(
        OutputCase{"DecimalsOnTm2", "twd97 grs67 --columns E,N --decimals 3 FILE", kSurvey,
                   "ID,E,N,Note\nA1,249171.097,2650205.807,fence\n"
                   "A2,299171.771,2700206.244,wall\n"},
        // Trailing zeros stay: every value has its N decimals.
        OutputCase{"DecimalsOnDegreesAppended",
                   "twd97 wgs84 --columns E,N --decimals 8 --append FILE", kSurvey,
                   "ID,E,N,Note,WGS84_Lon,WGS84_Lat\n"
                   "A1,250000,2650000,fence,120.99999991,23.95464300\n"
                   "A2,300000.5,2700000.25,wall,121.49299820,24.40531097\n"},
        OutputCase{"NoDecimals", "twd97 grs67 --columns E,N --decimals 0 FILE", kSurvey,
                   "ID,E,N,Note\nA1,249171,2650206,fence\nA2,299172,2700206,wall\n"},
        OutputCase{"ByteOrderMark", "twd97 grs67 --columns E,N --output-encoding utf-8-bom FILE",
                   kSurvey,
                   kBom + "ID,E,N,Note\nA1,249171.097,2650205.807,fence\n"
                          "A2,299171.771,2700206.244,wall\n"},
        // A file with its own mark is written with that one only.
        OutputCase{"ByteOrderMarkOnce",
                   "twd97 grs67 --columns E,N --output-encoding utf-8-bom FILE",
                   "\xEF\xBB\xBF"
                   "E;N\n250000;2650000\n",
                   kBom + "E;N\n249171.097;2650205.807\n"},
        // Big5 in, UTF-8 out with the mark, the Chinese header and note recoded.
        OutputCase{"Big5ToUtf8WithMark",
                   "twd97 grs67 --columns X,Y --output-encoding UTF-8-BOM FILE",
                   "\xC2\x49\xB8\xB9,X,Y\nP1,250000,2650000\n",
                   kBom + "\xE9\xBB\x9E\xE8\x99\x9F,X,Y\nP1,249171.097,2650205.807\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A failed row under --failed: written as it was, with its coordinates emptied, or left out,
// and reported under every choice. Its quoted fields (a delimiter inside one) stay as they were.
struct FailedCase {
    const char* Name;
    const char* Args;  // FILE: the input
    const char* Input;
    const char* Out;
    // The whole error output, with FILE standing for the input's path.
    const char* Err;
};
void PrintTo(const FailedCase& c, std::ostream* os) { *os << c.Name; }

class FailedRowsOutput : public TableOutputTest,
                         public ::testing::WithParamInterface<FailedCase> {};

TEST_P(FailedRowsOutput, WritesTheFailedRowAsAsked) {
    const FailedCase& c = GetParam();
    const std::string file = Write("in.csv", c.Input);
    std::string args = c.Args;
    args.replace(args.find("FILE"), 4, "'" + file + "'");
    int status = -1;
    EXPECT_EQ(Run(args, &status), c.Out);
    // One failed row makes the status 1 whatever --failed says, even when drop leaves no trace of
    // the row in the output.
    EXPECT_EQ(status, 1);
    std::string err = Read(dir_ + "err");
    // The temporary path differs between runs, so it is put back to FILE before comparing. The
    // loop ends because the replacement does not contain the path.
    for (size_t at; (at = err.find(file)) != std::string::npos;)
        err.replace(at, file.size(), "FILE");
    EXPECT_EQ(err, c.Err);
}

// B2 is the third line, counting the header. Its 25x000 starts like a number, so reading only the
// leading digits would miss the failure, and its note holds a comma that must not split the field.
const char* const kWithFailed =
    "ID,E,N,Note\nA1,250000,2650000,fence\nB2,\"25x000\",\"2650000\",\"wall, old\"\n"
    "A3,300000.5,2700000.25,gate\n";
// Shared by the cases on kWithFailed, since neither --failed nor --append may change the report.
const char* const kFailedReport = "FILE:3: '25x000' is not a valid floating point value\n";

// Blank empties both coordinates although only the easting is bad, and keeps the quotes around
// them. With --append a failed row that stays gains two empty fields, the closing ",,", so it has
// as many fields as the header. In DropUnclosedQuote the coordinates are good, yet the open quote
// alone fails the row.
INSTANTIATE_TEST_SUITE_P(
    FailedRows, FailedRowsOutput,
    ::testing::Values(
        FailedCase{"KeepByDefault", "twd97 grs67 --columns E,N FILE", kWithFailed,
                   "ID,E,N,Note\nA1,249171.097,2650205.807,fence\n"
                   "B2,\"25x000\",\"2650000\",\"wall, old\"\nA3,299171.771,2700206.244,gate\n",
                   kFailedReport},
        FailedCase{"Keep", "twd97 grs67 --columns E,N --failed keep FILE", kWithFailed,
                   "ID,E,N,Note\nA1,249171.097,2650205.807,fence\n"
                   "B2,\"25x000\",\"2650000\",\"wall, old\"\nA3,299171.771,2700206.244,gate\n",
                   kFailedReport},
        FailedCase{"Blank", "twd97 grs67 --columns E,N --failed blank FILE", kWithFailed,
                   "ID,E,N,Note\nA1,249171.097,2650205.807,fence\n"
                   "B2,\"\",\"\",\"wall, old\"\nA3,299171.771,2700206.244,gate\n",
                   kFailedReport},
        FailedCase{"Drop", "twd97 grs67 --columns E,N --failed drop FILE", kWithFailed,
                   "ID,E,N,Note\nA1,249171.097,2650205.807,fence\n"
                   "A3,299171.771,2700206.244,gate\n",
                   kFailedReport},
        FailedCase{"KeepAppended", "twd97 grs67 --columns E,N --append --failed keep FILE",
                   kWithFailed,
                   "ID,E,N,Note,TWD67_E,TWD67_N\nA1,250000,2650000,fence,249171.097,2650205.807\n"
                   "B2,\"25x000\",\"2650000\",\"wall, old\",,\n"
                   "A3,300000.5,2700000.25,gate,299171.771,2700206.244\n",
                   kFailedReport},
        // The row's own coordinates are the input's, and its new fields are empty already.
        FailedCase{"BlankAppended", "twd97 grs67 --columns E,N --append --failed blank FILE",
                   kWithFailed,
                   "ID,E,N,Note,TWD67_E,TWD67_N\nA1,250000,2650000,fence,249171.097,2650205.807\n"
                   "B2,\"25x000\",\"2650000\",\"wall, old\",,\n"
                   "A3,300000.5,2700000.25,gate,299171.771,2700206.244\n",
                   kFailedReport},
        FailedCase{"DropAppended", "twd97 grs67 --columns E,N --append --failed drop FILE",
                   kWithFailed,
                   "ID,E,N,Note,TWD67_E,TWD67_N\nA1,250000,2650000,fence,249171.097,2650205.807\n"
                   "A3,300000.5,2700000.25,gate,299171.771,2700206.244\n",
                   kFailedReport},
        // Unquoted fields in the other order; between runs of blanks an emptied field stays one.
        FailedCase{"BlankUnquotedSwapped", "twd97 grs67 --columns N,E --failed blank FILE",
                   "N;E;ID\n2650000;25x000;B2\n", "N;E;ID\n;;B2\n",
                   "FILE:2: '25x000' is not a valid floating point value\n"},
        FailedCase{"BlankBetweenBlanks", "twd97 grs67 --columns 2,3 --failed blank FILE",
                   "B2  25x000 2650000  wall\nA1 250000 2650000 fence\n",
                   "B2  \"\" \"\"  wall\nA1 249171.097 2650205.807 fence\n",
                   "FILE:1: '25x000' is not a valid floating point value\n"},
        // A last row without its line end, and a quoted field never closed.
        FailedCase{"DropLastRow", "twd97 grs67 --columns E,N --failed drop FILE",
                   "E,N\n250000,2650000\n25x000,2650000", "E,N\n249171.097,2650205.807\n",
                   "FILE:3: '25x000' is not a valid floating point value\n"},
        FailedCase{"DropUnclosedQuote", "twd97 grs67 --columns E,N --failed drop FILE",
                   "E,N,Note\n250000,2650000,a\n250000,2650000,\"open\n",
                   "E,N,Note\n"
                   "249171.097,2650205.807,a\n",
                   "FILE:3: a quoted field is not closed before the end of the file\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Fixed decimals round the very value plain mode writes with 17 digits, over many points.
TEST_F(TableOutputTest, DecimalsRoundPlainModesValues) {
    // Both files get the same coordinate text, so any difference in the results comes from the
    // output side.
    std::string table = "P,E,N\n", plain;
    // The steps are multiples of 1/8 and 1/16, which the six decimals of to_string write exactly.
    // Eastings run from 160000 to 358427.875 and northings from 2420000 to 2792341.4375.
    for (int i = 0; i < 200; ++i) {
        const std::string e = std::to_string(160000 + i * 997.125),
                          n = std::to_string(2420000 + i * 1871.0625);
        table += "P" + std::to_string(i) + "," + e + "," + n + "\n";
        plain += e + " " + n + "\n";
    }
    const std::string tableFile = Write("t.csv", table), plainFile = Write("p.txt", plain);
    // One target gives metres and the other degrees, so the rounding is tried on values of very
    // different size.
    for (const char* to : {"grs67", "wgs84"}) {
        for (int decimals : {0, 4, 9}) {
            SCOPED_TRACE(std::string(to) + " " + std::to_string(decimals));
            // The stream holds its own copy of the output, so the plain run below may overwrite
            // the file it came from.
            std::istringstream rows(Run("twd97 " + std::string(to) + " --columns E,N --decimals " +
                                        std::to_string(decimals) + " '" + tableFile + "'"));
            std::istringstream exact(
                Run("twd97 " + std::string(to) + " -p 17 '" + plainFile + "'"));
            std::string row;
            std::getline(rows, row);  // the header
            // Plain mode leads: each pair it gives must have a row, taken in the same order.
            for (double a, b; exact >> a >> b;) {
                ASSERT_TRUE(std::getline(rows, row));
                // Without --append the results stand in place of E and N. In a row "P0,1.5,2.5" c1
                // is 2 and c2 is 6, and the second value runs to the row's end.
                const size_t c1 = row.find(','), c2 = row.find(',', c1 + 1);
                const std::string first = row.substr(c1 + 1, c2 - c1 - 1),
                                  second = row.substr(c2 + 1);
                for (const std::string* text : {&first, &second}) {
                    // Counts the characters after the point: "12.3400" has size 7 and the point at
                    // 2, which leaves 4. Without a point the count is 0, as --decimals 0 needs.
                    const size_t dot = text->find('.');
                    EXPECT_EQ(dot == std::string::npos ? 0 : text->size() - dot - 1,
                              size_t(decimals))
                        << *text;
                }
                // Half a unit of the last decimal, and the doubles' own spacing.
                auto bound = [&](double v) {
                    // At 9 decimals the second term is the larger one: half a unit is 5e-10, while
                    // doubles near 2.5 million lie about 4.7e-10 apart, and four such steps are
                    // allowed.
                    return 0.5 * std::pow(10.0, -decimals) + 4 * (std::nextafter(v, 1e300) - v);
                };
                EXPECT_LE(std::fabs(std::stod(first) - a), bound(a)) << row;
                EXPECT_LE(std::fabs(std::stod(second) - b), bound(b)) << row;
            }
        }
    }
}

}  // namespace
}  // namespace kestrome
