// The jobs' entry points called as the window calls them: messages as records, the run's own
// counts, progress, and a cancelled run that leaves the old output whole.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "jobs/convert_job.h"
#include "jobs/fit_job.h"
#include "jobs/options.h"
#include "temp_dir_fixture.h"

namespace kestrome {
namespace {

using jobs::JobContext;
using jobs::JobMessage;
using jobs::MessageKind;

const std::string kTables = std::string(KESTROME_TEST_DATA) + "/table/";

struct Record {
    MessageKind Kind;
    bool InInput;  // the message names the input file (else the job as a whole)
    uint64_t Line;
    std::string Text;
};

struct JobCase {
    const char* Name;
    std::vector<std::string> Args;  // FROM TO and options; the input and -o are added
    std::string Input;              // a file of tests/data/table, or text written for the case
    std::vector<Record> Records;
    int Status;
    jobs::JobCounts Counts;
};

class JobMessagesTest : public TempDirTest, public ::testing::WithParamInterface<JobCase> {};

TEST_P(JobMessagesTest, SinkReceivesRecordsAndTheRunCounts) {
    const JobCase& c = GetParam();
    const std::string input =
        c.Input.find('\n') == std::string::npos ? kTables + c.Input : Write("in.txt", c.Input);
    std::vector<std::string> args = c.Args;
    args.insert(args.end(), {input, "-o", dir_ + "out.txt"});
    const jobs::Options options = jobs::ParseOptions(args);
    JobContext context;
    std::vector<JobMessage> got;
    context.Sink = [&](const JobMessage& m) { got.push_back(m); };
    EXPECT_EQ(jobs::RunJob(options, context), c.Status);
    ASSERT_EQ(got.size(), c.Records.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].Kind, c.Records[i].Kind);
        EXPECT_EQ(got[i].File, c.Records[i].InInput ? input : "");
        EXPECT_EQ(got[i].Line, c.Records[i].Line);
        EXPECT_EQ(got[i].Text, c.Records[i].Text);
    }
    EXPECT_EQ(context.Counts.Converted, c.Counts.Converted);
    EXPECT_EQ(context.Counts.Failed, c.Counts.Failed);
    EXPECT_EQ(context.Counts.Warnings, c.Counts.Warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, JobMessagesTest,
    ::testing::Values(
        // Failed rows by line, the header not counted as a row.
        JobCase{"TableWithBadRows",
                {"twd97", "grs67", "--columns", "2,3"},
                "failed_row.csv",
                {{MessageKind::Error, true, 3, "'30x2511.4' is not a valid floating point value"},
                 {MessageKind::Error, true, 5, "the row has 2 fields; column 3 is missing"}},
                1,
                {3, 2, 0}},
        // A warning about the file as a whole, without "warning: ".
        JobCase{"ZoneWarning",
                {"wgs84", "twd97", "--columns", "Lon,Lat"},
                "islands.csv",
                {{MessageKind::Warning, true, 0,
                  "3 points lie in Penghu, Kinmen or Matsu but were converted on another zone "
                  "(first on line 3); Penghu, Kinmen and Matsu use -m 119 (or -m auto for "
                  "longitude/latitude input)"}},
                0,
                {4, 0, 1}},
        // Plain lines: a blank line is no point; a table given to plain mode says so once.
        JobCase{"PlainLines",
                {"twd97", "grs67"},
                "302468.112 2771426.870\n\n302x 2771390\n302550.731 2771377.9\n",
                {{MessageKind::Error, true, 3, "'302x' is not a valid floating point value"}},
                1,
                {2, 1, 0}},
        JobCase{"TableInPlainMode",
                {"twd97", "grs67"},
                "ID,E,N,H\nK1,302468.112,2771426.870,10\n",
                {{MessageKind::Note, true, 0, "this looks like a table; use --columns"}},
                1,
                {0, 2, 0}},
        // A column that is not there: the job does not run.
        JobCase{"MissingColumn",
                {"twd97", "grs67", "--columns", "E,N", "--zone-column", "Zone"},
                "quoted.csv",
                {{MessageKind::Error, false, 0,
                  "file " + kTables +
                      "quoted.csv has no header field named 'Zone'; its fields are 'ID', "
                      "'Note', 'E', 'N'"}},
                2,
                {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The command line's lines, from the records: what kestrome-convert prints on standard error.
TEST(JobMessageText, ReadsAsTheCommandLinePrintsIt) {
    // A GIS layer's feature, by its layer and FID, whatever the FID and the layer's name.
    const auto feature = [](MessageKind kind, std::string layer, int64_t fid, std::string text) {
        JobMessage m;
        m.Kind = kind;
        m.File = "a.gpkg";
        m.Layer = std::move(layer);
        m.Fid = fid;
        m.Text = std::move(text);
        return m;
    };
    const struct {
        JobMessage Message;
        std::string Text;
    } cases[] = {
        {{MessageKind::Error, "a.csv", 3, 0, "bad"}, "a.csv:3: bad\n"},
        {{MessageKind::Warning, "a.csv", 4, 0, "far"}, "a.csv:4: warning: far\n"},
        {{MessageKind::Warning, "a.csv", 0, 0, "zones"}, "a.csv: warning: zones\n"},
        {{MessageKind::Note, "a.csv", 0, 0, "a table"}, "a.csv: a table\n"},
        {{MessageKind::Error, "", 0, 0, "Cannot write"}, "kestrome-convert: Cannot write\n"},
        {{MessageKind::Usage, "", 0, 0, "no FROM"},
         "kestrome-convert: no FROM\nTry 'kestrome-convert --help'.\n"},
        {feature(MessageKind::Error, "roads", 12, "fault"), "a.gpkg:roads:12: fault\n"},
        {feature(MessageKind::Warning, "roads", 0, "west"), "a.gpkg:roads:0: warning: west\n"},
        {feature(MessageKind::Error, "", -1, "cannot hold"), "a.gpkg::-1: cannot hold\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(jobs::CommandLineText(c.Message), c.Text);
}

// What a record says by key, for a front end that words it itself: its parts as
// "key(value|value)", one after the other.
std::string PartsText(const MessageParts& parts) {
    std::string text;
    for (const MessagePart& part : parts) {
        text += part.Key + "(";
        for (size_t i = 0; i < part.Args.size(); ++i) text += (i ? "|" : "") + part.Args[i];
        text += ")";
    }
    return text;
}

struct KeyCase {
    const char* Name;
    std::vector<std::string> Args;  // FROM TO and options; the input and -o are added
    std::string Input;              // written for the case; empty: an input that is not there
    MessageKind Kind;
    uint64_t Line;
    size_t Column;
    std::string Parts;  // as PartsText writes them; INPUT stands for the input's name
};

class JobMessageKeysTest : public TempDirTest, public ::testing::WithParamInterface<KeyCase> {};

// The one record of each run names its message by key and values, and the field it is about,
// while its text stays the command line's.
TEST_P(JobMessageKeysTest, RecordNamesItsMessage) {
    const KeyCase& c = GetParam();
    const std::string input = c.Input.empty() ? dir_ + "missing.csv" : Write("in.csv", c.Input);
    std::vector<std::string> args = c.Args;
    args.insert(args.end(), {input, "-o", dir_ + "out.csv"});
    JobContext context;
    std::vector<JobMessage> got;
    context.Sink = [&](const JobMessage& m) { got.push_back(m); };
    jobs::RunJob(jobs::ParseOptions(args), context);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Kind, c.Kind) << got[0].Text;
    EXPECT_EQ(got[0].Line, c.Line) << got[0].Text;
    EXPECT_EQ(got[0].Column, c.Column) << got[0].Text;
    std::string parts = c.Parts;
    if (const size_t at = parts.find("INPUT"); at != std::string::npos) parts.replace(at, 5, input);
    EXPECT_EQ(PartsText(got[0].Parts), parts) << got[0].Text;
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, JobMessageKeysTest,
    ::testing::Values(
        KeyCase{"NotANumber",
                {"twd97", "wgs84", "--columns", "E,N"},
                "ID,E,N\nK1,25x000,2544283.14\n",
                MessageKind::Error,
                2,
                2,
                "not-a-number('25x000')"},
        // Latitude first: the longitude that does not read is the file's second field.
        KeyCase{"LatitudeFirst",
                {"wgs84", "twd97", "--columns", "Lat,Lon", "--lat-first"},
                "Name,Lat,Lon\nA,23.5,12x\n",
                MessageKind::Error,
                2,
                3,
                "not-a-longitude(12x)"},
        KeyCase{"DecimalComma",
                {"twd97", "wgs84", "--columns", "2,3", "--delimiter", ";"},
                "K1;250000;2544283,5\n",
                MessageKind::Error,
                1,
                3,
                "not-a-number('2544283,5')decimal-comma()"},
        KeyCase{"BadLatitude",
                {"wgs84", "twd97", "--columns", "1,2", "--lat-first"},
                "-23\xC2\xB0N,121\n",
                MessageKind::Error,
                1,
                1,
                "not-a-latitude(-23\xC2\xB0N)angle-sign-and-letter()"},
        KeyCase{"MissingField",
                {"twd97", "wgs84", "--columns", "2,3"},
                "K0,250000,2544283.14\nK1,250000\n",
                MessageKind::Error,
                2,
                3,
                "missing-field(2|3)"},
        KeyCase{"EmptyField",
                {"twd97", "wgs84", "--columns", "2,3"},
                "K0,250000,2544283.14\nK1,,2544283.14\n",
                MessageKind::Error,
                2,
                2,
                "empty-field(2)"},
        KeyCase{"ZoneNeither",
                {"twd97", "wgs84", "--columns", "2,3", "--zone-column", "4"},
                "K1,250000,2544283.14,120\n",
                MessageKind::Error,
                1,
                4,
                "zone-not-119-121('120')"},
        KeyCase{"LatitudeOutOfRange",
                {"wgs84", "twd97", "--columns", "1,2"},
                "121,95\n",
                MessageKind::Error,
                1,
                0,
                "latitude-out-of-range(95|-90|90)"},
        KeyCase{"Big5CannotHold",
                {"twd97", "wgs84", "--columns", "2,3", "--output-encoding", "big5"},
                "K\xC3\xA9,250000,2544283.14\n",
                MessageKind::Error,
                1,
                0,
                "big5-cannot-hold-it('\xC3\xA9' (U+00E9))"},
        KeyCase{"OutsideArea",
                {"twd97", "wgs84", "--columns", "2,3"},
                "K1,250000,1544283.14\nK2,250000,1544283.14\n",
                MessageKind::Warning,
                0,
                0,
                "outside-area(2|1)"},
        KeyCase{"AreaOfWestZone",
                {"wgs84", "twd97", "--columns", "1,2"},
                "119.6,23.5\n",
                MessageKind::Warning,
                0,
                0,
                "area-of-west-zone(1|1)"},
        KeyCase{"InputNotThere",
                {"twd97", "wgs84", "--columns", "2,3"},
                "",
                MessageKind::Usage,
                0,
                0,
                "cannot-open-because(INPUT|No such file or directory)"},
        KeyCase{"PlaneWithWgs84",
                {"twd67", "wgs84", "--columns", "2,3", "--method", "plane4"},
                "K1,250000,2544283.14\n",
                MessageKind::Usage,
                0,
                0,
                "plane-not-wgs84(--method plane4|121)"}),
    [](const auto& info) { return std::string(info.param.Name); });

class JobRunTest : public TempDirTest {
  protected:
    // Enough lines for many chunks, so that a run reports progress and can be stopped midway.
    std::string ManyPoints() {
        std::string text;
        for (int i = 0; i < 400000; ++i)
            text += std::to_string(250000 + i % 1000) + ".5 " + std::to_string(2650000 + i % 977) +
                    ".25\n";
        return Write("many.txt", text);
    }
    jobs::Options Points(const std::string& input) {
        return jobs::ParseOptions({"twd97", "grs67", "-j", "2", input, "-o", dir_ + "out.txt"});
    }
};

TEST_F(JobRunTest, ProgressRisesToTheInputsSize) {
    const std::string input = ManyPoints();
    JobContext context;
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    context.Progress = [&](uint64_t done, uint64_t total) { reports.emplace_back(done, total); };
    ASSERT_EQ(jobs::RunPointsJob(Points(input), context), 0);
    ASSERT_GE(reports.size(), 2u);
    const uint64_t size = Read(input).size();
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, size);
        if (i > 0) {
            EXPECT_GT(reports[i].first, reports[i - 1].first);
        }
    }
    EXPECT_EQ(reports.back().first, size);
    EXPECT_EQ(context.Counts.Converted, 400000u);
}

// Cancelled before it starts or after its first rows are written: the old output stays whole
// and no temporary is left beside it.
TEST_F(JobRunTest, CancelKeepsTheOldOutput) {
    const std::string input = ManyPoints();
    for (const bool midway : {false, true}) {
        SCOPED_TRACE(midway);
        Write("out.txt", "the old output\n");
        JobContext context;
        if (midway)
            context.Progress = [&](uint64_t, uint64_t) { context.Cancel = true; };
        else
            context.Cancel = true;
        EXPECT_EQ(jobs::RunPointsJob(Points(input), context), jobs::kCancelledStatus);
        EXPECT_EQ(Read(dir_ + "out.txt"), "the old output\n");
        EXPECT_LT(context.Counts.Converted, 400000u);
        EXPECT_EQ(std::system(("test $(ls -A '" + dir_ + "' | wc -l) -eq 2").c_str()), 0)
            << "a temporary is left in " << dir_;
    }
}

// A table job hands every converted row's place, in the output's order, to a caller that asks;
// failed rows have none, and those far from the islands are counted.
TEST_F(JobRunTest, TableJobHandsOverEachConvertedPlace) {
    std::string text = "ID,Lon,Lat\n";
    struct Place {
        double Longitude, Latitude;
    };
    std::vector<Place> expected;
    uint64_t offLand = 0;
    for (int i = 0; i < 60000; ++i) {
        if (i % 997 == 5) {
            text += "BAD" + std::to_string(i) + ",x,23\n";
            continue;
        }
        const bool sea = i % 250 == 7;  // 1000 km south of the islands
        const Place p{120.2 + (i % 1000) * 0.001, sea ? 14.0 : 22.5 + (i % 977) * 0.002};
        offLand += sea;
        expected.push_back(p);
        text += "P" + std::to_string(i) + ',' + std::to_string(p.Longitude) + ',' +
                std::to_string(p.Latitude) + '\n';
    }
    const std::string input = Write("places.csv", text);
    JobContext context;
    jobs::ConvertedPlaces places;
    context.Places = &places;
    const jobs::Options options = jobs::ParseOptions(
        {"EPSG:3824", "EPSG:3826", "--columns", "Lon,Lat", "-j", "2", input, "-o", dir_ + "o.csv"});
    EXPECT_EQ(jobs::RunJob(options, context), 1);  // the failed rows
    EXPECT_EQ(context.Counts.Converted, expected.size());
    EXPECT_EQ(places.Count(), expected.size());
    EXPECT_EQ(places.OffLand(), offLand);
    ASSERT_EQ(places.Kept().size(), 2 * expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_NEAR(places.Kept()[2 * i], expected[i].Longitude, 2e-5) << i;
        ASSERT_NEAR(places.Kept()[2 * i + 1], expected[i].Latitude, 2e-5) << i;
    }
}

// Beyond its limit it keeps an even sample (every 2nd, 4th, ... point, in order), while it
// counts every point.
TEST(ConvertedPlaces, KeepsABoundedEvenSampleAndCountsEveryPoint) {
    struct Case {
        size_t Limit, Points, Stride;
    };
    for (const Case c : {Case{64, 64, 1}, Case{64, 65, 2}, Case{64, 1000, 16}, Case{2, 9, 8}}) {
        SCOPED_TRACE(c.Points);
        jobs::ConvertedPlaces places(c.Limit);
        std::vector<float> points;
        for (size_t i = 0; i < c.Points; ++i)
            points.insert(points.end(), {120.5f + i * 1e-4f, i % 2 ? 23.5f : 10.0f});
        // In pieces, as chunks come.
        for (size_t at = 0; at < c.Points; at += 7)
            places.Add(points.data() + 2 * at, std::min<size_t>(7, c.Points - at));
        EXPECT_EQ(places.Count(), c.Points);
        EXPECT_EQ(places.OffLand(), (c.Points + 1) / 2);
        const std::vector<float>& kept = places.Kept();
        ASSERT_LE(kept.size(), 2 * c.Limit);
        ASSERT_EQ(kept.size(), 2 * ((c.Points + c.Stride - 1) / c.Stride));
        for (size_t k = 0; k < kept.size() / 2; ++k) {
            EXPECT_EQ(kept[2 * k], points[2 * k * c.Stride]);
            EXPECT_EQ(kept[2 * k + 1], points[2 * k * c.Stride + 1]);
        }
    }
}

// The fit job: the report as text, its messages as records.
TEST_F(JobRunTest, FitReportsThroughTheContext) {
    jobs::FitOptions options;
    options.File = Write("common.txt", "A 1 2\n");
    JobContext context;
    std::vector<JobMessage> got;
    context.Sink = [&](const JobMessage& m) { got.push_back(m); };
    std::string report;
    EXPECT_NE(jobs::RunFitJob(options, context, report), 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Kind, MessageKind::Error);
    EXPECT_TRUE(report.empty());
}

}  // namespace
}  // namespace kestrome
