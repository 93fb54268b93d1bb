// kestrome-convert end to end: the built program run on small inputs.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adjust/fit.h"
#include "adjust/transformation.h"
#include "batch_settings_for.h"
#include "convert_program.h"
#include "geodesy/chains.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/shift_sets.h"
#include "geodesy/tm2.h"
#include "table/point_checks.h"
#include "table/zones.h"
#include "text/batch_line.h"
#include "text/number_text.h"

extern char** environ;

namespace kestrome {
namespace {

using namespace std::string_literals;

const std::string kData = std::string(KESTROME_TEST_DATA) + "/cli/";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A scratch directory per test.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "kestrome_cli_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    struct Result {
        std::string Out, Err;
        int Status = -1;
    };

    // Where the program's standard input comes from and its standard output goes.
    struct Streams {
        std::string In;
        std::string Out;
        bool Append = false;  // standard output appends to Out instead of replacing it
    };

    // Runs kestrome-convert with `args` and the given streams; Status -2 when it did not end
    // within a minute (it is killed).
    Result RunWith(const std::vector<std::string>& args, const Streams& streams) {
        const std::string err = dir_ + "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, streams.In.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, streams.Out.c_str(),
                                         O_WRONLY | O_CREAT | (streams.Append ? O_APPEND : O_TRUNC),
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> all{ConvertProgram()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        Result r;
        if (posix_spawn(&pid, ConvertProgram(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            pid_t done = 0;
            for (int waited = 0; (done = waitpid(pid, &status, WNOHANG)) == 0 && waited < 6000;
                 ++waited)
                usleep(10000);
            if (done == pid) {
                r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                r.Status = -2;
            }
        }
        posix_spawn_file_actions_destroy(&actions);
        r.Out = ReadFile(streams.Out);
        r.Err = ReadFile(err);
        return r;
    }

    // Runs kestrome-convert with `args`, `input` as standard input.
    Result Run(const std::vector<std::string>& args, const std::string& input = "") {
        const std::string in = dir_ + "stdin";
        WriteFile(in, input);
        return RunWith(args, {in, dir_ + "stdout"});
    }

    std::string dir_;
};

struct ConvertCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    std::string Out;
    std::string Err;
    int Status;
};

// -m auto converts every point as the meridian it picks would: the zone is the conversion's own,
// not a shift of the longitude (which lost digits far west of the meridians, as at 63.7). So
// from each datum's longitude and latitude, to TM2 or not, on either side of 120 degrees east,
// in plain mode and in table mode (whose fixed decimals the chain writes, not the estimates).
struct AutoZoneForm {
    const char* Name;
    std::vector<std::string> Args;
    bool Table;
};

const AutoZoneForm kAutoZoneForms[] = {
    {"Wgs84ToTwd97", {"wgs84", "twd97"}, false},
    {"Wgs84ToTwd67", {"wgs84", "grs67"}, false},
    {"Twd67ToTwd97", {"twd67", "twd97", "-i", "lonlat"}, false},
    {"Twd97ToTwd67", {"twd97", "twd67", "-i", "lonlat"}, false},
    {"Twd67ToWgs84", {"twd67", "wgs84", "-i", "lonlat"}, false},
    {"Twd97ToTwd67LonLat", {"twd97", "twd67", "-i", "lonlat", "-t", "lonlat"}, false},
    {"WithinTwd97", {"twd97", "twd97", "-i", "lonlat", "-t", "tm2"}, false},
    {"WithinTwd67", {"twd67", "twd67", "-i", "lonlat", "-t", "tm2"}, false},
    {"Table", {"twd67", "twd97", "-i", "lonlat", "--columns", "1,2", "--header", "no"}, true},
    {"TableFixedDecimals",
     {"wgs84", "twd97", "--columns", "1,2", "--header", "no", "--decimals", "4"},
     true},
    {"TableWithinTwd97",
     {"twd97", "twd97", "-i", "lonlat", "-t", "tm2", "--columns", "1,2", "--header", "no"},
     true},
};

TEST_F(CliTest, AutoZoneConvertsWhatItsMeridianConverts) {
    for (const AutoZoneForm& form : kAutoZoneForms)
        for (const char* longitude :
             {"63.7", "63.9", "118.32", "119.999", "119.99999999", "119.99999999999", "120",
              "120.00000001", "120.00000000001", "121.5", "128.3"}) {
            const std::string line = std::string(longitude) + (form.Table ? "," : " ") + "24.1\n";
            const std::string meridian = std::stod(longitude) < 120 ? "119" : "121";
            std::vector<std::string> automatic = form.Args, fixed = form.Args;
            automatic.insert(automatic.end(), {"-m", "auto"});
            fixed.insert(fixed.end(), {"-m", meridian});
            const Result a = Run(automatic, line);
            const Result f = Run(fixed, line);
            EXPECT_EQ(a.Status, 0) << form.Name << " " << longitude << " " << a.Err;
            EXPECT_EQ(a.Out, f.Out) << form.Name << " " << longitude;
        }
}

class CliConvertTest : public CliTest, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(CliConvertTest, Converts) {
    const ConvertCase& c = GetParam();
    Result r = Run(c.Args, c.Input);
    EXPECT_EQ(r.Out, c.Out);
    EXPECT_EQ(r.Err, c.Err);
    EXPECT_EQ(r.Status, c.Status);
}

const std::string kTm2 = "249158.6432479 2544489.3730125\n";
const std::string kLonLat = "120.99179254697 23.001782952164\n";

const ConvertCase kConvertCases[] = {
    // The batch pages' lines and precisions for the sample points.
    {"Wgs84ToGrs67", {"wgs84", "grs67"}, "121 23\n", "249171.11 2544488.53\n", "", 0},
    {"Wgs84ToGrs67LonLat",
     {"wgs84", "grs67", "-t", "lonlat"},
     "121 23\n",
     "120.991914 23.001775\n",
     "",
     0},
    {"Wgs84ToTwd97", {"wgs84", "twd97"}, "121 23\n", "250000.01 2544283.14\n", "", 0},
    {"Grs67ToWgs84", {"grs67", "wgs84"}, kTm2, "120.999878 23.000008\n", "", 0},
    {"Twd67IsGrs67", {"twd67", "wgs84"}, kTm2, "120.999878 23.000008\n", "", 0},
    {"Grs67ToWgs84LonLatInput",
     {"grs67", "wgs84", "--input=lonlat"},
     kLonLat,
     "120.999878 23.000008\n",
     "",
     0},
    {"Grs67ToTwd97", {"grs67", "twd97"}, kTm2, "249987.543 2544283.99\n", "", 0},
    {"Grs67ToTwd97LonLat", {"GRS67", "TWD97", "-tlonlat"}, kTm2, "120.999878 23.000008\n", "", 0},
    {"Twd97ToGrs67", {"twd97", "grs67"}, kTm2, "248329.737 2544694.758\n", "", 0},
    {"Twd97ToWgs84", {"twd97", "wgs84"}, kTm2, "120.991792 23.001862\n", "", 0},
    // Precision for every number.
    {"Precision", {"wgs84", "grs67", "-p", "4"}, "121 23\n", "2.492E5 2.544E6\n", "", 0},
    // Items: commas, quotes, blanks around; a third value is the height; more are ignored.
    {"Items",
     {"wgs84", "grs67"},
     "121,23\n \"121\" , \"23\" \n121\t23\t0\n121 23 0 junk\n",
     "249171.11 2544488.53\n249171.11 2544488.53\n249171.11 2544488.53\n"
     "249171.11 2544488.53\n",
     "",
     0},
    // Blank and short lines keep every later line in its row; a short one is an error.
    {"BlankAndShortLines",
     {"wgs84", "grs67"},
     "121 23\n\n121\n   \n121,,23\n121 23\n",
     "249171.11 2544488.53\n\n\n\n\n249171.11 2544488.53\n",
     "-:3: only one value, '121': a line holds two values and optionally the height\n"
     "-:5: empty second value in '121,,23'\n",
     1},
    {"NotANumber",
     {"wgs84", "grs67"},
     "121 23\n121 23\nabc 23\n121 23\n",
     "249171.11 2544488.53\n249171.11 2544488.53\n\n249171.11 2544488.53\n",
     "-:3: 'abc' is not a valid floating point value\n",
     1},
    {"BadHeight",
     {"wgs84", "grs67"},
     "121 23 1m\n",
     "\n",
     "-:1: '1m' is not a valid floating point value\n",
     1},
    {"DecimalCommaIsNotANumber",
     {"grs67", "wgs84", "-i", "lonlat"},
     "\"121,5\" 23\n",
     "\n",
     "-:1: '121,5' is not a valid floating point value: decimal commas are not read; the "
     "decimal point is '.'\n",
     1},
    // A Z of exactly 0 on the way to GRS67 latitude: the engine's fault, reported per line.
    {"FloatingPointFault",
     {"wgs84", "grs67", "-s", "-752,-358,0"},
     "121 0\n",
     "\n",
     "-:1: Invalid floating point operation\n",
     1},
    // Line ends: CR, LF, CR LF; LF CR is two; a final line end adds no line; NUL ends the text.
    {"CrOnly",
     {"wgs84", "grs67"},
     "121 23\r\r121 23",
     "249171.11 2544488.53\n\n"
     "249171.11 2544488.53\n",
     "",
     0},
    {"CrLf",
     {"wgs84", "grs67"},
     "121 23\r\n\r\n121 23\r\n",
     "249171.11 2544488.53\n\n249171.11 2544488.53\n",
     "",
     0},
    {"LfCr",
     {"wgs84", "grs67"},
     "121 23\n\r121 23",
     "249171.11 2544488.53\n\n"
     "249171.11 2544488.53\n",
     "",
     0},
    {"Nul",
     {"wgs84", "grs67"},
     std::string("121 23\n121 23\0\n121 23\nabc\n", 26),
     "249171.11 2544488.53\n249171.11 2544488.53\n",
     "-:2: Text after a NUL byte was not read\n",
     1},
    {"Empty", {"wgs84", "grs67"}, "", "", "", 0},
    // A byte order mark from a Windows editor is not part of the first value.
    {"ByteOrderMark",
     {"wgs84", "grs67"},
     "\xEF\xBB\xBF"
     "121 23\n",
     "249171.11 2544488.53\n",
     "",
     0},
    // Coordinates beyond their bounds: an error per line, the other lines converted.
    {"RangeErrors",
     {"wgs84", "twd97"},
     "121 91\n180 23\n121 23\n",
     "\n\n250000.01 2544283.14\n",
     "-:1: Latitude 91 is out of range (-90 to 90)\n"
     "-:2: Longitude -179.999999940502 lies more than 90 degrees from the central meridian 121\n",
     1},
    {"NorthingBeyondThePole",
     {"grs67", "twd97"},
     "250000 2e7\n250000 1e308\n",
     "\n\n",
     "-:1: Northing 20000000 lies beyond the pole\n-:2: Northing 1E308 lies beyond the pole\n",
     1},
    // Parameters.
    {"DefaultParametersGiven",
     {"wgs84", "grs67", "-m", "121", "-s", "-752,-358,-179"},
     "121 23\n",
     "249171.11 2544488.53\n",
     "",
     0},
};

INSTANTIATE_TEST_SUITE_P(Lines, CliConvertTest, ::testing::ValuesIn(kConvertCases),
                         [](const auto& info) { return std::string(info.param.Name); });

const std::string kTaipei97 = "302468.112 2771426.870\n";
const std::string kTaipeiWgs84 = "121.520001 25.050094\n";

// A line with text is a point or an error that says what it holds instead: other separators,
// one value, an empty value, decimal commas. Blank lines, and a spreadsheet's empty rows, stay
// empty lines without a word. Four good lines around a bad one take the grouped way.
const ConvertCase kNotAPointCases[] = {
    {"Semicolons",
     {"twd97", "wgs84"},
     "302468.112;2771426.870\n",
     "\n",
     "-:1: values separated by ';': use --columns for a table\n",
     1},
    {"Bars",
     {"twd97", "wgs84"},
     "302468.112|2771426.870\n",
     "\n",
     "-:1: values separated by '|': separate them by blanks or commas\n",
     1},
    {"Slashes",
     {"twd97", "wgs84"},
     "302468.112/2771426.870\n",
     "\n",
     "-:1: values separated by '/': separate them by blanks or commas\n",
     1},
    {"QuotedWithSemicolon",
     {"twd97", "wgs84"},
     "\"302468.112;2771426.870\"\n",
     "\n",
     "-:1: values separated by ';': use --columns for a table\n",
     1},
    {"SemicolonTable",
     {"twd97", "wgs84"},
     "1;302468.112;2771426.870;12.5\n2;302468.112;2771426.870;12.5\n",
     "\n\n",
     "-: this looks like a table; use --columns\n",
     1},
    {"OneWord",
     {"twd97", "wgs84"},
     kTaipei97 + "END\n",
     kTaipeiWgs84 + "\n",
     "-:2: only one value, 'END': a line holds two values and optionally the height\n",
     1},
    {"EmptyFirstValue",
     {"twd97", "wgs84"},
     ",2771426.870\n",
     "\n",
     "-:1: empty first value in ',2771426.870'\n",
     1},
    {"BlankLinesAndEmptyRows",
     {"twd97", "wgs84"},
     kTaipei97 + "\n \t\n,,\n\"\",\"\"\n" + kTaipei97,
     kTaipeiWgs84 + "\n\n\n\n" + kTaipeiWgs84,
     "",
     0},
    {"AmongPoints",
     {"twd97", "wgs84"},
     kTaipei97 + kTaipei97 + "302468.112;2771426.870\n" + kTaipei97 + kTaipei97 + kTaipei97,
     kTaipeiWgs84 + kTaipeiWgs84 + "\n" + kTaipeiWgs84 + kTaipeiWgs84 + kTaipeiWgs84,
     "-:3: values separated by ';': use --columns for a table\n",
     1},
    {"DecimalCommas",
     {"twd97", "wgs84"},
     "302468,112 2771426,870\n",
     "\n",
     "-:1: decimal commas, as in '302468,112': the decimal point is '.', and a comma separates "
     "values\n",
     1},
    {"DecimalCommasWithSemicolons",
     {"twd97", "wgs84"},
     "302468,112;2771426,870\n",
     "\n",
     "-:1: decimal commas, as in '302468,112': the decimal point is '.', and a comma separates "
     "values\n",
     1},
    {"DecimalCommasAmongPoints",
     {"twd97", "wgs84"},
     kTaipei97 + kTaipei97 + kTaipei97 + "302468,112\t2771426,870\t12,5\n" + kTaipei97,
     kTaipeiWgs84 + kTaipeiWgs84 + kTaipeiWgs84 + "\n" + kTaipeiWgs84,
     "-:4: decimal commas, as in '302468,112': the decimal point is '.', and a comma separates "
     "values\n",
     1},
    // A comma between two values, and a height after them, is no decimal comma.
    {"CommaBetweenValues",
     {"twd97", "wgs84"},
     "302468.112,2771426.870\n302468,2771426 12\n",
     kTaipeiWgs84 + "121.52 25.050086\n",
     "",
     0},
};

INSTANTIATE_TEST_SUITE_P(NotAPoint, CliConvertTest, ::testing::ValuesIn(kNotAPointCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A longitude beyond the grid's reach is named as the user wrote it, not as the datum change
// turned it (300 comes out of the Cartesian stage as -59.99).
const std::string kBeyond121 =
    "-:1: Longitude 300 lies more than 90 degrees from the central meridian 121\n";
const ConvertCase kGivenLongitudeCases[] = {
    {"Plain", {"wgs84", "twd97"}, "300 23\n", "\n", kBeyond121, 1},
    {"FromGrs67", {"grs67", "twd97", "-i", "lonlat"}, "300 23\n", "\n", kBeyond121, 1},
    {"ToGrs67", {"wgs84", "grs67"}, "300 23\n", "\n", kBeyond121, 1},
    {"Zone119",
     {"wgs84", "twd97", "-m", "119"},
     "-61.5 23\n",
     "\n",
     "-:1: Longitude -61.5 lies more than 90 degrees from the central meridian 119\n",
     1},
    {"Stages", {"wgs84", "twd97", "--stages"}, "300 23\n", "\n", kBeyond121, 1},
    {"Table", {"wgs84", "twd97", "--columns", "1,2"}, "300,23\n", "300,23\n", kBeyond121, 1},
    {"TableLatitudeFirst",
     {"wgs84", "twd97", "--columns", "2,1"},
     "23,300\n",
     "23,300\n",
     kBeyond121,
     1},
};
INSTANTIATE_TEST_SUITE_P(GivenLongitude, CliConvertTest, ::testing::ValuesIn(kGivenLongitudeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ASCII text as UTF-16 with its byte order mark.
std::string Utf16(std::string_view ascii, bool bigEndian = false) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

const std::string kAt23Line = "249171.11 2544488.53\n";

// A NUL ends the text; anything but line ends after it is reported at the NUL's line. A
// UTF-16 file is read as such. A long bad token is quoted by its start.
const ConvertCase kNulAndUtf16Cases[] = {
    {"NulAtTheEnd", {"wgs84", "grs67"}, "121 23\n\0"s, kAt23Line, "", 0},
    {"NulThenLineEndsAndNuls", {"wgs84", "grs67"}, "121 23\0\r\n\0\0\n"s, kAt23Line, "", 0},
    {"NulThenALine",
     {"wgs84", "grs67"},
     "121 23\n\0"
     "121 24\n"s,
     kAt23Line,
     "-:2: Text after a NUL byte was not read\n",
     1},
    {"NulInsideABadLine",
     {"wgs84", "grs67"},
     "121 23\nabc 1\0x\n"s,
     kAt23Line + "\n",
     "-:2: 'abc' is not a valid floating point value\n-:2: Text after a NUL byte was not read\n",
     1},
    {"NulAfterManyLineEnds",
     {"wgs84", "grs67"},
     "121 23\r\n\r\r\n\0\n\nx"s,
     kAt23Line + "\n\n",
     "-:4: Text after a NUL byte was not read\n",
     1},
    {"Utf16LittleEndian",
     {"wgs84", "grs67"},
     Utf16("121 23\r\n\"121\",23\r\n"),
     kAt23Line + kAt23Line,
     "",
     0},
    {"Utf16BigEndian",
     {"wgs84", "grs67"},
     Utf16("121 23\n121 23", true),
     kAt23Line + kAt23Line,
     "",
     0},
    {"Utf16MarkOnly", {"wgs84", "grs67"}, Utf16(""), "", "", 0},
    {"Utf16WithNul",
     {"wgs84", "grs67"},
     Utf16("121 23\n"s + '\0' + "x"),
     kAt23Line,
     "-:2: Text after a NUL byte was not read\n",
     1},
    {"LongToken",
     {"wgs84", "grs67"},
     "121 23\n" + std::string(3 << 20, '1') + "x 23\n",
     kAt23Line + "\n",
     "-:2: '" + std::string(60, '1') +
         "\xE2\x80\xA6' (3145729 characters) is not a valid floating point value\n",
     1},
    {"Utf16NonAscii",
     {"wgs84", "grs67"},
     "\xFF\xFE"
     "1\0"
     "2\0"
     "1\0\xA9\x03 \0"
     "2\0"
     "3\0"s,
     "\n",
     "-:1: '121\xCE\xA9' is not a valid floating point value\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(NulAndUtf16, CliConvertTest, ::testing::ValuesIn(kNulAndUtf16Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CliTest, ParametersApplyToEveryLine) {
    const std::string input = "121 23\n119.95 26.16\n";
    Result base = Run({"wgs84", "grs67"}, input);
    Result meridian = Run({"wgs84", "grs67", "--central-meridian", "119"}, input);
    Result shift = Run({"wgs84", "grs67", "--shift=0,0,0"}, input);
    Result twd97 = Run({"wgs84", "twd97", "-s", "0,0,0"}, input);
    Result twd97Base = Run({"wgs84", "twd97"}, input);
    ASSERT_EQ(base.Status, 0);
    EXPECT_NE(meridian.Out, base.Out);
    EXPECT_NE(shift.Out, base.Out);
    EXPECT_EQ(twd97.Out, twd97Base.Out);  // the shift lies between GRS67 and WGS84 only
    // On the 119 degree meridian the Matsu point lies some 95 km east of the false easting.
    const double easting = std::strtod(meridian.Out.c_str() + meridian.Out.find('\n') + 1, nullptr);
    EXPECT_GT(easting, 340000);
    EXPECT_LT(easting, 350000);
}

// --stages: every stage of the chain, as the single-point pages show it.
struct StagesCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    std::vector<double> Expected;  // X Y Z lon lat [E N]
    std::vector<double> Tolerance;
};

class CliStagesTest : public CliTest, public ::testing::WithParamInterface<StagesCase> {};

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream s(line);
    std::vector<std::string> f;
    for (std::string w; s >> w;) f.push_back(w);
    return f;
}

TEST_P(CliStagesTest, WritesEveryStage) {
    const StagesCase& c = GetParam();
    std::vector<std::string> args = c.Args;
    args.push_back("--stages");
    Result r = Run(args, c.Input);
    ASSERT_EQ(r.Status, 0) << r.Err;
    ASSERT_EQ(r.Out.back(), '\n');
    std::vector<std::string> fields = Fields(r.Out);
    ASSERT_EQ(fields.size(), c.Expected.size()) << r.Out;
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_NEAR(std::strtod(fields[i].c_str(), nullptr), c.Expected[i], c.Tolerance[i])
            << "field " << i << " of " << r.Out;
    }
}

const std::vector<double> kTolWithGrid{1e-3, 1e-3, 1e-3, 1e-9, 1e-9, 1e-4, 1e-4};
const std::vector<double> kTolNoGrid{1e-3, 1e-3, 1e-3, 1e-9, 1e-9};

const StagesCase kStagesCases[] = {
    {"Grs67ToWgs84",
     {"grs67", "wgs84"},
     kTm2,
     {-3024639.513, 5035479.228, 2476909.643, 120.999878394, 23.000007648},
     kTolNoGrid},
    {"Grs67ToTwd97",
     {"grs67", "twd97"},
     kTm2,
     {-3025391.489, 5035121.172, 2476730.636, 120.999878480, 23.000007810, 249987.5427,
      2544283.9896},
     kTolWithGrid},
    {"Twd97ToWgs84",
     {"twd97", "wgs84"},
     kTm2,
     {-3024626.820, 5035458.120, 2476909.185, 120.991792426, 23.001862198},
     kTolNoGrid},
    {"Twd97ToGrs67",
     {"twd97", "grs67"},
     kTm2,
     {-3023874.820, 5035816.120, 2477088.185, 120.983706324, 23.003637099, 248329.7368,
      2544694.7581},
     kTolWithGrid},
    {"Wgs84ToGrs67",
     {"wgs84", "grs67"},
     "121 23\n",
     {-3025389.58948557, 5035093.81989769, 2476719.33009135, 120.991914121308, 23.0017753181922,
      249171.1059, 2544488.5270},
     {1e-8, 1e-8, 1e-8, 1e-12, 1e-12, 1e-4, 1e-4}},
    {"Wgs84ToTwd97",
     {"wgs84", "twd97"},
     "121 23\n",
     {-3025389.56593167, 5035093.76344683, 2476719.32382412, 121.000000086661, 23.0000001621043,
      250000.0089, 2544283.1427},
     {1e-8, 1e-8, 1e-8, 1e-12, 1e-12, 1e-4, 1e-4}},
};

INSTANTIATE_TEST_SUITE_P(SinglePointValues, CliStagesTest, ::testing::ValuesIn(kStagesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CliTest, StagesTextIsThatOfTheSinglePointPages) {
    // 15 significant digits of each stage's value; the GRS67-TWD97 grid values as the 64-bit
    // floats the chain delivers.
    Result r = Run({"grs67", "twd97", "--stages"}, kTm2 + "249158.6432479,2544489.3730125,250\n");
    ASSERT_EQ(r.Status, 0);
    std::string expected;
    for (Extended height : {0.0L, 250.0L}) {
        const ChainResult c =
            Grs67ToTwd97(249158.6432479L, 2544489.3730125L, height, InputFormat::Tm2);
        for (Extended v : {c.CartesianX, c.CartesianY, c.CartesianZ, c.Longitude, c.Latitude,
                           c.Easting, c.Northing}) {
            expected += FloatToStr(v) + ' ';
        }
        expected.back() = '\n';
    }
    EXPECT_EQ(r.Out, expected);
    EXPECT_EQ(r.Out.substr(0, 18), "-3025391.48948846 ");

    Result p = Run({"wgs84", "grs67", "--stages", "-p", "6"}, "121 23\n");
    EXPECT_EQ(p.Out, "-3.02539E6 5.03509E6 2.47672E6 120.992 23.0018 249171 2.54449E6\n");
}

TEST_F(CliTest, FilesAreConvertedInOrderWithTheirOwnNamesAndLineNumbers) {
    const std::string a = kData + "grs67_tm2.txt", b = kData + "grs67_tm2_bad_line2.txt";
    Result r = Run({"grs67", "wgs84", a, "-", b}, "bad 1\n249158.6432479 2544489.3730125\n");
    EXPECT_EQ(r.Out,
              "120.999878 23.000008\n120.999878 23.000008\n"        // a
              "\n120.999878 23.000008\n"                            // -
              "120.999878 23.000008\n\n\n120.999878 23.000008\n");  // b
    EXPECT_EQ(r.Err, "-:1: 'bad' is not a valid floating point value\n" + b +
                         ":2: 'x2544489' is not a valid floating point value\n");
    EXPECT_EQ(r.Status, 1);
}

TEST_F(CliTest, OutputFile) {
    const std::string out = dir_ + "result.txt";
    Result r = Run({"-o", out, "wgs84", "grs67"}, "121 23\n");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(ReadFile(out), "249171.11 2544488.53\n");
}

TEST_F(CliTest, HelpAndVersion) {
    Result help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("usage: kestrome-convert FROM TO", 0), 0u);
    // The codes, written from the one table of them, in the columns they always had.
    EXPECT_NE(
        help.Out.find(
            "FROM and TO may also be EPSG codes:\n"
            "  EPSG:3821 TWD67 lonlat       EPSG:3828 TWD67 TM2 121    EPSG:3827 TWD67 TM2 119\n"
            "  EPSG:3824 TWD97 lonlat       EPSG:3826 TWD97 TM2 121    EPSG:3825 TWD97 TM2 119\n"
            "  EPSG:4326 WGS84 lonlat\n"
            "  EPSG:32650 WGS84 UTM 50N     EPSG:32651 WGS84 UTM 51N   EPSG:4978 WGS84 xyz\n"
            "  EPSG:3822 TWD97 xyz\n"),
        std::string::npos);
    Result version = Run({"wgs84", "--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out.rfind("kestrome-convert 1.", 0), 0u) << version.Out;
    EXPECT_EQ(version.Out.back(), '\n');
}

// --help's entry of --output-encoding (up to the next option) names every encoding the option
// takes; each is taken.
TEST_F(CliTest, HelpListsEveryOutputEncoding) {
    const std::string help = Run({"--help"}).Out;
    const size_t entry = help.find("--output-encoding");
    ASSERT_NE(entry, std::string::npos);
    const std::string text = help.substr(entry, help.find("\n      --", entry) - entry);
    for (const char* encoding : {"utf-8", "utf-8-bom", "big5"}) {
        EXPECT_NE(text.find(encoding), std::string::npos) << encoding << " is not in: " << text;
        Result r = Run({"grs67", "twd97", "--columns", "1,2", "--output-encoding", encoding},
                       "250000,2650000\n");
        EXPECT_EQ(r.Status, 0) << encoding << ": " << r.Err;
    }
}

// The accuracy of the named sets is in docs/accuracy.md, installed beside the README.
TEST_F(CliTest, HelpPointsToTheAccuracyDocument) {
    const std::string help = Run({"--help"}).Out;
    EXPECT_NE(help.find("(see docs/accuracy.md)"), std::string::npos) << help;
    EXPECT_EQ(help.find("README"), std::string::npos) << help;
}

// Usage errors: one line naming the fault, then where help is; nothing converted.
struct UsageCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Message;
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, ExitsWithTwo) {
    const UsageCase& c = GetParam();
    std::vector<std::string> args;
    for (std::string a : c.Args) {
        if (a.rfind("DIR", 0) == 0) a.replace(0, 3, dir_);
        args.push_back(a);
    }
    const std::string input = kData + "grs67_tm2.txt";
    const std::string copy = dir_ + "input.txt";
    WriteFile(copy, ReadFile(input));
    for (std::string& a : args) {
        if (a == "INPUT") a = copy;
    }
    Result r = Run(args, "121 23\n");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    std::string message = c.Message;
    if (message.find("DIR") != std::string::npos) message.replace(message.find("DIR"), 3, dir_);
    for (size_t at; (at = message.find("INPUT")) != std::string::npos;)
        message.replace(at, 5, copy);
    EXPECT_EQ(r.Err.substr(0, r.Err.find('\n')), "kestrome-convert: " + message);
    EXPECT_EQ(r.Err.substr(r.Err.find('\n')), "\nTry 'kestrome-convert --help'.\n");
    EXPECT_EQ(ReadFile(copy), ReadFile(input));  // an input is never overwritten
}

const UsageCase kUsageCases[] = {
    {"NoDatums", {}, "FROM and TO datums are needed"},
    {"OneDatum", {"wgs84"}, "FROM and TO datums are needed"},
    {"UnknownDatum", {"wgs72", "grs67"}, "unknown datum 'wgs72' (wgs84, grs67, twd67 or twd97)"},
    // Within one datum only TM2 <-> longitude/latitude or a change of zone is a conversion.
    {"SameDatum",
     {"grs67", "twd67"},
     "FROM and TO are the same datum (grs67) and both are TM2 on central meridian 121: nothing to "
     "convert (-t lonlat writes longitude/latitude, --target-meridian another zone)"},
    {"SameDatumSameZone",
     {"twd97", "twd97", "-m", "119", "--target-meridian", "119"},
     "FROM and TO are the same datum (twd97) and both are TM2 on central meridian 119: nothing to "
     "convert (-t lonlat writes longitude/latitude, --target-meridian another zone)"},
    {"SameDatumLonLat",
     {"twd97", "twd97", "-i", "lonlat", "-t", "lonlat"},
     "FROM and TO are the same datum (twd97) and both are longitude/latitude: nothing to convert "
     "(-i tm2 reads TM2, -t tm2 writes it)"},
    {"Wgs84Twice",
     {"wgs84", "wgs84"},
     "FROM and TO are the same datum (wgs84), which has only longitude/latitude: nothing to "
     "convert"},
    {"TargetMeridianNotAZone",
     {"twd97", "twd97", "--target-meridian", "120"},
     "--target-meridian: '120' is not a TM2 zone (119 or 121)"},
    {"TargetMeridianOnLonLat",
     {"twd97", "twd97", "-t", "lonlat", "--target-meridian", "119"},
     "--target-meridian is for a TM2 target, and the target is longitude/latitude"},
    {"TargetMeridianOnWgs84",
     {"twd97", "wgs84", "--target-meridian", "119"},
     "--target-meridian is for a TM2 target, and the target is WGS84 longitude/latitude"},
    {"TargetMeridianAndAutoZone",
     {"wgs84", "twd97", "-m", "auto", "--target-meridian", "119"},
     "--target-meridian and -m auto both choose the target's zone; give one"},
    {"Plane4WithinDatum",
     {"twd97", "twd97", "--method", "plane4", "--target-meridian", "119"},
     "--method plane4 converts between grs67 and twd97, not within one datum"},
    {"Plane4TwoZones",
     {"grs67", "twd97", "--method", "plane4", "--target-meridian", "119"},
     "--method plane4 holds on central meridian 121 for both grids (leave out --target-meridian)"},
    {"Wgs84InputIsLonLat",
     {"wgs84", "grs67", "-i", "tm2"},
     "a WGS84 source line holds longitude and latitude, not tm2"},
    {"Wgs84HasNoGrid",
     {"grs67", "wgs84", "-t", "tm2"},
     "WGS84 has no tm2 coordinates; its target is lonlat"},
    {"BadFormat", {"grs67", "wgs84", "-i", "utx"}, "-i: 'utx' is none of tm2, lonlat, utm, xyz"},
    {"UtmOffWgs84",
     {"grs67", "wgs84", "-i", "utm"},
     "-i utm: UTM zones 50N and 51N are on WGS84, not TWD67"},
    {"BadMeridian",
     {"grs67", "wgs84", "-m", "121E"},
     "-m: '121E' is not a valid floating point value"},
    {"MeridianTooLarge",
     {"grs67", "wgs84", "-m", "1e400"},
     "-m: '1e400' is not a valid floating point value"},
    {"MeridianOutOfRange",
     {"grs67", "wgs84", "-m", "1e300"},
     "-m: Central meridian 1E300 is out of range (-180 to 180)"},
    {"ShiftOutOfRange",
     {"grs67", "wgs84", "-s", "1e308,0,0"},
     "-s: Shift dX 1E308 is out of range (-10000 to 10000)"},
    {"ShiftOfTwo", {"grs67", "wgs84", "-s", "-752,-358"}, "-s: '-752,-358' is not DX,DY,DZ"},
    {"BadShift",
     {"grs67", "wgs84", "--shift", "-752,x,-179"},
     "--shift: 'x' is not a valid floating point value"},
    {"PrecisionZero", {"grs67", "wgs84", "-p", "0"}, "-p: '0' is not a whole number from 1 to 18"},
    {"PrecisionTooLarge",
     {"grs67", "wgs84", "-p", "19"},
     "-p: '19' is not a whole number from 1 to 18"},
    {"JobsZero", {"grs67", "wgs84", "-j", "0"}, "-j: '0' is not a whole number from 1 to 1024"},
    {"MissingValue", {"grs67", "wgs84", "-j"}, "-j needs a value"},
    {"UnknownOption", {"grs67", "wgs84", "--fast"}, "unknown option '--fast'"},
    {"FlagWithValue", {"grs67", "wgs84", "--stages=yes"}, "--stages takes no value"},
    {"MissingFile",
     {"grs67", "wgs84", "-", "DIRnone.txt"},
     "Cannot open file DIRnone.txt: No such file or directory"},
    {"DirectoryAsFile", {"grs67", "wgs84", "DIR"}, "Cannot open file DIR: Is a directory"},
    {"OutputInAMissingDirectory",
     {"grs67", "wgs84", "-o", "DIRnone/out.txt"},
     "Cannot create file DIRnone/out.txt: No such file or directory"},
    {"OutputInAMissingDirectoryTableMode",
     {"grs67", "wgs84", "--columns", "1,2", "-o", "DIRnone/out.txt"},
     "Cannot create file DIRnone/out.txt: No such file or directory"},
    {"OutputIsInput",
     {"grs67", "wgs84", "INPUT", "-o", "INPUT"},
     "output file INPUT is also input file INPUT"},
    {"UnknownShiftSet",
     {"grs67", "wgs84", "-s", "garmin"},
     "-s: 'garmin' is neither DX,DY,DZ nor a named set (default, garmin-taiwan, garmin-penghu, "
     "1990)"},
    {"BadMethod",
     {"grs67", "twd97", "--method", "plane7"},
     "--method: 'plane7' is neither chain nor plane4"},
    {"Plane4ToWgs84",
     {"grs67", "wgs84", "--method", "plane4"},
     "--method plane4 converts between grs67 and twd97 only, not wgs84"},
    {"Plane4LonLat",
     {"grs67", "twd97", "--method", "plane4", "-t", "lonlat"},
     "--method plane4 works on TM2 coordinates: leave out -i lonlat and -t lonlat"},
    {"Plane4Penghu",
     {"grs67", "twd97", "--method", "plane4", "-m", "119"},
     "--method plane4 holds on central meridian 121 (give -m 121)"},
    {"Plane4Stages",
     {"twd97", "grs67", "--method", "plane4", "--stages"},
     "--method plane4 has no chain stages to write (leave out --stages)"},
    {"TransformAndShift",
     {"grs67", "twd97", "--transform", "DIRp.txt", "-s", "1990"},
     "--transform brings its own parameters; leave out --method plane4 and -s"},
    {"TransformMissing",
     {"grs67", "twd97", "--transform", "DIRnone.txt"},
     "Cannot open file DIRnone.txt: No such file or directory"},
    // EPSG names and the options they fix.
    {"UnknownEpsg",
     {"EPSG:3857", "twd97"},
     "unknown code 'EPSG:3857' (EPSG codes known: 3821, 3828, 3827, 3824, 3826, 3825, 4326, "
     "32650, 32651, 4978, 3822)"},
    {"EpsgSameSystem",
     {"EPSG:3826", "EPSG:3826"},
     "FROM and TO are the same datum (twd97) and both are TM2 on central meridian 121: nothing to "
     "convert (-t lonlat writes longitude/latitude, --target-meridian another zone)"},
    {"EpsgTargetMeridian",
     {"EPSG:3828", "EPSG:3825", "--target-meridian", "121"},
     "--target-meridian 121 contradicts EPSG:3825 (TWD97 / TM2 zone 119), whose central meridian "
     "is 119"},
    {"EpsgMeridian",
     {"EPSG:3825", "wgs84", "-m", "121"},
     "-m 121 contradicts EPSG:3825 (TWD97 / TM2 zone 119), whose central meridian is 119"},
    // The value as given, not rounded to six decimals into one that seems to agree.
    {"EpsgMeridianAsGiven",
     {"wgs84", "EPSG:3826", "-m", "121.0000000001"},
     "-m 121.0000000001 contradicts EPSG:3826 (TWD97 / TM2 zone 121), whose central meridian "
     "is 121"},
    {"EpsgMeridianWithEquals",
     {"EPSG:3826", "wgs84", "--central-meridian=120.9999999"},
     "-m 120.9999999 contradicts EPSG:3826 (TWD97 / TM2 zone 121), whose central meridian is "
     "121"},
    {"EpsgInput",
     {"EPSG:3826", "grs67", "-i", "lonlat"},
     "-i lonlat contradicts EPSG:3826 (TWD97 / TM2 zone 121), whose values are TM2"},
    {"EpsgTarget",
     {"wgs84", "EPSG:3821", "-t", "tm2"},
     "-t tm2 contradicts EPSG:3821 (TWD67), whose values are lonlat"},
    {"EpsgAutoZone",
     {"wgs84", "EPSG:3826", "-m", "auto"},
     "-m auto contradicts EPSG:3826 (TWD97 / TM2 zone 121), which fixes the central meridian"},
    // Options of table mode, angles and zones that do not fit together.
    {"AutoZoneTm2Input",
     {"twd97", "wgs84", "-m", "auto"},
     "-m auto needs longitude/latitude input (-i lonlat or WGS84); TM2 values keep the central "
     "meridian they were projected with"},
    {"AngleOnTm2",
     {"wgs84", "twd97", "--angle", "dms"},
     "--angle is for longitude/latitude output, and the output is TM2 (-t lonlat writes "
     "longitude/latitude)"},
    {"TableOptionAlone", {"wgs84", "twd97", "--append"}, "--append needs --columns (table mode)"},
    {"BadColumns",
     {"wgs84", "twd97", "--columns", "2"},
     "--columns: '2' is not two or three column numbers or names, such as 2,3 or X,Y,H"},
    // A column named twice would take one value for both coordinates.
    {"ColumnTwice",
     {"twd97", "grs67", "--columns", "2,2"},
     "--columns: '2,2' names column '2' twice; give two or three different columns"},
    {"ColumnTwiceWithZero",
     {"twd97", "grs67", "--columns", "2,3,02"},
     "--columns: '2,3,02' names column '02' twice; give two or three different columns"},
    {"HeightIsEasting",
     {"twd97", "grs67", "--columns", "E,N,e"},
     "--columns: 'E,N,e' names column 'e' twice; give two or three different columns"},
    {"BadDelimiter",
     {"wgs84", "twd97", "--columns", "2,3", "--delimiter", "|"},
     "--delimiter: '|' is not ',', ';', tab or space"},
    {"StagesInTable",
     {"wgs84", "twd97", "--columns", "2,3", "--stages"},
     "--stages is for plain mode only"},
    {"Plane4LatitudeFirst",
     {"grs67", "twd97", "--method", "plane4", "--columns", "2,3", "--lat-first"},
     "--method plane4 and --transform work on TM2 coordinates: no -m auto, --angle or "
     "--lat-first"},
    // A zone column gives each row its central meridian: nothing else may give one, and
    // longitude/latitude has none.
    {"ZoneColumnAndMeridian",
     {"twd97", "grs67", "--columns", "2,3", "--zone-column", "Zone", "-m", "119"},
     "--zone-column Zone and -m 119 both give the central meridian; leave out one"},
    {"ZoneColumnAndAutoZone",
     {"wgs84", "twd97", "--columns", "2,3", "--zone-column", "4", "-m", "auto"},
     "--zone-column 4 and -m auto both give the central meridian; leave out one"},
    {"ZoneColumnAndEpsgZone",
     {"twd67", "EPSG:3825", "--columns", "2,3", "--zone-column", "4"},
     "--zone-column 4 contradicts EPSG:3825 (TWD97 / TM2 zone 119), which fixes the central "
     "meridian"},
    {"ZoneColumnAndTargetMeridian",
     {"twd97", "twd97", "-t", "lonlat", "--columns", "2,3", "--zone-column", "4",
      "--target-meridian", "119"},
     "--zone-column 4 and --target-meridian 119 both give the central meridian; leave out one"},
    {"ZoneColumnOnLonLat",
     {"twd97", "grs67", "-i", "lonlat", "--columns", "2,3", "--zone-column", "4"},
     "--zone-column is for TM2 input; longitude/latitude values have no zone"},
    {"ZoneColumnOnWgs84",
     {"EPSG:4326", "grs67", "--columns", "2,3", "--zone-column", "4"},
     "--zone-column is for TM2 input; longitude/latitude values have no zone"},
    // Options of another mode, and -s beside a transformation of its own, are refused.
    {"ShiftWithPlane4",
     {"grs67", "twd97", "--method", "plane4", "-s", "1990", "INPUT"},
     "--method plane4 brings its own parameters; leave out -s"},
    {"OverwriteOnPointFile",
     {"twd97", "wgs84", "--overwrite", "INPUT", "-o", "DIRout.txt"},
     "--overwrite is for GIS layers, not point files"},
    {"KeepFailedOnTable",
     {"twd97", "wgs84", "--columns", "1,2", "--keep-failed", "INPUT"},
     "--keep-failed is for GIS layers, not point files"},
    {"FormatOnPointFile",
     {"twd97", "wgs84", "--format", "GPKG", "INPUT", "-o", "DIRout.txt"},
     "--format is for GIS layers, not point files"},
    {"ZoneColumnAlone",
     {"twd97", "grs67", "--zone-column", "Zone"},
     "--zone-column needs --columns (table mode)"},
    {"FailedAlone", {"twd97", "grs67", "--failed", "drop"}, "--failed needs --columns (table mode)"},
    {"FailedUnknown",
     {"twd97", "grs67", "--columns", "2,3", "--failed", "skip"},
     "--failed: 'skip' is not keep, blank or drop"},
    {"ZoneColumnEmpty",
     {"twd97", "grs67", "--columns", "2,3", "--zone-column="},
     "--zone-column needs a column number or name, such as 4 or Zone"},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, CliUsageTest, ::testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// An output that is also an input (named, standard input, through a link, or standard output
// appending to it) is refused before anything is written; the input stays as it was.
struct OutputIsInputCase {
    const char* Name;
    std::vector<std::string> Args;  // FILE: the input file; LINK, SYMLINK: links to it
    bool StdinIsFile;               // standard input reads FILE (else an empty file)
    bool StdoutAppendsToFile;       // standard output appends to FILE (else another file)
    std::string Message;            // empty: the run goes ahead
};
void PrintTo(const OutputIsInputCase& c, std::ostream* os) { *os << c.Name; }

class CliOutputIsInputTest : public CliTest,
                             public ::testing::WithParamInterface<OutputIsInputCase> {};

TEST_P(CliOutputIsInputTest, IsRefusedBeforeWriting) {
    const OutputIsInputCase& c = GetParam();
    const std::string file = dir_ + "pts.txt", link = dir_ + "link.txt",
                      symlink = dir_ + "symlink.txt", empty = dir_ + "empty.txt";
    const std::string points = "121 23\n121 24\n";
    WriteFile(file, points);
    WriteFile(empty, "");
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(::symlink(file.c_str(), symlink.c_str()), 0);
    auto expand = [&](std::string text) {
        for (auto [token, path] :
             {std::pair{"SYMLINK", symlink}, std::pair{"LINK", link}, std::pair{"FILE", file}})
            for (size_t at; (at = text.find(token)) != std::string::npos;)
                text.replace(at, std::string(token).size(), path);
        return text;
    };
    std::vector<std::string> args;
    for (const std::string& a : c.Args) args.push_back(expand(a));
    Result r =
        RunWith(args, {c.StdinIsFile ? file : empty, c.StdoutAppendsToFile ? file : dir_ + "stdout",
                       c.StdoutAppendsToFile});
    if (c.Message.empty()) {
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        return;
    }
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err.substr(0, r.Err.find('\n')), "kestrome-convert: " + expand(c.Message));
    EXPECT_EQ(ReadFile(file), points);
}

const OutputIsInputCase kOutputIsInputCases[] = {
    {"StandardInputIsTheOutputFile",
     {"wgs84", "grs67", "-o", "FILE"},
     true,
     false,
     "output file FILE is also standard input"},
    {"DashIsTheOutputFile",
     {"wgs84", "grs67", "-", "-o", "FILE"},
     true,
     false,
     "output file FILE is also standard input"},
    {"OutputFileIsANamedInput",
     {"wgs84", "grs67", "FILE", "-o", "FILE"},
     false,
     false,
     "output file FILE is also input file FILE"},
    {"OutputFileIsAHardLinkToAnInput",
     {"wgs84", "grs67", "-", "FILE", "-o", "LINK"},
     false,
     false,
     "output file LINK is also input file FILE"},
    {"OutputFileIsASymbolicLinkToAnInput",
     {"wgs84", "grs67", "-o", "SYMLINK", "LINK"},
     false,
     false,
     "output file SYMLINK is also input file LINK"},
    {"StandardOutputAppendsToAnInput",
     {"wgs84", "grs67", "FILE"},
     false,
     true,
     "standard output is also input file FILE"},
    {"StandardOutputAppendsToStandardInput",
     {"wgs84", "grs67"},
     true,
     true,
     "standard output is also standard input"},
    {"OutputElsewhere", {"wgs84", "grs67", "FILE", "-o", "FILE.out"}, true, false, ""},
    {"NullDeviceInAndOut", {"wgs84", "grs67", "/dev/null", "-o", "/dev/null"}, false, false, ""},
};

INSTANTIATE_TEST_SUITE_P(Files, CliOutputIsInputTest, ::testing::ValuesIn(kOutputIsInputCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The other inputs a run reads, fit's common points and the --transform file, are never
// replaced by its output either.
TEST_F(CliTest, NoOutputReplacesAnInputOfAnyKind) {
    const std::string common = dir_ + "common.txt", link = dir_ + "link.txt",
                      params = dir_ + "params.txt", points = dir_ + "pts.txt";
    WriteFile(common,
              "A 250000 2600000 250800 2599750\nB 251000 2600000 251800 2599750.1\n"
              "C 250000 2601000 250800.1 2600750\nD 251000 2601000 251800 2600750\n");
    ASSERT_EQ(::link(common.c_str(), link.c_str()), 0);
    ASSERT_EQ(Run({"fit", common, "-o", params}).Status, 0);
    WriteFile(points, "250000 2600000\n");
    const std::string files[] = {common, params, points};
    std::vector<std::string> before;
    for (const std::string& f : files) before.push_back(ReadFile(f));
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        bool StdoutAppendsToParams;
        std::string Message;
    };
    const Case cases[] = {
        {"FitOutputIsItsCommonPoints",
         {"fit", common, "-o", common},
         false,
         "kestrome-convert fit: output file " + common + " is also input file " + common},
        {"FitOutputIsALinkToThem",
         {"fit", common, "--output", link},
         false,
         "kestrome-convert fit: output file " + link + " is also input file " + common},
        {"OutputIsTheTransformFile",
         {"grs67", "twd97", "--transform", params, points, "-o", params},
         false,
         "kestrome-convert: output file " + params + " is also the --transform file " + params},
        {"StandardOutputAppendsToTheTransformFile",
         {"grs67", "twd97", "--transform", params, points},
         true,
         "kestrome-convert: standard output is also the --transform file " + params},
    };
    for (const Case& c : cases) {
        const Result r = RunWith(c.Args, {points, c.StdoutAppendsToParams ? params : dir_ + "out",
                                          c.StdoutAppendsToParams});
        EXPECT_EQ(r.Status, 2) << c.Name;
        EXPECT_EQ(r.Err.substr(0, r.Err.find('\n')), c.Message) << c.Name;
        for (size_t i = 0; i < std::size(files); ++i)
            EXPECT_EQ(ReadFile(files[i]), before[i]) << c.Name << ": " << files[i];
    }
}

// The temporaries of an output written under another name beside it.
std::vector<std::string> TemporariesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name).find(".kestrome-") != std::string::npos)
                names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A write that fails (here at a file size limit, as on a full disk) ends the run with the write
// error, leaves the old output whole, or no output where there was none, and no temporary.
TEST_F(CliTest, AFailedWriteLeavesTheOldOutputWhole) {
    std::string points;
    for (int i = 0; i < 20000; ++i) points += "250000 2650000\n";
    const std::string pts = dir_ + "pts.txt", common = dir_ + "common.txt";
    WriteFile(pts, points);
    WriteFile(common,
              "A 250000 2600000 250800 2599750\nB 251000 2600000 251800 2599750.1\n"
              "C 250000 2601000 250800.1 2600750\nD 251000 2601000 251800 2600750\n");
    const std::string out = dir_ + "out.txt";
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        rlim_t Limit;     // bytes a file may hold
        const char* Old;  // nullptr: there is no output before the run
        std::string Err;
    };
    const std::string tooLarge =
        "kestrome-convert: Cannot write file " + out + ": File too large\n";
    const Case cases[] = {
        {"OneJob", {"grs67", "twd97", "-j", "1", pts, "-o", out}, 65536, "old\n", tooLarge},
        {"TwoJobs", {"grs67", "twd97", "-j", "2", pts, "-o", out}, 65536, "old\n", tooLarge},
        {"NewFile", {"grs67", "twd97", pts, "-o", out}, 65536, nullptr, tooLarge},
        {"Table", {"grs67", "twd97", "--columns", "1,2", pts, "-o", out}, 65536, "old\n", tooLarge},
        {"Fit",
         {"fit", common, "-o", out},
         150,
         "old\n",
         "kestrome-convert fit: Cannot create file " + out + ": File too large\n"},
        {"FitNewFile",
         {"fit", common, "-o", out},
         150,
         nullptr,
         "kestrome-convert fit: Cannot create file " + out + ": File too large\n"},
    };
    for (const Case& c : cases) {
        ::unlink(out.c_str());
        if (c.Old) WriteFile(out, c.Old);
        struct rlimit saved, limited;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        limited = saved;
        limited.rlim_cur = c.Limit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const Result r = RunWith(c.Args, {pts, dir_ + "stdout"});
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_EQ(r.Status, 2) << c.Name;
        EXPECT_EQ(r.Err, c.Err) << c.Name;
        if (c.Old)
            EXPECT_TRUE(ReadFile(out) == c.Old) << c.Name;  // not printed: it may be long
        else
            EXPECT_NE(::access(out.c_str(), F_OK), 0) << c.Name;
        EXPECT_EQ(TemporariesIn(dir_), std::vector<std::string>{}) << c.Name;
    }
}

// A run stopped while it writes (its input a FIFO the test holds open) leaves the old output
// whole. SIGTERM takes the temporary with it; what SIGKILL leaves, the next run writing the same
// output removes. The output keeps its mode through all of it.
TEST_F(CliTest, AStoppedRunLeavesTheOldOutputWhole) {
    struct Case {
        const char* Name;
        int Signal;
        std::vector<std::string> Mode;
    };
    const Case cases[] = {
        {"KilledPlain", SIGKILL, {}},
        {"KilledTable", SIGKILL, {"--columns", "1,2"}},
        {"TerminatedPlain", SIGTERM, {}},
        {"TerminatedTable", SIGTERM, {"--columns", "1,2"}},
    };
    const std::string out = dir_ + "out.txt", fifo = dir_ + "in.fifo", one = dir_ + "one.txt";
    WriteFile(one, "250000 2650000\n");
    std::string block;
    while (block.size() < 100000) block += "250000 2650000\n";
    for (const Case& c : cases) {
        WriteFile(out, "old\n");
        ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
        ::unlink(fifo.c_str());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::vector<std::string> args{
            ConvertProgram(), "grs67", "twd97", "-j", "1", fifo, "-o", out};
        args.insert(args.end(), c.Mode.begin(), c.Mode.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, ConvertProgram(), nullptr, nullptr, argv.data(), environ), 0);
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::write(writer, block.data(), block.size()), static_cast<ssize_t>(block.size()));
        // Stopped once it has written: a temporary with text in it, or the output changed.
        for (int waited = 0; waited < 1000; ++waited) {
            std::vector<std::string> temporaries = TemporariesIn(dir_);
            if (ReadFile(out) != "old\n" ||
                (!temporaries.empty() && !ReadFile(dir_ + temporaries[0]).empty()))
                break;
            usleep(10000);
        }
        ::kill(pid, c.Signal);
        int status;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ::close(writer);
        EXPECT_EQ(ReadFile(out), "old\n") << c.Name;
        if (c.Signal == SIGTERM) {
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 128 + SIGTERM) << c.Name;
            EXPECT_EQ(TemporariesIn(dir_), std::vector<std::string>{}) << c.Name;
        }
        std::vector<std::string> again{"grs67", "twd97", one, "-o", out};
        again.insert(again.end(), c.Mode.begin(), c.Mode.end());
        const Result r = Run(again);
        EXPECT_EQ(r.Status, 0) << c.Name << r.Err;
        EXPECT_EQ(ReadFile(out), "250828.896 2649794.194\n") << c.Name;
        EXPECT_EQ(ModeOf(out), 0640u) << c.Name;
        EXPECT_EQ(TemporariesIn(dir_), std::vector<std::string>{}) << c.Name;
    }
    // Temporaries are removed only when no run holds them: a layer's folder left by a killed
    // run goes, the file of a run still writing stays.
    const std::string stale = dir_ + ".out.txt.kestrome-Stale1",
                      live = dir_ + ".out.txt.kestrome-Live01";
    ASSERT_EQ(::mkdir(stale.c_str(), 0700), 0);
    WriteFile(stale + "/out.txt", "partial");
    WriteFile(live, "partial");
    const int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_EQ(Run({"grs67", "twd97", one, "-o", out}).Status, 0);
    EXPECT_EQ(TemporariesIn(dir_), std::vector<std::string>{".out.txt.kestrome-Live01"});
    ::close(held);
    // A new output is made as the umask says, not as private as its temporary was made.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_EQ(Run({"grs67", "twd97", one, "-o", dir_ + "new.txt"}).Status, 0);
    EXPECT_EQ(ModeOf(dir_ + "new.txt"), 0666u & ~mask);
}

// A FIFO whose writer finishes early: it is opened once, so its data is read and nothing hangs.
struct FifoCase {
    const char* Name;
    std::vector<std::string> Args;  // FIFO: the FIFO; FILE: a file of one point
    std::string Out;
};
void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.Name; }

class CliFifoTest : public CliTest, public ::testing::WithParamInterface<FifoCase> {};

TEST_P(CliFifoTest, IsReadOnceToTheEnd) {
    const FifoCase& c = GetParam();
    const std::string fifo = dir_ + "points.fifo", file = dir_ + "one.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(file, "121 24\n");
    // The writer waits (up to a minute) for the program to open the FIFO, writes and closes.
    std::thread writer([&] {
        for (int tries = 0; tries < 6000; ++tries) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                const std::string points = "121 23\n121 23\n";
                EXPECT_EQ(::write(fd, points.data(), points.size()),
                          static_cast<ssize_t>(points.size()));
                ::close(fd);
                return;
            }
            usleep(10000);
        }
    });
    std::vector<std::string> args{"wgs84", "grs67"};
    for (const std::string& a : c.Args) args.push_back(a == "FIFO" ? fifo : a == "FILE" ? file : a);
    Result r = RunWith(args, {file, dir_ + "stdout"});
    writer.join();
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, c.Out);
}

const std::string kAt23 = "249171.11 2544488.53\n";
const std::string kAt24 = "249171.11 2655228.97\n";
const FifoCase kFifoCases[] = {
    {"Alone", {"FIFO"}, kAt23 + kAt23},
    {"AfterAFile", {"FILE", "FIFO"}, kAt24 + kAt23 + kAt23},
    {"BeforeStandardInput", {"FIFO", "-"}, kAt23 + kAt23 + kAt24},
    // Its start is read before the output opens and converted from what was read.
    {"AsATable", {"--columns", "1,2", "FIFO", "FILE"}, kAt23 + kAt23 + kAt24},
};

INSTANTIATE_TEST_SUITE_P(Files, CliFifoTest, ::testing::ValuesIn(kFifoCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A table read ahead before the output opens: standard input from a pipe, longer than the block
// read ahead, named twice, is converted once and in order (the second finds its end).
TEST_F(CliTest, TableFromAPipeNamedTwiceIsReadOnceInOrder) {
    const std::string fifo = dir_ + "in.fifo", file = dir_ + "rows.csv";
    std::string rows;
    for (int i = 0; rows.size() < 200000; ++i)
        rows += "P" + std::to_string(i) + ",250000,2544283.14\n";
    WriteFile(file, rows);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        for (size_t done = 0; fd >= 0 && done < rows.size();) {
            const ssize_t n = ::write(fd, rows.data() + done, rows.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    const std::vector<std::string> args{"twd97", "wgs84", "--columns", "2,3"};
    std::vector<std::string> twice = args;
    twice.insert(twice.end(), {"-", "-"});
    const Result r = RunWith(twice, {fifo, dir_ + "stdout"});
    writer.join();
    std::vector<std::string> once = args;
    once.push_back(file);
    const Result want = Run(once);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(r.Out == want.Out);  // not printed: it is long
}

// Table mode on small files that each show a rule: every byte of the output and of the
// messages. FILE stands for the input's path.
struct TableCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Input;     // in tests/data/table
    const char* Expected;  // in tests/data/table
    std::string Err;
    int Status;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.Name; }

class CliTableTest : public CliTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(CliTableTest, WritesTheFileBack) {
    const TableCase& c = GetParam();
    const std::string input = std::string(KESTROME_TEST_DATA) + "/table/" + c.Input;
    std::vector<std::string> args = c.Args;
    args.push_back(input);
    Result r = Run(args);
    std::string err = c.Err;
    for (size_t at; (at = err.find("FILE")) != std::string::npos;) err.replace(at, 4, input);
    EXPECT_EQ(r.Out, ReadFile(std::string(KESTROME_TEST_DATA) + "/table/" + c.Expected));
    EXPECT_EQ(r.Err, err);
    EXPECT_EQ(r.Status, c.Status);
}

const std::string kZoneColumnErrors =
    "FILE:6: zone '120' is neither 119 nor 121\n"
    "FILE:7: no value in column 4\n"
    "FILE:8: the row has 3 fields; column 4 is missing\n";

const TableCase kTableCases[] = {
    // Big5 with a Chinese header named in UTF-8 on the command line; written back in Big5
    // with CR LF, the quoted note, the blank line and the empty fields kept.
    {"Big5Header", {"twd97", "grs67", "--columns", "X,Y,H"}, "big5_header.csv",
     "big5_header.grs67.out", "", 0},
    {"Big5AppendAsUtf8",
     {"twd97", "grs67", "--columns", "x,y,h", "--append", "--output-encoding", "utf-8"},
     "big5_header.csv", "big5_header.append_utf8.out", "", 0},
    // Tabs, point numbers and notes; a padded field keeps its blanks; EPSG names.
    {"TabIdsNotes", {"EPSG:3826", "EPSG:3828", "--columns", "2,3,4"}, "ids_notes.tsv",
     "ids_notes.3828.out", "", 0},
    // Quoted fields holding commas, a line end and doubled quotes; a quoted value stays quoted.
    {"QuotedFields", {"twd97", "wgs84", "--columns", "E,N"}, "quoted.csv", "quoted.wgs84.out",
     "", 0},
    {"QuotedAppend", {"twd97", "wgs84", "--columns", "E,N", "--append"}, "quoted.csv",
     "quoted.append.out", "", 0},
    // Degrees-minutes-seconds in, latitude first, semicolons; and DMS out (quoted for the ").
    {"DmsIn", {"EPSG:4326", "EPSG:3826", "--lat-first", "--columns", "Lat,Lon"}, "gps_dms.csv",
     "gps_dms.3826.out", "", 0},
    {"DmsOut",
     {"EPSG:4326", "twd97", "-t", "lonlat", "--angle", "dms", "--lat-first", "--columns", "2,3"},
     "gps_dms.csv", "gps_dms.dms.out", "", 0},
    // Failed rows in the middle are written as they were; the rows after them still convert.
    {"FailedRows", {"twd97", "grs67", "--columns", "2,3"}, "failed_row.csv",
     "failed_row.grs67.out",
     "FILE:3: '30x2511.4' is not a valid floating point value\n"
     "FILE:5: the row has 2 fields; column 3 is missing\n",
     1},
    // Kinmen, Matsu and Penghu on the 121 zone: one warning, exit 0, also for the points within
    // 1.5 degrees of 121; -m auto picks 119 there and says so.
    {"ZoneWarning", {"wgs84", "twd97", "--columns", "Lon,Lat"}, "islands.csv", "islands.121.out",
     "FILE: warning: 3 points lie in Penghu, Kinmen or Matsu but were converted on another zone "
     "(first on line 3); Penghu, Kinmen and Matsu use -m 119 (or -m auto for "
     "longitude/latitude input)\n",
     0},
    {"AutoZone", {"wgs84", "twd97", "--columns", "Lon,Lat", "-m", "auto", "--append"},
     "islands.csv", "islands.auto.out", "", 0},
    // UTF-16 with its byte order mark, written back as UTF-16.
    {"Utf16", {"twd97", "grs67", "--columns", "E,N"}, "utf16.txt", "utf16.grs67.out", "", 0},
    // Taiwan (121) and Penghu (119) in one file: each row on the zone its column names; a
    // zone that is neither fails its row. With --append the zone written is that of the TM2
    // results, and a longitude/latitude result has none.
    {"ZoneColumn",
     {"twd97", "grs67", "--columns", "E,N", "--zone-column", "Zone"},
     "mixed_zones.csv",
     "mixed_zones.grs67.out",
     kZoneColumnErrors,
     1},
    {"ZoneColumnAppend",
     {"twd97", "grs67", "--columns", "2,3", "--zone-column", "4", "--append"},
     "mixed_zones.csv",
     "mixed_zones.append.out",
     kZoneColumnErrors,
     1},
    {"ZoneColumnToLonLat",
     {"twd97", "EPSG:4326", "--columns", "E,N", "--zone-column", "zone", "--append"},
     "mixed_zones.csv",
     "mixed_zones.wgs84.out",
     kZoneColumnErrors,
     1},
    {"ZoneColumnMissing",
     {"twd97", "grs67", "--columns", "E,N", "--zone-column", "Zone"},
     "quoted.csv",
     "empty.out",
     "kestrome-convert: file FILE has no header field named 'Zone'; its fields are 'ID', "
     "'Note', 'E', 'N'\n",
     2},
    {"ZoneColumnIsACoordinate",
     {"twd97", "grs67", "--columns", "E,N", "--zone-column", "4"},
     "quoted.csv",
     "empty.out",
     "kestrome-convert: --zone-column: '4' is also the coordinate column 'N' of file FILE\n",
     2},
    {"MissingName", {"twd97", "grs67", "--columns", "E,North"}, "quoted.csv", "empty.out",
     "kestrome-convert: file FILE has no header field named 'North'; its fields are 'ID', "
     "'Note', 'E', 'N'\n",
     2},
    // A name and a number for the same column are found the same only in the file.
    {"NameAndNumberSameColumn", {"twd97", "grs67", "--columns", "E,3"}, "quoted.csv", "empty.out",
     "kestrome-convert: --columns: 'E' and '3' are the same column of file FILE\n", 2},
};

INSTANTIATE_TEST_SUITE_P(TableMode, CliTableTest, ::testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A first row is a header only when its coordinate fields read as names; a number with a
// typo is a data row that fails, with its line. --header decides when given.
const ConvertCase kHeaderCases[] = {
    {"FirstRowWithATypo",
     {"twd97", "grs67", "--columns", "2,3"},
     "P1,302468.11O,2771426.87O\nP2,302468.11,2771426.87\n",
     "P1,302468.11O,2771426.87O\nP2,301639.372,2771633.102\n",
     "-:1: '302468.11O' is not a valid floating point value\n",
     1},
    {"DecimalCommas",
     {"twd97", "grs67", "--columns", "2,3"},
     "P1;302468,11;2771426,87\nP2;302470,5;2771430,25\n",
     "P1;302468,11;2771426,87\nP2;302470,5;2771430,25\n",
     "-:1: '302468,11' is not a valid floating point value: decimal commas are not read; the "
     "decimal point is '.'\n"
     "-:2: '302470,5' is not a valid floating point value: decimal commas are not read; the "
     "decimal point is '.'\n",
     1},
    {"AngleWithATypo",
     {"wgs84", "twd97", "--lat-first", "--columns", "2,3"},
     "gate;N25:02:11.8x;121:30:15.24E\ngate;25:02:11.8N;121:30:15.24E\n",
     "gate;N25:02:11.8x;121:30:15.24E\ngate;2769927.46;300882.65\n",
     "-:1: 'N25:02:11.8x' is not a valid latitude\n",
     1},
    {"NamesWithDigits",
     {"twd97", "grs67", "--columns", "2,3"},
     "ID,X97,Y97\nP1,302468.11,2771426.87\n",
     "ID,X97,Y97\nP1,301639.372,2771633.102\n",
     "",
     0},
    {"ChineseNames",
     {"twd97", "grs67", "--columns", "2,3"},
     "\xE9\xBB\x9E\xE8\x99\x9F,\xE6\x9D\xB1,\xE5\x8C\x97\nP1,302468.11,2771426.87\n",
     "\xE9\xBB\x9E\xE8\x99\x9F,\xE6\x9D\xB1,\xE5\x8C\x97\nP1,301639.372,2771633.102\n",
     "",
     0},
    {"LongitudeLatitudeNames",
     {"wgs84", "twd97", "--lat-first", "--columns", "2,3"},
     "Name;N;E\ngate;25:02:11.8N;121:30:15.24E\n",
     "Name;TWD97_N;TWD97_E\ngate;2769927.46;300882.65\n",
     "",
     0},
    {"HeaderNoMakesNamesData",
     {"twd97", "grs67", "--columns", "2,3", "--header", "no"},
     "ID,E,N\nP1,302468.11,2771426.87\n",
     "ID,E,N\nP1,301639.372,2771633.102\n",
     "-:1: 'E' is not a valid floating point value\n",
     1},
    {"HeaderYesKeepsAFirstRowOfNumbers",
     {"twd97", "grs67", "--columns", "2,3", "--header", "yes"},
     "0,302468.11,2771426.87\nP1,302468.11,2771426.87\n",
     "0,302468.11,2771426.87\nP1,301639.372,2771633.102\n",
     "",
     0},
};

INSTANTIATE_TEST_SUITE_P(TableHeader, CliConvertTest, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The usual mistakes, warned about once per file with their count and first line, in plain and
// table mode alike; the exit status and the output stay what they were.
struct MistakeCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    std::string Err;
    int Status;
};

void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.Name; }

class CliMistakeTest : public CliTest, public ::testing::WithParamInterface<MistakeCase> {};

TEST_P(CliMistakeTest, IsWarnedAboutOnce) {
    const MistakeCase& c = GetParam();
    const Result r = Run(c.Args, c.Input);
    EXPECT_EQ(r.Err, c.Err);
    EXPECT_EQ(r.Status, c.Status);
    // One output line per input line, each point converted as without the warning.
    size_t lines = 0;
    for (char ch : c.Input) lines += ch == '\n';
    size_t outLines = 0;
    for (char ch : r.Out) outLines += ch == '\n';
    EXPECT_EQ(outLines, lines);
}

const std::string kSwappedWarning =
    " point has an easting above 1000000 m and a northing below it (first on line 2): easting "
    "and northing look swapped (TM2 lines give the easting first)\n";
const std::string kSwappedWarnings =
    " points have an easting above 1000000 m and a northing below it (first on line 2): easting "
    "and northing look swapped (TM2 lines give the easting first)\n";

const std::string kKinmenGroupOn121 =
    "-: warning: 1 point lies in Penghu, Kinmen or Matsu but was converted on another zone (first "
    "on line 1); Penghu, Kinmen and Matsu use -m 119 (or -m auto for longitude/latitude input)\n";

const MistakeCase kMistakeCases[] = {
    // Northing first: not the zone advice for Penghu, Kinmen and Matsu.
    {"SwappedPlain", {"grs67", "twd97"},
     "249158.6432479 2544489.3730125\n2544489.3730125 249158.6432479\n2600000 250000\n",
     "-: warning: 2" + kSwappedWarnings, 0},
    {"SwappedTable", {"twd97", "grs67", "--columns", "2,3"},
     "ID,E,N\nA,2771426.870,302468.112\nB,302468.112,2771426.870\n",
     "-: warning: 1" + kSwappedWarning, 0},
    {"SwappedPlane4", {"grs67", "twd97", "--method", "plane4"},
     "249158.6432479 2544489.3730125\n2544489.3730125 249158.6432479\n",
     "-: warning: 1" + kSwappedWarning, 0},
    // Longitude and latitude read as TM2.
    {"DegreesPlain", {"twd97", "grs67"}, "121.5 25.03\n250000 2600000\n120.9 23.5\n",
     "-: warning: 2 points read as TM2 have both values between -180 and 180 (first on line 1): "
     "they look like longitude and latitude; for those give -i lonlat\n",
     0},
    {"DegreesTable", {"EPSG:3826", "EPSG:3828", "--columns", "Lon,Lat"},
     "Name,Lon,Lat\nTaipei 101,121.5645,25.0340\n",
     "-: warning: 1 point read as TM2 has both values between -180 and 180 (first on line 2): "
     "they look like longitude and latitude; for those give -i lonlat\n",
     0},
    // Results far from Taiwan and its islands: not the zone advice either.
    {"FarAwayPlain", {"wgs84", "twd97"}, "121.5 25.03\n135.5 34.7\n139.7 35.7\n",
     "-: warning: 2 points lie more than 50 km from Taiwan, Penghu, Kinmen and Matsu (first on "
     "line 2); check FROM, TO, -i and -m\n",
     0},
    {"FarAwayLonLatTable", {"twd97", "wgs84", "-i", "lonlat", "--columns", "2,3"},
     "ID,Lon,Lat\nHong Kong,114.17,22.32\nTaipei,121.5,25.03\n",
     "-: warning: 1 point lies more than 50 km from Taiwan, Penghu, Kinmen and Matsu (first on "
     "line 2); check FROM, TO, -i and -m\n",
     0},
    // Each kind once, in a file that also has a failed line: the exit status is that line's.
    {"EveryKindAndAFailure", {"twd97", "wgs84"},
     "2544489.37 249158.64\n121.5 25.03\n250000 2600000\n1250000 2600000\n25x 2600000\n",
     "-:5: '25x' is not a valid floating point value\n"
     "-: warning: 1 point has an easting above 1000000 m and a northing below it (first on line "
     "1): easting and northing look swapped (TM2 lines give the easting first)\n"
     "-: warning: 1 point read as TM2 has both values between -180 and 180 (first on line 2): "
     "they look like longitude and latitude; for those give -i lonlat\n"
     "-: warning: 1 point lies more than 50 km from Taiwan, Penghu, Kinmen and Matsu (first on "
     "line 4); check FROM, TO, -i and -m\n",
     1},
    // A point number before easting and northing is read as E, N and a height of 2771 km:
    // the advice names the columns, in plain lines alone and grouped, and with --stages.
    {"PointNumberFirst", {"twd97", "wgs84"},
     "1 302461.112 2771421.870\n2 302468.112 2771426.870\n3,302468.112,2771426.870\n"
     "4 302468.112 2771426.870\n5 302468.112 2771426.870 12.5\n302468.112 2771426.870\n",
     "-: warning: 5 lines start with a whole number and then two values that look like TM2 "
     "easting and northing (first on line 1): read as easting, northing and height; if the "
     "first is a point number, give --columns 2,3\n",
     0},
    {"PointNumberFirstStages", {"twd97", "wgs84", "--stages"}, "17 302461.112 2771421.870\n",
     "-: warning: 1 line starts with a whole number and then two values that look like TM2 "
     "easting and northing (first on line 1): read as easting, northing and height; if the "
     "first is a point number, give --columns 2,3\n",
     0},
    // A whole number before a northing and a height is no point number: only far away.
    {"WholeNumberBeforeNorthingAndHeight", {"twd97", "wgs84"}, "1 302461.112 12.5\n",
     "-: warning: 1 point lies more than 50 km from Taiwan, Penghu, Kinmen and Matsu (first on "
     "line 1); check FROM, TO, -i and -m\n",
     0},
    // A change of zone: the zone judged is the source's, about the meridian it was given in; the
    // target's is the one asked for.
    {"ZoneChangeFromTaiwan", {"twd97", "twd97", "-m", "121", "--target-meridian", "119"},
     "250000 2544283.14\n302468.112 2771426.870\n", "", 0},
    {"ZoneChangeByEpsgCodes", {"EPSG:3826", "EPSG:3825", "--columns", "2,3"},
     "ID,E,N\nA,250000,2544283.14\n", "", 0},
    {"ZoneAndDatumChange", {"twd67", "twd97", "-m", "121", "--target-meridian", "119"},
     "249158.64 2544489.37\n", "", 0},
    {"ZoneChangeFromKinmenOn121", {"twd97", "twd97", "-m", "121", "--target-meridian", "119"},
     "-21819.492 2705276.25\n", kKinmenGroupOn121, 0},
    // The island groups decide the zone advice, however close a point lies to the meridian in
    // use: Magong lies 1.43 degrees from 121, Dongyin 1.51 from 119.
    {"MagongOn121", {"wgs84", "twd97"}, "121.5645 25.034\n119.5664 23.5654\n",
     "-: warning: 1 point lies in Penghu, Kinmen or Matsu but was converted on another zone "
     "(first on line 2); Penghu, Kinmen and Matsu use -m 119 (or -m auto for longitude/latitude "
     "input)\n",
     0},
    {"MagongTm2On121", {"twd97", "grs67"}, "302468.112 2771426.870\n104500 2607500\n",
     "-: warning: 1 point lies in Penghu, Kinmen or Matsu but was converted on another zone "
     "(first on line 2); Penghu, Kinmen and Matsu use -m 119 (or -m auto for longitude/latitude "
     "input)\n",
     0},
    {"DongyinOn119", {"wgs84", "twd97", "-m", "119"}, "120.51 26.37\n119.95 26.16\n", "", 0},
    {"TaiwanOn119", {"wgs84", "twd97", "-m", "119"}, "119.5664 23.5654\n121.5645 25.034\n",
     "-: warning: 1 point lies in Taiwan but was converted on another zone (first on line 2); "
     "Taiwan uses -m 121 (or -m auto for longitude/latitude input)\n",
     0},
    {"TaiwanTm2On119", {"twd97", "wgs84", "-m", "119"}, "403000 2650000\n430000 2650000\n",
     "-: warning: 2 points lie in Taiwan but were converted on another zone (first on line 1); "
     "Taiwan uses -m 121 (or -m auto for longitude/latitude input)\n",
     0},
    // A target zone chosen on purpose is not judged: no advice to use the zone in use.
    {"TaiwanOnTargetMeridian119", {"wgs84", "twd97", "--target-meridian", "119"},
     "121.5645 25.034\n", "", 0},
    {"TaiwanOnTargetMeridian119FromTwd67", {"twd67", "twd97", "-i", "lonlat",
      "--target-meridian", "119"}, "121.5645 25.034\n", "", 0},
    // Plain lines cannot say their zone: -m auto warns when a file has points on both.
    {"AutoZoneOnBothZones", {"wgs84", "twd97", "-m", "auto"},
     "121.5645 25.034\n119.5664 23.5654\n120.49 26.37\n",
     "-: warning: -m auto projected 2 points on zone 119 and 1 on zone 121, and plain lines "
     "cannot say which is which; give --columns 1,2 --append to add each point's zone\n",
     0},
    {"AutoZoneOnOneZone", {"wgs84", "twd97", "-m", "auto"}, "121.5645 25.034\n121 23\n", "", 0},
    {"AutoZoneToLonLat", {"wgs84", "twd97", "-m", "auto", "-t", "lonlat"},
     "121.5645 25.034\n119.5664 23.5654\n", "", 0},
    {"AutoZoneTableAppended", {"wgs84", "twd97", "-m", "auto", "--columns", "1,2", "--append"},
     "121.5645 25.034\n119.5664 23.5654\n", "", 0},
    // The islands and the ends of the main island are in the area.
    {"IslandsAreInside", {"wgs84", "twd97", "-m", "auto"},
     "119.95 26.16\n120.5 26.37\n119.45 24.99\n118.32 24.43\n119.58 23.57\n", "", 0},
    {"EndsOfTaiwanAreInside", {"wgs84", "twd97", "-t", "lonlat"},
     "121.56 21.95\n120.84 21.76\n122.08 25.63\n121.58 25.29\n", "", 0},
    // A header naming the other datum.
    {"HeaderNamesTwd97", {"twd67", "twd97", "--columns", "X97,Y97"},
     "ID,X97,Y97\nA,249158.64,2544489.37\n",
     "-:1: warning: column 'X97' names TWD97, but FROM reads the values as TWD67; if they are "
     "TWD97, give FROM twd97\n",
     0},
    {"HeaderNamesTwd67", {"EPSG:3826", "wgs84", "--columns", "2,3"},
     "ID,TWD67_E,TWD67_N\nA,249987.54,2544283.99\n",
     "-:1: warning: column 'TWD67_E' names TWD67, but FROM reads the values as TWD97; if they are "
     "TWD67, give FROM twd67\n",
     0},
    {"HeaderWithBothDatums", {"twd67", "twd97", "--columns", "X67,Y67", "--append"},
     "ID,X67,Y67,X97,Y97\nA,249158.64,2544489.37,,\n", "", 0},
    {"HeaderPlain", {"twd67", "twd97"}, "E97 N97\n249158.64 2544489.37\n",
     "-:1: 'E97' is not a valid floating point value\n"
     "-:1: warning: column 'E97' names TWD97, but FROM reads the values as TWD67; if they are "
     "TWD97, give FROM twd97\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(Mistakes, CliMistakeTest, ::testing::ValuesIn(kMistakeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Options that change nothing, or lose digits without a word, are said on standard error; the
// run goes on as without them. A decimal comma in a table's field is named.
const ConvertCase kSaidOptionCases[] = {
    {"ShiftWithoutGrs67",
     {"twd97", "wgs84", "-s", "1990"},
     kTaipei97,
     kTaipeiWgs84,
     "kestrome-convert: warning: -s is not used: the shift links grs67 with wgs84 or twd97, and "
     "neither FROM nor TO is grs67\n",
     0},
    {"ShiftWithinOneDatum",
     {"grs67", "twd67", "-t", "lonlat", "-s", "-750,-360,-180"},
     "250000 2544283.14\n",
     "121 22.999921\n",
     "kestrome-convert: warning: -s is not used: the shift links grs67 with wgs84 or twd97, and "
     "FROM and TO are the same datum\n",
     0},
    {"FewDecimalsOnDegrees",
     {"twd97", "wgs84", "--columns", "1,2", "--header", "no", "--decimals", "3"},
     "302468.112,2771426.870\n",
     "121.520,25.050\n",
     "kestrome-convert: warning: --decimals 3 rounds degrees to 0.001 degree (about 111 m); give "
     "6 or more for 0.1 m\n",
     0},
    {"NoDecimalsOnDegrees",
     {"twd97", "twd97", "-t", "lonlat", "--columns", "1,2", "--header", "no", "--decimals", "0"},
     "302468.112,2771426.870\n",
     "122,25\n",
     "kestrome-convert: warning: --decimals 0 rounds degrees to 1 degree (about 111 km); give 6 "
     "or more for 0.1 m\n",
     0},
    {"SixDecimalsOnDegrees",
     {"twd97", "wgs84", "--columns", "1,2", "--header", "no", "--decimals", "6"},
     "302468.112,2771426.870\n",
     "121.520001,25.050094\n",
     "",
     0},
    {"NoDecimalsOnTm2",
     {"wgs84", "twd97", "--columns", "1,2", "--header", "no", "--decimals", "0"},
     "121.520001,25.050094\n",
     "302468,2771427\n",
     "",
     0},
    {"DecimalCommaInTable",
     {"twd97", "wgs84", "--columns", "2,3", "--delimiter", ";"},
     "A;302468,112;2771426,870\n",
     "A;302468,112;2771426,870\n",
     "-:1: '302468,112' is not a valid floating point value: decimal commas are not read; the "
     "decimal point is '.'\n",
     1},
    {"DecimalCommaInTableHeight",
     {"twd97", "wgs84", "--columns", "2,3,4", "--delimiter", ";"},
     "A;302468.112;2771426.870;12,5\n",
     "A;302468.112;2771426.870;12,5\n",
     "-:1: '12,5' is not a valid floating point value: decimal commas are not read; the decimal "
     "point is '.'\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(SaidOptions, CliConvertTest, ::testing::ValuesIn(kSaidOptionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Table mode reads through plain mode's reader: a NUL ends the text, and anything but line
// ends after it is reported at the NUL's line, in any chunk and in UTF-16 too.
std::string ManyTableRows(int rows) {
    std::string text = "ID,E,N\n";
    for (int i = 0; i < rows; ++i) text += "P" + std::to_string(i) + ",250000,2544283.14\n";
    return text;
}
std::string ManyConvertedRows(int rows) {
    std::string text = "ID,WGS84_Lon,WGS84_Lat\n";
    for (int i = 0; i < rows; ++i) text += "P" + std::to_string(i) + ",121,23\n";
    return text;
}

const ConvertCase kTableNulCases[] = {
    {"RowsAfterANul",
     {"twd97", "wgs84", "--columns", "2,3"},
     "ID,E,N\nA,250000,2544283.14\n\0B,250000,2544283.14\n"s,
     "ID,WGS84_Lon,WGS84_Lat\nA,121,23\n",
     "-:3: Text after a NUL byte was not read\n",
     1},
    {"NulInsideARow",
     {"twd97", "wgs84", "--columns", "2,3"},
     "ID,E,N\r\nA,250000,2544283.14\r\nB,2500\0"
     "00,2544283.14\r\n"s,
     "ID,WGS84_Lon,WGS84_Lat\r\nA,121,23\r\nB,2500",
     "-:3: the row has 2 fields; column 3 is missing\n-:3: Text after a NUL byte was not read\n",
     1},
    {"OnlyLineEndsAfterANul",
     {"twd97", "wgs84", "--columns", "2,3"},
     "ID,E,N\nA,250000,2544283.14\n\0\r\n\0\n"s,
     "ID,WGS84_Lon,WGS84_Lat\nA,121,23\n",
     "",
     0},
    {"NulFirst",
     {"twd97", "wgs84", "--columns", "E,N"},
     "\0ID,E,N\nA,250000,2544283.14\n"s,
     "",
     "-:1: Text after a NUL byte was not read\n",
     1},
    {"NulInsideAQuotedField",
     {"twd97", "wgs84", "--columns", "2,3"},
     "ID,E,N,note\nA,250000,2544283.14,\"one\n\0two\"\nB,250000,2544283.14\n"s,
     "ID,WGS84_Lon,WGS84_Lat,note\nA,250000,2544283.14,\"one\n",
     "-:2: a quoted field is not closed before the end of the file\n"
     "-:3: Text after a NUL byte was not read\n",
     1},
    {"NulInALaterChunk",
     {"twd97", "wgs84", "--columns", "2,3", "-j", "2"},
     ManyTableRows(5000) + "\0P,250000,2544283.14\n"s,
     ManyConvertedRows(5000),
     "-:5002: Text after a NUL byte was not read\n",
     1},
    {"Utf16",
     {"twd97", "wgs84", "--columns", "2,3"},
     Utf16("ID,E,N\nA,250000,2544283.14\n"s + '\0' + "B,1,2\n"),
     Utf16("ID,WGS84_Lon,WGS84_Lat\nA,121,23\n"),
     "-:3: Text after a NUL byte was not read\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(TableNul, CliConvertTest, ::testing::ValuesIn(kTableNulCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Big5 is found as the file streams: after 64 KiB of ASCII, and with one broken byte. A Big5
// line in a file taken as UTF-8 is refused with the option that reads it.
const std::string kBig5Note = "\xC2\x49\xB8\xB9";  // 點號 in Big5
const std::string kUtf8Note = "\xE9\xBB\x9E\xE8\x99\x9F";

const ConvertCase kBig5Cases[] = {
    {"AfterTheFirstBlock",
     {"twd97", "wgs84", "--columns", "2,3", "-j", "2"},
     ManyTableRows(3000) + "Q,250000,2544283.14," + kBig5Note + "\r\n",
     ManyConvertedRows(3000) + "Q,121,23," + kBig5Note + "\r\n",
     "",
     0},
    {"AfterTheFirstBlockAsUtf8",
     {"twd97", "wgs84", "--columns", "2,3", "--output-encoding", "utf-8"},
     ManyTableRows(3000) + "Q,250000,2544283.14," + kBig5Note + "\r\n",
     ManyConvertedRows(3000) + "Q,121,23," + kUtf8Note + "\r\n",
     "",
     0},
    {"OneBrokenByte",
     {"twd97", "wgs84", "--columns", "2,3"},
     "ID,E,N,note\nA,250000,2544283.14,\xC2,\nB,250000,2544283.14," + kBig5Note + "\nC,250000," +
         "2544283.14," + kBig5Note + "\n",
     "ID,WGS84_Lon,WGS84_Lat,note\nA,250000,2544283.14,\xC2,\nB,121,23," + kBig5Note +
         "\nC,121,23," + kBig5Note + "\n",
     "-:2: the line holds bytes that are not valid Big5\n",
     1},
    {"Big5LineInAUtf8File",
     {"twd97", "wgs84", "--columns", "2,3"},
     "ID,E,N,note\nA,250000,2544283.14," + kUtf8Note + "\nB,250000,2544283.14," + kBig5Note +
         "\n",
     "ID,WGS84_Lon,WGS84_Lat,note\nA,121,23," + kUtf8Note + "\nB,250000,2544283.14," +
         kBig5Note + "\n",
     "-:3: the line holds bytes that are not valid UTF-8 but are valid Big5; if the file is "
     "Big5, convert it again with --encoding big5\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(TableBig5, CliConvertTest, ::testing::ValuesIn(kBig5Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Big5 output holds what code page 950 holds: no byte order mark (the input's, UTF-8 or UTF-16,
// would only damage the first field name), and a character it lacks is written as '?' with the
// row reported, the rest of the row kept.
const std::string kHangul = "\xED\x95\x9C";  // U+D55C, which Big5 does not have

const ConvertCase kBig5OutputCases[] = {
    {"NoUtf8ByteOrderMark",
     {"twd97", "grs67", "--columns", "E,N", "--output-encoding", "big5"},
     "\xEF\xBB\xBFID,E,N\nA,302468.11,2771426.87\n",
     "ID,E,N\nA,301639.372,2771633.102\n",
     "",
     0},
    {"NoUtf16ByteOrderMark",
     {"twd97", "grs67", "--columns", "E,N", "--output-encoding", "big5"},
     Utf16("ID,E,N\nA,302468.11,2771426.87\n"),
     "ID,E,N\nA,301639.372,2771633.102\n",
     "",
     0},
    {"UnheldCharacters",
     {"twd97", "grs67", "--columns", "E,N", "--output-encoding", "big5"},
     "ID,E,N,note\nA,302468.11,2771426.87," + kHangul + " " + kUtf8Note +
         "\nB,302468.11,2771426.87,\xF0\x9F\x98\x80" + kHangul + kHangul +
         "\nC,30x468.11,2771426.87," + kHangul + "\nD,302468.11,2771426.87,ok\n",
     "ID,E,N,note\nA,301639.372,2771633.102,? " + kBig5Note +
         "\nB,301639.372,2771633.102,???\nC,30x468.11,2771426.87,?\n"
         "D,301639.372,2771633.102,ok\n",
     "-:2: Big5 cannot hold '" + kHangul +
         "' (U+D55C): written as '?'; --output-encoding utf-8 keeps it\n"
         "-:3: Big5 cannot hold '\xF0\x9F\x98\x80' (U+1F600), '" +
         kHangul +
         "' (U+D55C): written as '?'; --output-encoding utf-8 keeps them\n"
         "-:4: '30x468.11' is not a valid floating point value; Big5 cannot hold '" +
         kHangul + "' (U+D55C): written as '?'; --output-encoding utf-8 keeps it\n",
     1},
    // In UTF-8 the same rows keep every character.
    {"Utf8KeepsThem",
     {"twd97", "grs67", "--columns", "E,N", "--output-encoding", "utf-8"},
     "ID,E,N,note\nA,302468.11,2771426.87," + kHangul + "\n",
     "ID,E,N,note\nA,301639.372,2771633.102," + kHangul + "\n",
     "",
     0},
};

INSTANTIATE_TEST_SUITE_P(TableBig5Output, CliConvertTest, ::testing::ValuesIn(kBig5OutputCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Header names: the name as written first, letter case ignored only where that finds one
// field; a name that finds more than one field is refused, naming them. Fields the run does
// not name may repeat.
const ConvertCase kColumnNameCases[] = {
    {"ExactNameBeforePointNumbers",
     {"twd97", "grs67", "--columns", "E,N"},
     "n,E,N\n1,302468.11,2771426.87\n",
     "n,E,N\n1,301639.372,2771633.102\n",
     "",
     0},
    {"CaseIgnoredWhereOneFieldMatches",
     {"twd97", "grs67", "--columns", "e,n"},
     "ID,E,N\n1,302468.11,2771426.87\n",
     "ID,E,N\n1,301639.372,2771633.102\n",
     "",
     0},
    {"ExactZoneName",
     {"twd97", "grs67", "--columns", "E,N", "--zone-column", "Zone"},
     "E,N,zone,Zone\n250000,2544283.14,119,121\n",
     "E,N,zone,Zone\n249171.097,2544488.524,119,121\n",
     "",
     0},
    {"NameMatchingTwoFieldsWithoutCase",
     {"twd97", "grs67", "--columns", "E,N", "--zone-column", "zone"},
     "E,N,ZONE,Zone\n250000,2544283.14,119,121\n",
     "",
     "kestrome-convert: file - has more than one field named 'zone' when letter case is "
     "ignored: 'ZONE' (column 3), 'Zone' (column 4); give the name as the header writes it, or "
     "the column's number\n",
     2},
    {"ExactDuplicates",
     {"twd97", "grs67", "--columns", "E,N"},
     "ID,E,N,ID,E,N\nA,302468.11,2771426.87,B,302468.11,2771426.87\n",
     "",
     "kestrome-convert: file - has more than one field named 'E': 'E' (column 2), 'E' (column "
     "5); give the column's number\n",
     2},
    {"DuplicatesByNumberAreTheColumnsGiven",
     {"twd97", "grs67", "--columns", "5,6"},
     "ID,E,N,ID,E,N\nA,302468.11,2771426.87,B,302468.11,2771426.87\n",
     "ID,E,N,ID,E,N\nA,302468.11,2771426.87,B,301639.372,2771633.102\n",
     "",
     0},
    {"OtherFieldsMayRepeat",
     {"twd97", "grs67", "--columns", "E,N"},
     "ID,E,N,note,note,,\nA,302468.11,2771426.87,x,y,,\n",
     "ID,E,N,note,note,,\nA,301639.372,2771633.102,x,y,,\n",
     "",
     0},
};

INSTANTIATE_TEST_SUITE_P(TableColumnNames, CliConvertTest, ::testing::ValuesIn(kColumnNameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Replaced values of the other form take the names --append gives them, in the header only:
// TM2 for longitude/latitude and the reverse, latitude first, quoted, after a byte order mark,
// in either order of the file. The same form keeps its names; a file without a header stays.
const ConvertCase kRenamedHeaderCases[] = {
    {"LonLatToTm2",
     {"wgs84", "twd97", "--columns", "lon,lat"},
     "id,lon,lat,h\nA,121,23,5\n",
     "id,TWD97_E,TWD97_N,h\nA,250000.01,2544283.14,5\n",
     "",
     0},
    {"Tm2ToLonLatInTheOtherOrder",
     {"twd97", "wgs84", "--columns", "3,2"},
     "id;N;E;note\nA;2544283.14;250000;lon\n",
     "id;WGS84_Lat;WGS84_Lon;note\nA;23;121;lon\n",
     "",
     0},
    {"LatitudeFirstQuoted",
     {"wgs84", "twd97", "--lat-first", "--columns", "Lat,Lon"},
     "\"Lat\",\" Lon \",Lat2\n23,121,x\n",
     "\"TWD97_N\",\"TWD97_E\",Lat2\n2544283.14,250000.01,x\n",
     "",
     0},
    {"AfterAByteOrderMark",
     {"wgs84", "twd97", "--columns", "1,2"},
     "\xEF\xBB\xBFlon,lat\n121,23\n",
     "\xEF\xBB\xBFTWD97_E,TWD97_N\n250000.01,2544283.14\n",
     "",
     0},
    {"SameFormKeepsItsNames",
     {"wgs84", "twd97", "-t", "lonlat", "--columns", "lon,lat"},
     "id,lon,lat\nA,121,23\n",
     "id,lon,lat\nA,121,23\n",
     "",
     0},
    {"NoHeader", {"twd97", "wgs84", "--columns", "1,2"}, "250000,2544283.14\n", "121,23\n", "", 0},
};

INSTANTIATE_TEST_SUITE_P(TableRenamedHeader, CliConvertTest,
                         ::testing::ValuesIn(kRenamedHeaderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Standard input from a pipe is read ahead for the check before any output opens, and that start
// replayed to the reader: a UTF-16 file, a NUL, Big5 found late and a record longer than many
// blocks come out as from a file, with the same messages.
struct PipeCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    std::string Err;
    int Status;
};

void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.Name; }

class CliTablePipeTest : public CliTest, public ::testing::WithParamInterface<PipeCase> {};

TEST_P(CliTablePipeTest, ReadsAsFromAFile) {
    const PipeCase& c = GetParam();
    const std::string fifo = dir_ + "in.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        for (size_t done = 0; fd >= 0 && done < c.Input.size();) {
            const ssize_t n = ::write(fd, c.Input.data() + done, c.Input.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    const Result piped = RunWith(c.Args, {fifo, dir_ + "piped"});
    writer.join();
    const Result fromFile = Run(c.Args, c.Input);
    EXPECT_EQ(piped.Err, c.Err);
    EXPECT_EQ(piped.Status, c.Status);
    EXPECT_EQ(fromFile.Err, c.Err);
    EXPECT_TRUE(piped.Out == fromFile.Out);  // not printed: it may be long
    EXPECT_FALSE(piped.Out.empty());
}

const std::string kLongField(300000, 'x');

const PipeCase kTablePipeCases[] = {
    {"Utf16BigEndian",
     {"twd97", "wgs84", "--columns", "2,3"},
     "\xFE\xFF" + Utf16(ManyTableRows(4000), true),
     "",
     0},
    {"NulInTheFirstBlock",
     {"twd97", "wgs84", "--columns", "2,3"},
     "ID,E,N\nA,250000,2544283.14\n\0\n\n"s + ManyTableRows(4000),
     "-:3: Text after a NUL byte was not read\n",
     1},
    {"NulAfterTheFirstBlock",
     {"twd97", "wgs84", "--columns", "E,N"},
     ManyTableRows(4000) + "\0\r\nQ"s,
     "-:4002: Text after a NUL byte was not read\n",
     1},
    {"Big5AfterTheFirstBlock",
     {"twd97", "wgs84", "--columns", "2,3"},
     ManyTableRows(4000) + "Q,250000,2544283.14," + kBig5Note + "\n",
     "",
     0},
    // Rows were written with UTF-8 degree marks before the Big5 came.
    {"Big5AfterDegreeMarks",
     {"twd97", "wgs84", "--columns", "2,3", "--angle", "dms"},
     ManyTableRows(4000) + "Q,250000,2544283.14," + kBig5Note + "\n",
     "-:4002: Big5 text starts here, after rows written with UTF-8 degree marks; convert the "
     "file again with --encoding big5\n",
     1},
    {"LongFieldFirst",
     {"twd97", "wgs84", "--columns", "2,3"},
     "ID,E,N,note\nA,250000,2544283.14," + kLongField + "\nB,250000,2544283.14,b\n",
     "",
     0},
    {"LongQuotedFieldOverLines",
     {"twd97", "wgs84", "--columns", "2,3"},
     ManyTableRows(10) + "A,250000,2544283.14,\"" + kLongField + "\n" + kLongField +
         "\"\nB,1x,2\n",
     "-:14: '1x' is not a valid floating point value\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(Reading, CliTablePipeTest, ::testing::ValuesIn(kTablePipeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Table mode and plain mode give the same numbers for the same points, across many chunks,
// with any number of workers; quoted notes with line ends never split a row between chunks.
// Every table is checked before any output is opened: a file that cannot be converted, wherever
// it comes among the inputs, leaves an existing output as it was and writes nothing to standard
// output. A file written by --append already has the fields --append would add; they are named.
TEST_F(CliTest, ATableThatCannotBeConvertedWritesNothing) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;  // A, B, C, D: the files below
        std::string Err;                // B, C, D stand for their paths
    };
    const std::string files[][2] = {
        {"A", "ID,E,N\nA,250000,2544283.14\n"},
        {"B", "ID,X,Y\nB,250000,2544283.14\n"},
        {"C", "ID,E,N,WGS84_Lon,WGS84_Lat\nC,250000,2544283.14,121,23\n"},
        {"D",
         "Name;Lat;Lon;TWD97_N;TWD97_E;Zone\n"
         "gate;25:02:11.8N;121\xC2\xB0"
         "30'15.24\"E;2769927.46;300882.65;121\n"},
    };
    const Case cases[] = {
        {"SecondFileLacksTheColumn",
         {"twd97", "wgs84", "--columns", "E,N", "A", "B"},
         "kestrome-convert: file B has no header field named 'E'; its fields are 'ID', 'X', 'Y'\n"},
        {"AppendToItsOwnOutput",
         {"twd97", "wgs84", "--columns", "E,N", "--append", "C"},
         "kestrome-convert: file C already has the fields WGS84_Lon, WGS84_Lat that --append "
         "adds\n"},
        {"AppendToItsOwnOutputAfterAnotherFile",
         {"twd97", "wgs84", "--columns", "E,N", "--append", "A", "C"},
         "kestrome-convert: file C already has the fields WGS84_Lon, WGS84_Lat that --append "
         "adds\n"},
        {"AppendWithZonesToItsOwnOutput",
         {"wgs84", "twd97", "--lat-first", "--columns", "Lat,Lon", "--append", "-m", "auto", "D"},
         "kestrome-convert: file D already has the fields TWD97_N, TWD97_E, Zone that --append "
         "adds\n"},
    };
    auto expand = [&](std::string text) {
        for (const auto& [token, content] : files)
            for (size_t at; (at = text.find("file " + token)) != std::string::npos;)
                text.replace(at + 5, token.size(), dir_ + token + ".csv");
        return text;
    };
    for (const auto& [token, content] : files) WriteFile(dir_ + token + ".csv", content);
    const std::string out = dir_ + "out.csv";
    for (const Case& c : cases) {
        for (const bool toFile : {true, false}) {
            std::vector<std::string> args;
            for (const std::string& a : c.Args)
                args.push_back(a.size() == 1 && std::isupper(a[0]) ? dir_ + a + ".csv" : a);
            if (toFile) {
                WriteFile(out, "old\n");
                args.insert(args.end(), {"-o", out});
            }
            const Result r = Run(args);
            EXPECT_EQ(r.Status, 2) << c.Name << toFile;
            EXPECT_EQ(r.Err, expand(c.Err)) << c.Name << toFile;
            EXPECT_EQ(r.Out, "") << c.Name << toFile;
            if (toFile) EXPECT_EQ(ReadFile(out), "old\n") << c.Name;
        }
    }
}

TEST_F(CliTest, TableRowsMatchPlainLines) {
    uint32_t seed = 777;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    std::string table = "ID,E,N,H,note\r\n", plain;
    std::vector<size_t> rowLines;  // physical line of each row
    size_t line = 2;
    const int rows = 6000;
    for (int i = 0; i < rows; ++i) {
        char e[32], n[32], h[32];
        std::snprintf(e, sizeof e, "%.3f", 150000 + (next() % 2000000) / 10.0);
        std::snprintf(n, sizeof n, "%.3f", 2420000 + (next() % 3500000) / 10.0);
        std::snprintf(h, sizeof h, "%.1f", (next() % 5000) / 10.0);
        const bool multiLine = next() % 7 == 0;
        const std::string note = multiLine ? "\"line one,\r\n\"\"two\"\"\"" : "note " + std::to_string(i);
        table += "P" + std::to_string(i) + "," + e + "," + n + "," + h + "," + note + "\r\n";
        plain += std::string(e) + " " + n + " " + h + "\n";
        rowLines.push_back(line);
        line += multiLine ? 2 : 1;
    }
    ASSERT_GT(table.size(), 3u * 65536);
    const Result plainRun = Run({"twd97", "grs67"}, plain);
    const Result one = Run({"twd97", "grs67", "--columns", "2,3,4", "-j", "1"}, table);
    const Result four = Run({"twd97", "grs67", "--columns", "E,N,H", "-j", "4"}, table);
    ASSERT_EQ(plainRun.Status, 0);
    ASSERT_EQ(one.Status, 0);
    EXPECT_EQ(four.Out, one.Out);
    // Row i of the table holds the numbers of plain line i, the rest of the row unchanged.
    std::istringstream plainLines(plainRun.Out);
    std::string expected = "ID,E,N,H,note\r\n";
    size_t from = table.find("\r\n") + 2;
    for (int i = 0; i < rows; ++i) {
        std::string numbers;
        std::getline(plainLines, numbers);
        const size_t id = table.find(',', from);
        const size_t eEnd = table.find(',', id + 1);
        const size_t nEnd = table.find(',', eEnd + 1);
        expected += table.substr(from, id + 1 - from) + numbers.substr(0, numbers.find(' ')) +
                    "," + numbers.substr(numbers.find(' ') + 1);
        const size_t rowEnd = table.find("P" + std::to_string(i + 1) + ",", nEnd);
        const size_t end = rowEnd == std::string::npos ? table.size() : rowEnd;
        expected += table.substr(nEnd, end - nEnd);
        from = end;
    }
    EXPECT_EQ(one.Out, expected);

    // A failed row deep in the file is named by its physical line.
    std::string broken = table;
    const size_t at = broken.find("P5000,") + 6;
    broken.insert(at, "x");
    const Result bad = Run({"twd97", "grs67", "--columns", "2,3,4", "-j", "3"}, broken);
    EXPECT_EQ(bad.Status, 1);
    EXPECT_EQ(bad.Err.rfind("-:" + std::to_string(rowLines[5000]) + ": 'x", 0), 0u) << bad.Err;
}

// Several files in table mode: each has its own header and encoding; a last row without a
// line end is ended when another file follows, and the line numbers start again per file.
TEST_F(CliTest, TableFilesOneAfterAnother) {
    const std::string first = dir_ + "a.csv", second = dir_ + "b.tsv";
    WriteFile(first, "ID,E,N\nA,250000,2544283.14");
    WriteFile(second, "P\t250000\t2544283.14\r\nQ\tx\t1\r\n");
    const Result r = Run({"twd97", "wgs84", "--columns", "2,3", first, second, first});
    EXPECT_EQ(r.Out,
              "ID,WGS84_Lon,WGS84_Lat\nA,121,23\nP\t121\t23\r\nQ\tx\t1\r\nID,WGS84_Lon,WGS84_Lat\nA,121,23");
    EXPECT_EQ(r.Err, second + ":2: 'x' is not a valid floating point value\n");
    EXPECT_EQ(r.Status, 1);
}

// A UTF-16 unit that is not valid (a lone surrogate, an odd last byte) fails its row, which is
// written back with its own bytes; a U+FFFD the file really holds is text like any other.
TEST_F(CliTest, TableUtf16BrokenRow) {
    auto utf16 = [](const std::string& ascii, bool bigEndian = false) {
        std::string bytes;
        for (char c : ascii) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return bytes;
    };
    const std::string notValid = "-:2: the line holds bytes that are not valid UTF-16\n";
    struct Case {
        const char* Name;
        std::string Input, Out, Err;
        std::vector<std::string> More;  // further arguments
    };
    const Case cases[] = {
        {"LoneHighSurrogate",
         "\xFF\xFE" + utf16("P,250000,2544283.14\n") + utf16("Q,1") + std::string("\x00\xD8", 2) +
             utf16(",2\nR,250000,2544283.14\n"),
         "\xFF\xFE" + utf16("P,121,23\n") + utf16("Q,1") + std::string("\x00\xD8", 2) +
             utf16(",2\nR,121,23\n"),
         notValid,
         {}},
        {"LoneLowSurrogateBigEndian",
         "\xFE\xFF" + utf16("P,250000,2544283.14\nQ,", true) + std::string("\xDC\x01", 2) +
             utf16(",2\n", true),
         "\xFE\xFF" + utf16("P,121,23\nQ,", true) + std::string("\xDC\x01", 2) +
             utf16(",2\n", true),
         notValid,
         {}},
        {"HighSurrogateAtTheEnd",
         "\xFF\xFE" + utf16("P,250000,2544283.14\nQ,1,2") + std::string("\x3D\xD8", 2),
         "\xFF\xFE" + utf16("P,121,23\nQ,1,2") + std::string("\x3D\xD8", 2), notValid, {}},
        {"OddLastByte", "\xFF\xFE" + utf16("P,250000,2544283.14\nQ,1,2") + "\x0A",
         "\xFF\xFE" + utf16("P,121,23\nQ,1,2") + "\x0A", notValid, {}},
        {"ReplacementCharacterIsText",
         "\xFF\xFE" + utf16("P,250000,2544283.14,") + "\xFD\xFF" + utf16("\n"),
         "\xFF\xFE" + utf16("P,121,23,") + "\xFD\xFF" + utf16("\n"), "", {}},
        {"AsUtf8",
         "\xFF\xFE" + utf16("P,250000,2544283.14\nQ,1") + std::string("\x00\xD8", 2) +
             utf16(",2\n"),
         "\xEF\xBB\xBFP,121,23\nQ,1\xED\xA0\x80,2\n",
         notValid,
         {"--output-encoding", "utf-8"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"twd97", "wgs84", "--columns", "2,3"};
        args.insert(args.end(), c.More.begin(), c.More.end());
        const Result r = Run(args, c.Input);
        EXPECT_EQ(r.Out, c.Out) << c.Name;
        EXPECT_EQ(r.Err, c.Err) << c.Name;
        EXPECT_EQ(r.Status, c.Err.empty() ? 0 : 1) << c.Name;
    }
}

// Angles in plain mode: a value with a degree mark or colon is read as degrees-minutes-
// seconds, and --angle, --lat-first and -m auto apply.
TEST_F(CliTest, PlainModeAngles) {
    EXPECT_EQ(Run({"wgs84", "twd97"}, "121:00:00 23\n").Out, "250000.01 2544283.14\n");
    EXPECT_EQ(Run({"wgs84", "twd97"}, "121\xC2\xB0 23:0:0.0N\n").Out, "250000.01 2544283.14\n");
    EXPECT_EQ(Run({"wgs84", "twd97", "--lat-first"}, "23 121\n").Out, "2544283.14 250000.01\n");
    EXPECT_EQ(Run({"twd97", "wgs84", "--angle", "dm"}, "250000 2544283.14\n").Out,
              "120\xC2\xB0" "59.999995'E 22\xC2\xB0" "59.999999'N\n");
    const Result kinmen = Run({"wgs84", "twd97", "-m", "auto"}, "118.32 24.43\n");
    EXPECT_EQ(kinmen.Out, Run({"wgs84", "twd97", "-m", "119"}, "118.32 24.43\n").Out);
    EXPECT_EQ(kinmen.Err, "");
    const Result wrong = Run({"wgs84", "twd97"}, "121 23\n118.32 24.43\n");
    EXPECT_EQ(wrong.Status, 0);
    EXPECT_NE(wrong.Err.find("-: warning: 1 point lies"), std::string::npos);
}

// Matsu's islands east of 120°E go on 119 with the rest of Matsu, in plain and table mode.
TEST_F(CliTest, AutoZoneKeepsMatsuTogether) {
    for (const std::string place : {"120.49 26.37", "120.0 26.22", "120.476 26.383"}) {
        const Result automatic = Run({"wgs84", "twd97", "-m", "auto"}, place + "\n");
        EXPECT_EQ(automatic.Out, Run({"wgs84", "twd97", "-m", "119"}, place + "\n").Out) << place;
        EXPECT_EQ(automatic.Err, "");
        const Result table =
            Run({"wgs84", "twd97", "-m", "auto", "--columns", "1,2", "--append"}, place + "\n");
        EXPECT_TRUE(table.Out.ends_with(" 119\n")) << table.Out;
    }
}

// A long generated file, cut into many chunks: any number of workers gives the same text,
// and every line is that of the batch pages for the same values.
TEST_F(CliTest, WorkersKeepInputOrderAndThePagesText) {
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const char* ends[] = {"\n", "\r\n", "\r"};
    std::string input, expected, expectedErr;
    const BatchSettings settings = BatchSettingsFor(&Wgs84ToTwd97Chain, InputFormat::Tm2, true);
    // Points beyond 119.5°E, those in Penghu, and those far out at sea: one warning each at the
    // end.
    FileChecks checks;
    auto noteZone = [&](const char* first, const char* second, Extended height, int line) {
        const auto target = Wgs84ToTwd97(StrToFloat(first), StrToFloat(second), height);
        const double lon = static_cast<double>(target.Longitude);
        const ZoneArea* area = ZoneAreaAt(static_cast<double>(StrToFloat(first)),
                                          static_cast<double>(StrToFloat(second)));
        checks.Note(CheckPoint(PointCheck::None, lon, static_cast<double>(target.Latitude),
                               FitOfZone(area, OutsideZone(lon, 121), 121)),
                    line);
    };
    const int lines = 12000;
    for (int i = 1; i <= lines; ++i) {
        const uint32_t kind = next() % 100;
        char first[32], second[32];
        std::snprintf(first, sizeof first, "%.*f", static_cast<int>(next() % 10),
                      119.5 + (next() % 2000000) / 1e6 * 2.5);
        std::snprintf(second, sizeof second, "%.*f", static_cast<int>(next() % 10),
                      21.8 + (next() % 2000000) / 1e6 * 3.6);
        if (kind < 2) {
            expected += "\n";  // a blank line
        } else if (kind < 3) {
            input += std::string(first) + "x " + second;
            expected += "\n";
            expectedErr += "-:" + std::to_string(i) + ": '" + first +
                           "x' is not a valid floating point value\n";
        } else if (kind < 4) {
            input += first;  // a short line
            expected += "\n";
        } else if (kind < 10) {
            input += std::string(first) + "," + second + ",150.5";
            expected += BatchResultLine(settings, first, second, '.', 150.5L) + "\n";
            noteZone(first, second, 150.5L, i);
        } else {
            input += std::string(first) + " " + second;
            expected += BatchResultLine(settings, first, second, '.') + "\n";
            noteZone(first, second, 0, i);
        }
        // An LF right after a CR would join the CR's line end: a blank line after a CR-ended
        // line ends in CR or CR LF.
        std::string end = ends[next() % 3];
        if (kind < 2 && end == "\n" && !input.empty() && input.back() == '\r') end = "\r\n";
        input += end;
    }
    // A line end split across the read blocks must still count once.
    ASSERT_GT(input.size(), 3u * 65536);
    ASSERT_GT(checks.Zones.Count + checks.OutsideArea.Count, 0u);
    expectedErr += checks.Warnings("-");

    Result one = Run({"wgs84", "twd97", "-j", "1"}, input);
    Result four = Run({"wgs84", "twd97", "--jobs", "4"}, input);
    EXPECT_EQ(one.Status, 1);
    EXPECT_EQ(one.Out, expected);
    EXPECT_EQ(one.Err, expectedErr);
    EXPECT_EQ(four.Status, 1);
    EXPECT_EQ(four.Out, one.Out);
    EXPECT_EQ(four.Err, one.Err);
}

// A full disk stops the run with the one message, whether the lines are written by the reading
// thread (one job) or by a writer thread.
TEST_F(CliTest, AFullOutputStopsWithTheWriteError) {
    std::string input;
    for (int i = 0; i < 20000; ++i) input += "250000 2650000\n";
    for (const char* jobs : {"1", "2"}) {
        const Result r = Run({"grs67", "twd97", "-j", jobs, "-o", "/dev/full"}, input);
        EXPECT_EQ(r.Status, 2) << jobs;
        EXPECT_EQ(r.Err, "kestrome-convert: Cannot write file /dev/full: No space left on device\n")
            << jobs;
    }
}

// A CR LF or a NUL at the edge of a read block, and a line longer than a block.
TEST_F(CliTest, BlockEdges) {
    const std::string line = "121 23";
    const std::string out = "249171.11 2544488.53\n";
    for (size_t at : {65534u, 65535u, 65536u, 65537u, 131071u}) {
        // Lines "121 23" padded with leading blanks so that a CR LF starts at byte `at`.
        std::string text;
        const size_t lines = 3;
        const size_t padded = at - (lines - 1) * (line.size() + 2) - line.size();
        for (size_t i = 0; i + 1 < lines; ++i) text += line + "\r\n";
        text += std::string(padded, ' ') + line;
        ASSERT_EQ(text.size(), at);
        text += "\r\n" + line + "\r\n";
        Result r = Run({"wgs84", "grs67", "-j", "2"}, text);
        EXPECT_EQ(r.Out, out + out + out + out) << "CR LF at " << at;

        std::string nul = text.substr(0, at) + '\0' + "\r\n" + line + "\r\n";
        r = Run({"wgs84", "grs67"}, nul);
        EXPECT_EQ(r.Out, out + out + out) << "NUL at " << at;
        EXPECT_EQ(r.Err, "-:3: Text after a NUL byte was not read\n") << "NUL at " << at;

        // The same as UTF-16: twice the bytes, the same lines.
        std::string wide = Utf16(text);
        r = Run({"wgs84", "grs67", "-j", "2"}, wide);
        EXPECT_EQ(r.Out, out + out + out + out) << "UTF-16, CR LF at " << at;
    }
    Result r = Run({"wgs84", "grs67"}, std::string(200000, ' ') + line + "\n" + line);
    EXPECT_EQ(r.Out, out + out);
}

// A named set gives exactly the output of its three numbers, in every chain that uses the shift.
TEST_F(CliTest, NamedShiftSetsGiveTheOutputOfTheirNumbers) {
    struct Direction {
        std::vector<std::string> Args;
        std::string Input;
    };
    const Direction directions[] = {
        {{"grs67", "twd97"}, "249158.6432479 2544489.3730125\n170000 2450000\n"},
        {{"twd97", "grs67"}, "249987.543 2544283.99\n"},
        {{"wgs84", "grs67", "--stages"}, "121 23\n119.5 23.5 30\n"},
    };
    for (const ShiftSet& set : ShiftSets()) {
        for (const Direction& d : directions) {
            std::vector<std::string> named = d.Args, numbers = d.Args;
            named.insert(named.end(), {"-s", set.Name});
            numbers.insert(numbers.end(),
                           {"--shift", std::string(set.DX) + "," + set.DY + "," + set.DZ});
            const Result a = Run(named, d.Input), b = Run(numbers, d.Input);
            EXPECT_EQ(a.Status, 0) << set.Name << a.Err;
            EXPECT_EQ(a.Out, b.Out) << set.Name;
        }
    }
    EXPECT_EQ(Run({"grs67", "twd97", "-s", "GARMIN-Taiwan"}, "250000 2600000\n").Out,
              Run({"grs67", "twd97", "-s", "-685,-470,-237"}, "250000 2600000\n").Out);
}

// The plane formula with the chain's digits; a point west of 119.9E converts with a warning.
TEST_F(CliTest, Plane4FormulaBothWaysAndItsWarning) {
    Result r = Run({"grs67", "twd97", "--method", "plane4"},
                   "249158.6432479 2544489.3730125\n\n100000 2544489\n");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "249986.895 2544281.812\n\n100825.942 2544280.466\n");
    EXPECT_EQ(r.Err,
              "-:3: warning: longitude 119.5369 is west of 119.9E, outside the main island, "
              "where the plane formula does not hold\n");
    const std::string exact = Run({"grs67", "twd97", "--method", "plane4", "-p", "18"},
                                  "249158.6432479 2544489.3730125\n")
                                  .Out;
    Result back = Run({"twd97", "grs67", "--method", "plane4", "-p", "12"}, exact);
    EXPECT_EQ(back.Status, 0);
    EXPECT_EQ(back.Out, "249158.643248 2544489.37301\n");
}

// Splits plain mode's output into its lines.
std::vector<std::string> OutputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A table "ID,E,N,note" of the points given and what table mode must write for it: each row
// with the numbers of the plain line of its point, or unchanged where that line failed.
struct PlainAsTable {
    std::string Table, Expected;
};
PlainAsTable TableOfPlainLines(const std::vector<std::string>& points,
                               const std::vector<std::string>& plainLines) {
    PlainAsTable t;
    for (size_t i = 0; i < points.size(); ++i) {
        const std::string id = "P" + std::to_string(i + 1);
        const std::string& p = points[i];
        const std::string row = id + "," + p.substr(0, p.find(' ')) + "," +
                                p.substr(p.find(' ') + 1) + ",note " + id + "\n";
        t.Table += row;
        const std::string& numbers = i < plainLines.size() ? plainLines[i] : "";
        t.Expected += numbers.empty()
                          ? row
                          : id + "," + numbers.substr(0, numbers.find(' ')) + "," +
                                numbers.substr(numbers.find(' ') + 1) + ",note " + id + "\n";
    }
    return t;
}

// --method plane4 and every model of a PARAMS file give table rows the digits of plain lines,
// both ways, with the same failures (a result beyond the TM2 bounds, a value that is not a
// number) and warnings on the same lines.
TEST_F(CliTest, TransformationsGiveTableRowsThePlainDigits) {
    struct Params {
        const char* File;
        Model Kind;
        std::vector<double> Values;
        double Meridian;
    };
    const Params params[] = {
        {"shift3.txt", Model::Shift3, {-700.5, -420.25, -200.125}, 121},
        {"helmert7.txt", Model::Helmert7, {-760.1, -330.2, -185.3, 1.2, -2.1, 1.6, 2.5}, 121},
        {"plane4.txt", Model::Plane4, {807.8, -248.6, 1.549e-5, 6.521e-6}, 121},
        {"affine6.txt", Model::Affine6, {807.8, -248.6, 1.549e-5, 6.521e-6, 6.4e-6, 1.5e-5}, 121},
        {"plane4_119.txt", Model::Plane4, {810.1, -250.3, 1.1e-5, 5e-6}, 119},
    };
    for (const Params& p : params)
        WriteFile(dir_ + p.File, WriteTransformationText(
                                     FromParameterValues(p.Kind, p.Values.data(), p.Meridian), ""));
    const std::vector<std::vector<std::string>> runs = {
        {"grs67", "twd97", "--method", "plane4"},
        {"twd97", "grs67", "--method", "plane4", "-p", "12"},
        {"grs67", "twd97", "--transform", dir_ + "shift3.txt"},
        {"grs67", "wgs84", "--transform", dir_ + "shift3.txt"},
        {"grs67", "twd97", "--transform", dir_ + "helmert7.txt"},
        {"twd97", "grs67", "--transform", dir_ + "helmert7.txt"},
        {"grs67", "twd97", "--transform", dir_ + "helmert7.txt", "-t", "lonlat"},
        {"grs67", "twd97", "--transform", dir_ + "plane4.txt"},
        {"twd97", "grs67", "--transform", dir_ + "affine6.txt"},
        {"grs67", "twd97", "--transform", dir_ + "plane4_119.txt", "-m", "119"},
    };
    const std::vector<std::string> points = {
        "249158.6432479 2544489.3730125",
        "302468.112 2771426.870",
        "100000 2544489",        // west of the main island: plane4 warns
        "1e300 2600000",         // beyond the TM2 bounds
        "250000 x",              // not a number
        "181046.47 2702814.99",  // Kinmen, on 121 outside its zone
        "308184.44 2607518.93"};
    std::string plainInput;
    for (const std::string& point : points) plainInput += point + "\n";
    for (const std::vector<std::string>& run : runs) {
        std::string name;
        for (const std::string& a : run) name += a + " ";
        const Result plain = Run(run, plainInput);
        ASSERT_EQ(plain.Status, 1) << name << plain.Err;
        const PlainAsTable t = TableOfPlainLines(points, OutputLines(plain.Out));
        std::vector<std::string> args = run;
        args.insert(args.end(), {"--columns", "2,3", "--header", "no"});
        const Result table = Run(args, t.Table);
        EXPECT_EQ(table.Out, t.Expected) << name;
        EXPECT_EQ(table.Err, plain.Err) << name;
        EXPECT_EQ(table.Status, 1) << name;
    }
}

// Each row of a table with a zone column converts as a plain line does with -m of its zone;
// on one meridian for the whole file its Penghu rows would be metres off. A plane
// transformation holds on its own zone only: the other zone's rows fail.
TEST_F(CliTest, ZoneColumnRowsConvertAsPlainLinesOfTheirZone) {
    WriteFile(dir_ + "helmert7.txt",
              WriteTransformationText(
                  FromParameterValues(
                      Model::Helmert7,
                      std::vector<double>{-760.1, -330.2, -185.3, 1.2, -2.1, 1.6, 2.5}.data(), 121),
                  ""));
    struct Row {
        const char* Point;
        const char* Zone;
    };
    const Row rows[] = {{"300458.159 2769193.594", "121"}, {"308184.440 2607518.933", "119"},
                        {"178030.444 2500160.038", "121"}, {"311209.694 2616391.093", "119"},
                        {"181046.470 2702814.990", "119"},  // Kinmen
                        {"302468.112 2771426.870", "121"}};
    const std::vector<std::vector<std::string>> runs = {
        {"twd97", "grs67"},
        {"grs67", "twd97", "-s", "garmin-penghu"},
        {"twd97", "wgs84"},
        {"grs67", "twd97", "-t", "lonlat"},
        {"twd97", "grs67", "-p", "12"},
        {"grs67", "twd97", "--transform", dir_ + "helmert7.txt"},
        {"grs67", "twd97", "--method", "plane4"},
    };
    // The fault a zone column mends: Magong converted on 121.
    EXPECT_NE(Run({"twd97", "grs67", "-m", "121"}, "308184.440 2607518.933\n").Out,
              Run({"twd97", "grs67", "-m", "119"}, "308184.440 2607518.933\n").Out);
    for (const std::vector<std::string>& run : runs) {
        std::string name;
        for (const std::string& a : run) name += a + " ";
        std::string table = "ID;Zone;E;N\n", expected = table, err;
        // Longitude/latitude results are named in the header as --append names them.
        if (run[1] == "wgs84") expected = "ID;Zone;WGS84_Lon;WGS84_Lat\n";
        if (run.size() > 3 && run[3] == "lonlat") expected = "ID;Zone;TWD97_Lon;TWD97_Lat\n";
        int status = 0;
        for (size_t i = 0; i < std::size(rows); ++i) {
            const std::string point = rows[i].Point;
            const std::string row = "P" + std::to_string(i) + ";" + rows[i].Zone + ";" +
                                    point.substr(0, point.find(' ')) + ";" +
                                    point.substr(point.find(' ') + 1) + "\n";
            table += row;
            const bool plane = run.size() > 2 && run[2] == "--method";
            if (plane && std::string(rows[i].Zone) == "119") {
                expected += row;
                err += "-:" + std::to_string(i + 2) +
                       ": the plane transformation holds on central meridian 121, not on this "
                       "row's zone 119\n";
                status = 1;
                continue;
            }
            std::vector<std::string> args = run;
            args.insert(args.end(), {"-m", rows[i].Zone});
            const Result plain = Run(args, point + "\n");
            ASSERT_EQ(plain.Status, 0) << name << plain.Err;
            std::string numbers = plain.Out.substr(0, plain.Out.find('\n'));
            numbers[numbers.find(' ')] = ';';
            expected += "P" + std::to_string(i) + ";" + rows[i].Zone + ";" + numbers + "\n";
        }
        std::vector<std::string> args = run;
        args.insert(args.end(), {"--columns", "E,N", "--zone-column", "Zone"});
        const Result r = Run(args, table);
        EXPECT_EQ(r.Out, expected) << name;
        EXPECT_EQ(r.Err, err) << name;
        EXPECT_EQ(r.Status, status) << name;
    }
}

// A zone column's whole number written with decimals (pandas writes a column with a blank as
// floats) is that zone; any other value is refused on its row.
TEST_F(CliTest, ZoneValuesWithDecimalZerosAreTheirZone) {
    struct Case {
        const char* Zone;
        const char* SameAs;  // nullptr: refused
    };
    const Case cases[] = {
        {"121.0", "121"},   {"119.00", "119"},   {"121.", "121"},   {"120.5", nullptr},
        {"121.5", nullptr}, {"121.01", nullptr}, {"1210", nullptr}, {".0", nullptr},
    };
    const std::vector<std::string> args = {"twd97", "grs67",         "--columns",
                                           "E,N",   "--zone-column", "Zone"};
    const auto row = [](const std::string& zone) {
        return "ID,Zone,E,N\nP1," + zone + ",308184.440,2607518.933\n";
    };
    for (const Case& c : cases) {
        const Result r = Run(args, row(c.Zone));
        if (c.SameAs) {
            const Result same = Run(args, row(c.SameAs));
            ASSERT_EQ(same.Status, 0) << same.Err;
            std::string expected = same.Out;
            expected.replace(expected.find(c.SameAs), std::strlen(c.SameAs), c.Zone);
            EXPECT_EQ(r.Out, expected) << c.Zone;
            EXPECT_EQ(r.Err, "") << c.Zone;
            EXPECT_EQ(r.Status, 0) << c.Zone;
        } else {
            EXPECT_EQ(r.Out, row(c.Zone)) << c.Zone;
            EXPECT_EQ(r.Err, "-:2: zone '" + std::string(c.Zone) + "' is neither 119 nor 121\n")
                << c.Zone;
            EXPECT_EQ(r.Status, 1) << c.Zone;
        }
    }
}

// fit --output writes parameters that --transform applies: the common points' own TWD97
// coordinates come back, and the way back returns the TWD67 ones.
TEST_F(CliTest, FitThenTransformReproducesTheCommonPoints) {
    struct Case {
        Model Kind;
        std::vector<double> Values;
    };
    const Case cases[] = {
        {Model::Shift3, {-700.5, -420.25, -200.125}},
        {Model::Helmert7, {-760.1, -330.2, -185.3, 1.2, -2.1, 1.6, 2.5}},
        {Model::Plane4, {807.8, -248.6, 1.549e-5, 6.521e-6}},
        {Model::Affine6, {807.8, -248.6, 1.549e-5, 6.521e-6, 6.4e-6, 1.5e-5}},
    };
    for (const Case& c : cases) {
        ConversionParameters = {};
        const Transformation truth = FromParameterValues(c.Kind, c.Values.data(), 121);
        std::string common = "name,E67,N67,E97,N97\n# a comment\n", sources, targets;
        for (int i = 0; i < 12; ++i) {
            const Extended e = 180000 + 13000 * i, n = 2460000 + 27000 * ((i * 7) % 12);
            const GridPoint t =
                TransformToTwd97Grid(truth, Grs67Tm2ToGeographic(e, n, 121.0), {e, n});
            const std::string s67 = FloatToStrF(e, 15) + " " + FloatToStrF(n, 15);
            const std::string s97 = FloatToStrF(t.Easting, 15) + " " + FloatToStrF(t.Northing, 15);
            common += "M" + std::to_string(i) + " " + s67 + " " + s97 + "\n";
            sources += s67 + "\n";
            targets += s97 + "\n";
        }
        WriteFile(dir_ + "common.txt", common);
        const std::string params = dir_ + "params.txt";
        Result fit =
            Run({"fit", dir_ + "common.txt", "--model", ModelName(c.Kind), "--output", params});
        ASSERT_EQ(fit.Status, 0) << fit.Err;
        EXPECT_NE(fit.Out.find("Fit: " + std::string(ModelName(c.Kind)) + " from 12 common"),
                  std::string::npos)
            << fit.Out;
        EXPECT_NE(ReadFile(params).find(std::string("model ") + ModelName(c.Kind)),
                  std::string::npos);

        const auto near = [](const std::string& got, const std::string& want, double tolerance) {
            std::istringstream g(got), w(want);
            double a, b;
            int count = 0;
            while (w >> b) {
                if (!(g >> a) || std::fabs(a - b) > tolerance) return false;
                ++count;
            }
            return count == 24;
        };
        Result forward = Run({"grs67", "twd97", "--transform", params}, sources);
        EXPECT_EQ(forward.Status, 0) << forward.Err;
        EXPECT_TRUE(near(forward.Out, targets, 0.002)) << ModelName(c.Kind) << forward.Out;
        // The chain starts the way back at height 0, not at the height the way there ended at,
        // so a frame transformation (like the shift) comes back only to a centimetre.
        Result back = Run({"twd97", "grs67", "--transform", params}, targets);
        EXPECT_TRUE(near(back.Out, sources, IsPlaneModel(c.Kind) ? 0.002 : 0.02))
            << ModelName(c.Kind) << back.Out;
    }
}

// A damaged PARAMS file converts nothing; a sound one still fails a line whose result would lie
// beyond the TM2 bounds, instead of writing an absurd number.
TEST_F(CliTest, TransformParametersAndResultsStayWithinBounds) {
    const std::string params = dir_ + "p.txt";
    WriteFile(params, "model plane4\ncentral-meridian 121\nte 807.8\ntn -248.6\na 1e10\nb 0\n");
    Result r = Run({"grs67", "twd97", "--transform", params}, "250000 2600000\n");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err.substr(0, r.Err.find('\n')),
              "kestrome-convert: " + params + ":5: 'a' 10000000000 is out of range (-0.001 to 0.001)");

    WriteFile(params, "model plane4\ncentral-meridian 121\nte 807.8\ntn -248.6\na 0\nb 0\n");
    for (const std::string& to : {"twd97", "grs67"}) {
        const std::string from = to == "twd97" ? "grs67" : "twd97";
        r = Run({from, to, "--transform", params}, "250000 2600000\n1e300 2600000\n250000 -1e300\n");
        EXPECT_EQ(r.Status, 1) << to;
        EXPECT_EQ(r.Out.substr(r.Out.find('\n')), "\n\n\n") << to << r.Out;
        EXPECT_NE(r.Err.find("-:2: "), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("-:3: "), std::string::npos) << r.Err;
    }
}

// fit refuses a solution --transform would refuse to read, and writes no PARAMS for it.
TEST_F(CliTest, FitBeyondTheBoundsWritesNothing) {
    std::string common;
    for (int i = 0; i < 6; ++i) {
        const double e = 200000 + 20000 * i, n = 2500000 + 40000 * ((i * 5) % 6);
        common += "S" + std::to_string(i) + " " + FloatToStrF(e, 15) + " " + FloatToStrF(n, 15) +
                  " " + FloatToStrF(e + 3e4, 15) + " " + FloatToStrF(n, 15) + "\n";
    }
    WriteFile(dir_ + "common.txt", common);
    const std::string params = dir_ + "p.txt";
    Result r = Run({"fit", dir_ + "common.txt", "--model", "plane4", "-o", params});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err.rfind("kestrome-convert fit: the common points do not determine the plane4 "
                          "parameters within their bounds: 'te' 3",
                          0),
              0u)
        << r.Err;
    EXPECT_FALSE(std::ifstream(params).good());
}

TEST_F(CliTest, FitRefusesWithAMessage) {
    WriteFile(dir_ + "two.txt",
              "A 250000 2600000 250800 2599750\nB 251000 2600000 251800 2599750\n");
    Result r = Run({"fit", dir_ + "two.txt", "--model", "plane4"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err,
              "kestrome-convert fit: plane4 needs at least 3 common points (2 to determine its 4 "
              "parameters and 1 more to check them); there are 2\n");
    WriteFile(dir_ + "bad.txt", "A 250000 2600000 250800 2599750\nB 251000 x 251800 2599750\n");
    r = Run({"fit", dir_ + "bad.txt"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "kestrome-convert fit: " + dir_ +
                         "bad.txt:2: 'x' is not a valid floating point value\n");
    EXPECT_EQ(Run({"fit", dir_ + "two.txt", "--model", "helmert8"}).Status, 2);
    // The same refusal from a UTF-16 file: it is read as text, not as bytes.
    std::string utf16 = "\xFF\xFE";
    for (char c : ReadFile(dir_ + "two.txt")) utf16 += std::string{c, '\0'};
    WriteFile(dir_ + "two16.txt", utf16);
    EXPECT_EQ(Run({"fit", dir_ + "two16.txt", "--model", "plane4"}).Err,
              Run({"fit", dir_ + "two.txt", "--model", "plane4"}).Err);
}

// Common points in degrees read as TM2 would fit as metres, with a standard error of nothing:
// refused as a command line that lacks -i lonlat, and no PARAMS written. With -i lonlat they fit.
TEST_F(CliTest, FitRefusesDegreesReadAsTm2) {
    const std::string degrees =
        "name lon67 lat67 lon97 lat97\n"
        "A 120.50 23.00 120.5082 22.9982\n"
        "B 121.20 23.10 121.2082 23.0982\n"
        "C 120.80 24.00 120.8082 23.9982\n"
        "D 121.40 24.60 121.4082 24.5982\n";
    const std::string grid =
        "A 250000 2600000 250800 2599750\n"
        "B 251000 2600000 251800 2599750\n";
    const std::string refused =
        ": values look like longitude and latitude: give -i lonlat\n"
        "Try 'kestrome-convert fit --help'.\n";
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Options;
        int Status;
        std::string Err;  // FILE stands for the file's path
    };
    const Case cases[] = {
        {"Degrees", degrees, {}, 2, "kestrome-convert fit: FILE:2" + refused},
        {"Twd97InDegrees",
         grid + "C 250000 2601000 120.5 23.01\n",
         {},
         2,
         "kestrome-convert fit: FILE:3" + refused},
        {"Twd67InDegrees",
         grid + "C 120.5 23.01 250800 2600750\n",
         {"--model", "plane4"},
         2,
         "kestrome-convert fit: FILE:3" + refused},
        {"DegreesAsLonLat", degrees, {"-i", "lonlat"}, 0, ""},
    };
    const std::string file = dir_ + "common.txt", params = dir_ + "params.txt";
    for (const Case& c : cases) {
        ::unlink(params.c_str());
        WriteFile(file, c.Text);
        std::vector<std::string> args = {"fit", file, "-o", params};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const Result r = Run(args);
        std::string err = c.Err;
        if (const size_t at = err.find("FILE"); at != std::string::npos) err.replace(at, 4, file);
        EXPECT_EQ(r.Status, c.Status) << c.Name;
        EXPECT_EQ(r.Err, err) << c.Name;
        EXPECT_EQ(::access(params.c_str(), F_OK) == 0, c.Status == 0) << c.Name;
        if (c.Status != 0) EXPECT_EQ(r.Out, "") << c.Name;
    }
}

// fit names the system's reason when its files cannot be opened or written.
TEST_F(CliTest, FitSaysWhyAFileCannotBeOpenedOrCreated) {
    const std::string common = dir_ + "common.txt";
    WriteFile(common,
              "A 250000 2600000 250800 2599750\nB 251000 2600000 251800 2599750.1\n"
              "C 250000 2601000 250800.1 2600750\nD 251000 2601000 251800 2600750\n");
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::string Err;
    };
    const Case cases[] = {
        {"MissingCommonFile",
         {"fit", dir_ + "none.txt"},
         "kestrome-convert fit: Cannot open file " + dir_ +
             "none.txt: No such file or directory\n"},
        {"DirectoryAsCommonFile",
         {"fit", dir_},
         "kestrome-convert fit: Cannot open file " + dir_ + ": Is a directory\n"},
        {"OutputInAMissingDirectory",
         {"fit", common, "-o", dir_ + "none/params.txt"},
         "kestrome-convert fit: Cannot create file " + dir_ +
             "none/params.txt: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.Args);
        EXPECT_EQ(r.Status, 2) << c.Name;
        EXPECT_EQ(r.Err, c.Err) << c.Name;
        EXPECT_EQ(r.Out, "") << c.Name;
    }
}

// fit --exclude fits as if the named points were not in the file: the same parameters, bit for
// bit, as a fit of the file without them; PARAMS names them in a comment that --transform
// skips, and the report gives their distance from the fit.
TEST_F(CliTest, FitExcludeIsTheFitWithoutThosePoints) {
    const std::string all = ReadFile(std::string(KESTROME_TEST_DATA) + "/fit/outlier.tsv");
    struct Case {
        const char* Name;
        std::vector<std::string> ExcludeArgs;
        std::vector<std::string> LeftOut;  // in the file's order
    };
    const Case cases[] = {
        {"One", {"--exclude", "M05"}, {"M05"}},
        {"CommasOutOfOrder", {"--exclude", "M07,M02"}, {"M02", "M07"}},
        {"Repeated", {"--exclude", "M07", "--exclude", "M02,M07"}, {"M02", "M07"}},
    };
    for (const Case& c : cases) {
        WriteFile(dir_ + "all.tsv", all);
        std::string without;
        std::istringstream lines(all);
        for (std::string line; std::getline(lines, line);)
            if (std::find(c.LeftOut.begin(), c.LeftOut.end(), line.substr(0, line.find('\t'))) ==
                c.LeftOut.end())
                without += line + "\n";
        WriteFile(dir_ + "without.tsv", without);
        for (const char* model : {"plane4", "helmert7"}) {
            std::vector<std::string> args = {"fit", dir_ + "all.tsv",     "--model", model,
                                             "-o",  dir_ + "excluded.txt"};
            args.insert(args.end(), c.ExcludeArgs.begin(), c.ExcludeArgs.end());
            const Result excluded = Run(args);
            ASSERT_EQ(excluded.Status, 0) << c.Name << excluded.Err;
            const Result plain =
                Run({"fit", dir_ + "without.tsv", "--model", model, "-o", dir_ + "without.txt"});
            ASSERT_EQ(plain.Status, 0) << c.Name << plain.Err;
            std::string leftOut;
            for (const std::string& name : c.LeftOut)
                leftOut += (leftOut.empty() ? "" : ",") + name;
            const std::string header =
                "# Kestrome transformation parameters, TWD67 (GRS67) to TWD97\n";
            std::string want = ReadFile(dir_ + "without.txt");
            want.replace(0, want.find("model "),
                         header + "# fitted from " + std::to_string(9 - c.LeftOut.size()) +
                             " common points in " + dir_ +
                             "all.tsv\n# left out of the fit: " + leftOut + "\n");
            EXPECT_EQ(ReadFile(dir_ + "excluded.txt"), want) << c.Name << " " << model;
            // The reports agree up to the left-out points, which follow the residuals.
            const size_t at = excluded.Out.find("\nLeft out of the fit (--exclude)");
            ASSERT_NE(at, std::string::npos) << excluded.Out;
            std::string report = plain.Out;
            for (const std::string& name : {std::string("without.tsv"), std::string("without.txt")})
                report.replace(report.find(name), name.size(),
                               name == "without.tsv" ? "all.tsv" : "excluded.txt");
            EXPECT_EQ(excluded.Out.substr(0, at), report.substr(0, report.find("\nTo apply:")))
                << c.Name << " " << model;
            for (const std::string& name : c.LeftOut)
                EXPECT_NE(excluded.Out.find("\n" + name + " ", at), std::string::npos)
                    << name << excluded.Out;
        }
        // --transform reads the file with its extra comment.
        const Result applied = Run({"grs67", "twd97", "--transform", dir_ + "excluded.txt"},
                                   "169170.761 2540205.391\n");
        EXPECT_EQ(applied.Status, 0) << applied.Err;
    }
    // The left-out point's distance from the fit: M05, moved by 0.67 m, stands out.
    const Result r = Run({"fit", dir_ + "all.tsv", "--model", "plane4", "--exclude", "M05"});
    EXPECT_NE(r.Out.find("\nLeft out of the fit (--exclude), fitted minus given TWD97 TM2 (m)\n"
                         "M05        0.6"),
              std::string::npos)
        << r.Out;
}

TEST_F(CliTest, FitExcludeRefusesNamesItCannotUse) {
    WriteFile(dir_ + "common.tsv", ReadFile(std::string(KESTROME_TEST_DATA) + "/fit/outlier.tsv"));
    const std::string file = dir_ + "common.tsv";
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string Err;
    };
    const std::string tryHelp = "Try 'kestrome-convert fit --help'.\n";
    const Case cases[] = {
        {{"--exclude", "M5"},
         2,
         "kestrome-convert fit: --exclude: no common point named 'M5' in " + file + "\n" + tryHelp},
        {{"--exclude", "M01,m02"},
         2,
         "kestrome-convert fit: --exclude: no common point named 'm02' in " + file + "\n" +
             tryHelp},
        {{"--exclude", "M01,"},
         2,
         "kestrome-convert fit: --exclude: an empty point name\n" + tryHelp},
        {{"--exclude"}, 2, "kestrome-convert fit: --exclude needs a value\n" + tryHelp},
        // Too few left: the refusal counts the points fitted.
        {{"--model", "plane4", "--exclude", "M01,M02,M03,M04,M05,M06,M07"},
         1,
         "kestrome-convert fit: plane4 needs at least 3 common points (2 to determine its 4 "
         "parameters and 1 more to check them); there are 2\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"fit", file, "-o", dir_ + "p.txt"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const Result r = Run(args);
        EXPECT_EQ(r.Status, c.Status) << c.Args.back();
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
        EXPECT_FALSE(std::ifstream(dir_ + "p.txt").good());
    }
}

// helmert7 over 12 marks in 30 x 40 km (TWD67 with 2 cm of noise): its rotations cannot be told
// from its translations, and one comes out beyond its bounds. The refusal blames the area, not
// the points, and names the models that suit it.
TEST_F(CliTest, FitHelmert7OverASmallAreaBlamesTheArea) {
    const std::string file = std::string(KESTROME_TEST_DATA) + "/fit/small12.txt";
    const Result r = Run({"fit", file, "--model", "helmert7", "-o", dir_ + "p.txt"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err.rfind("kestrome-convert fit: the common points spread over too small an area "
                          "to separate helmert7's rotations from its translations: 'r",
                          0),
              0u)
        << r.Err;
    EXPECT_EQ(r.Err.find("mistake"), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Err.ends_with("; fit plane4 or affine6\n")) << r.Err;
    EXPECT_FALSE(std::ifstream(dir_ + "p.txt").good());
    for (const char* model : {"plane4", "affine6"})
        EXPECT_EQ(Run({"fit", file, "--model", model}).Status, 0) << model;
}

// fit reads its first line by the table's header rule: names are a header, a first point
// with a typo in a number is an error on its line, not a header that hides the point. Two
// points are too few for plane4, and the refusal counts the points read.
TEST_F(CliTest, FitFirstLineIsAHeaderOnlyWhenItHoldsNames) {
    const std::string points = "A 250000 2600000 250800 2599750\nB 251000 2600000 251800 2599750\n";
    const std::string tooFew =
        "kestrome-convert fit: plane4 needs at least 3 common points (2 to determine its 4 "
        "parameters and 1 more to check them); there are 2\n";
    struct Case {
        const char* Name;
        std::string Text;
        std::string Err;  // FILE stands for the file's path
    };
    const Case cases[] = {
        {"Names", "name,E67,N67,E97,N97\n" + points, tooFew},
        {"ChineseNames", "\xE9\xBB\x9E\xE5\x90\x8D X67 Y67 X97 Y97\n" + points, tooFew},
        {"AfterAComment", "# common points\n\nname E67 N67 E97 N97\n" + points, tooFew},
        {"FirstPointWithATypo", "A 250000 26OOOOO 250800 2599750\n" + points,
         "kestrome-convert fit: FILE:1: '26OOOOO' is not a valid floating point value\n"},
        {"FirstPointWithDecimalCommas", "A,\"250000,5\",\"2600000,5\",250800,2599750\n" + points,
         "kestrome-convert fit: FILE:1: '250000,5' is not a valid floating point value\n"},
    };
    for (const Case& c : cases) {
        const std::string file = dir_ + "common.txt";
        WriteFile(file, c.Text);
        const Result r = Run({"fit", file, "--model", "plane4"});
        std::string err = c.Err;
        if (const size_t at = err.find("FILE"); at != std::string::npos) err.replace(at, 4, file);
        EXPECT_EQ(r.Err, err) << c.Name;
        EXPECT_EQ(r.Status, 1) << c.Name;
    }
}

// --progress reports the bytes read of the inputs' total, rising to the total, once per percent
// at most, between the row messages; the output and the messages are those of a run without it.
TEST_F(CliTest, ProgressCountsTheInputsBytesUpToTheirTotal) {
    std::string plain, table = "ID,E,N\n";
    for (int i = 0; i < 6000; ++i) {
        const std::string e = std::to_string(250000 + i);
        plain += i == 3000 ? "x 2544283.14\n" : e + " 2544283.14\n";
        table += "P" + std::to_string(i) + "," + (i == 5999 ? "x" : e) + ",2544283.14\n";
    }
    const std::string a = dir_ + "a.txt", b = dir_ + "b.csv";
    WriteFile(a, plain);
    WriteFile(b, table);
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        uint64_t Total;
    };
    const Case cases[] = {
        {"PlainOneJob", {"twd97", "wgs84", "-j", "1", a}, plain.size()},
        {"PlainWorkers", {"twd97", "wgs84", "-j", "3", a, a}, 2 * plain.size()},
        {"Table", {"twd97", "wgs84", "--columns", "E,N", "-j", "2", b, b}, 2 * table.size()},
    };
    for (const Case& c : cases) {
        const Result quiet = Run(c.Args);
        std::vector<std::string> args = c.Args;
        args.insert(args.begin() + 2, "--progress");
        const Result r = Run(args);
        EXPECT_EQ(r.Out, quiet.Out) << c.Name;
        EXPECT_EQ(r.Status, quiet.Status) << c.Name;
        std::istringstream err(r.Err);
        std::string others, line;
        uint64_t last = 0, lines = 0;
        while (std::getline(err, line)) {
            unsigned long long done = 0, total = 0;
            char unit[8] = {};
            if (std::sscanf(line.c_str(), "progress %llu %llu %7s", &done, &total, unit) != 3) {
                others += line + "\n";
                continue;
            }
            ++lines;
            EXPECT_EQ(std::string(unit), "bytes") << c.Name;
            EXPECT_EQ(total, c.Total) << c.Name;
            EXPECT_GE(done, last) << c.Name << ": " << line;
            last = done;
        }
        EXPECT_EQ(last, c.Total) << c.Name;
        EXPECT_GE(lines, 2u) << c.Name;
        EXPECT_LE(lines, 101u) << c.Name;
        EXPECT_EQ(others, quiet.Err) << c.Name;
    }
}

}  // namespace
}  // namespace kestrome
