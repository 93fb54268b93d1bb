// What kestrome-convert says when it cannot run as asked: one line naming the problem and where
// help is, and one message for a table given to plain mode instead of one per line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert_program.h"
#include "temp_dir_fixture.h"

namespace kestrome {
namespace {

struct Result {
    std::string Out, Err;
    int Status = -1;
};

class ShortErrorsTest : public TempDirTest {
  protected:
    // kestrome-convert with `args` (shell words), standard input empty.
    Result Run(const std::string& args) {
        Result r;
        const std::string command = std::string("'") + ConvertProgram() + "' " + args + " >'" +
                                    dir_ + "out' 2>'" + dir_ + "err' </dev/null";
        const int status = std::system(command.c_str());
        r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.Out = Read(dir_ + "out");
        r.Err = Read(dir_ + "err");
        return r;
    }
};

struct UsageErrorCase {
    const char* Args;
    const char* Err;
};

TEST_F(ShortErrorsTest, AUsageErrorIsOneLineAndWhereHelpIs) {
    const UsageErrorCase cases[] = {
        {"wgs84",
         "kestrome-convert: FROM and TO datums are needed\n"
         "Try 'kestrome-convert --help'.\n"},
        {"twd97 grs67 --bogus",
         "kestrome-convert: unknown option '--bogus'\n"
         "Try 'kestrome-convert --help'.\n"},
        {"twd97 grs67 -p 40",
         "kestrome-convert: -p: '40' is not a whole number from 1 to 18\n"
         "Try 'kestrome-convert --help'.\n"},
        {"fit --model seven", nullptr},  // the model names follow; two lines all the same
        {"fit",
         "kestrome-convert fit: COMMON_FILE is needed\n"
         "Try 'kestrome-convert fit --help'.\n"},
        {"describe grs67",
         "kestrome-convert describe: FROM and TO datums are needed\n"
         "Try 'kestrome-convert describe --help'.\n"},
    };
    for (const UsageErrorCase& c : cases) {
        SCOPED_TRACE(c.Args);
        const Result r = Run(c.Args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        if (c.Err) {
            EXPECT_EQ(r.Err, c.Err);
        }
        size_t lines = 0;
        for (char ch : r.Err) lines += ch == '\n';
        EXPECT_EQ(lines, 2u) << r.Err;
        EXPECT_EQ(r.Err.find("usage:"), std::string::npos);
    }
}

// A file that is plainly a table: one message for the file, the lines written as ever (an empty
// line for each that fails) and exit status 1 when any failed. Other files keep their messages.
struct TableInPlainCase {
    const char* Name;
    const char* Text;
    const char* Out;
    const char* Err;  // FILE for the file's name
    int Status;
};
void PrintTo(const TableInPlainCase& c, std::ostream* os) { *os << c.Name; }

class TableInPlainMode : public ShortErrorsTest,
                         public ::testing::WithParamInterface<TableInPlainCase> {};

TEST_P(TableInPlainMode, SaysSoOncePerFile) {
    const TableInPlainCase& c = GetParam();
    const std::string file = Write("points.txt", c.Text);
    const Result r = Run("twd97 grs67 '" + file + "'");
    EXPECT_EQ(r.Out, c.Out);
    std::string err = c.Err;
    for (size_t at; (at = err.find("FILE")) != std::string::npos;) err.replace(at, 4, file);
    EXPECT_EQ(r.Err, err);
    EXPECT_EQ(r.Status, c.Status);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TableInPlainMode,
    ::testing::Values(TableInPlainCase{"HeaderLine", "E N\n250000 2650000\n250001 2650001\n",
                                       "\n249171.097 2650205.807\n249172.097 2650206.807\n",
                                       "FILE: this looks like a table; use --columns\n", 1},
                      TableInPlainCase{"ManyFields",
                                       "P1 250000 2650000 12 fence\nP2 250001 2650001 12 wall\n",
                                       "\n\n", "FILE: this looks like a table; use --columns\n", 1},
                      TableInPlainCase{"CsvWithHeader", "ID,E,N,Note\nA1,250000,2650000,fence\n",
                                       "\n\n", "FILE: this looks like a table; use --columns\n", 1},
                      // Point lines with a bad one among them: each failure named, as before.
                      TableInPlainCase{"PointLines", "250000 2650000\n250000 x\n250000 y 10\n",
                                       "249171.097 2650205.807\n\n\n",
                                       "FILE:2: 'x' is not a valid floating point value\n"
                                       "FILE:3: 'y' is not a valid floating point value\n",
                                       1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ShortErrorsTest, AMissingHeaderFieldListsTheFieldsThereAre) {
    const std::string file = Write("t.csv", "ID,E,N,Note\nA1,250000,2650000,fence\n");
    const Result r = Run("twd97 grs67 --columns E,Z '" + file + "'");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "kestrome-convert: file " + file +
                         " has no header field named 'Z'; its fields are 'ID', 'E', 'N', "
                         "'Note'\n");
}

}  // namespace
}  // namespace kestrome
