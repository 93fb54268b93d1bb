// Result lines written from the 64-bit estimates must read exactly as those written from the
// chains' own values, above all where a value lies next to a rounding edge of its digits, or a
// point next to the edge of its zone: there only the chain may decide.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "batch_settings_for.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/estimates.h"
#include "geodesy/tm2.h"
#include "table/line_converter.h"
#include "table/point_codec.h"
#include "table/table_rows.h"
#include "table/zones.h"
#include "text/batch_line.h"
#include "text/number_text.h"

namespace kestrome {
namespace {

struct ParametersGuard {
    ConversionParametersRecord saved = ConversionParameters;
    ~ParametersGuard() { ConversionParameters = saved; }
};

// The line as the chain's own values write it.
std::string ChainLine(const BatchSettings& settings, Extended first, Extended second,
                      Extended height) {
    const BatchValues v = BatchValuesFor(settings, first, second, height);
    const OutputPrecision p = BatchPrecision(settings);
    return FloatToStrF(v.First, p.First) + " " + FloatToStrF(v.Second, p.Second);
}

std::string EstimatedLine(const BatchSettings& settings, Extended first, Extended second,
                          Extended height) {
    return BatchResultForValues(settings, first, second, height, '.');
}

// The nearest rounding edge of `value` written with `precision` significant digits.
Extended NearestEdge(Extended value, int precision) {
    const int k = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    const Extended unit = std::pow(10.0L, k - precision);
    return (std::floor(value / unit - 0.5L) + 0.5L) * unit;
}

struct Settings {
    const ConversionChain* chain;
    InputFormat input;
    bool gridOutput;
};

const Settings kSettings[] = {
    {&Wgs84ToGrs67Chain, InputFormat::LonLat, true},
    {&Wgs84ToTwd97Chain, InputFormat::LonLat, false},
    {&Grs67ToWgs84Chain, InputFormat::Tm2, false},
    {&Grs67ToTwd97Chain, InputFormat::Tm2, true},
    {&Grs67ToTwd97Chain, InputFormat::LonLat, false},
    {&Twd97ToGrs67Chain, InputFormat::Tm2, true},
    {&Twd97ToGrs67Chain, InputFormat::LonLat, true},
    {&Twd97ToWgs84Chain, InputFormat::Tm2, false},
    {&Twd97WithinDatumChain, InputFormat::Tm2, false},
    {&Twd97WithinDatumChain, InputFormat::Tm2, true},
    {&Grs67WithinDatumChain, InputFormat::LonLat, true},
    {&Grs67WithinDatumChain, InputFormat::Tm2, false},
};

struct Point {
    Extended first, second, height;
};

Point RandomPoint(bool readsAngles, std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    return {readsAngles ? 119.5 + 3 * unit(random) : 150000 + 200000 * unit(random),
            readsAngles ? 21.8 + 3.5 * unit(random) : 2420000 + 380000 * unit(random),
            3000 * unit(random)};
}

// Moves one output of `p` (the second if `moveSecond`) next to its nearest rounding edge, within
// a few times the estimates' bound, by one secant step of the matching input. True when it lands
// within the bound.
bool MoveNextToAnEdge(const BatchSettings& settings, bool readsAngles, bool moveSecond, Point& p,
                      std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    const OutputPrecision precision = BatchPrecision(settings);
    const Extended step = readsAngles ? 1e-5L : 1;
    Extended& moved = moveSecond ? p.second : p.first;
    auto output = [&] {
        const BatchValues v = BatchValuesFor(settings, p.first, p.second, p.height);
        return moveSecond ? v.Second : v.First;
    };
    const Extended before = output();
    moved += step;
    const Extended slope = (output() - before) / step;
    moved -= step;
    const double bound = BatchWritesGrid(settings) ? kEstimateMetreBound : kEstimateDegreeBound;
    const Extended target = NearestEdge(before, moveSecond ? precision.Second : precision.First) +
                            bound * 4 * (2 * unit(random) - 1);
    moved += (target - before) / slope;
    return std::fabs(output() - target) < bound;
}

bool ReadsAngles(const Settings& s) {
    return s.chain->Source == Datum::Wgs84 || s.input == InputFormat::LonLat;
}

TEST(EstimatedLines, ReadAsTheChainsOwnNextToEveryRoundingEdge) {
    ParametersGuard guard;
    std::mt19937_64 random(5);
    for (const Settings& s : kSettings) {
        const BatchSettings settings = BatchSettingsFor(s.chain, s.input, s.gridOutput);
        int nearEdges = 0;
        for (int i = 0; i < 3000; ++i) {
            Point p = RandomPoint(ReadsAngles(s), random);
            ASSERT_EQ(EstimatedLine(settings, p.first, p.second, p.height),
                      ChainLine(settings, p.first, p.second, p.height));
            nearEdges += MoveNextToAnEdge(settings, ReadsAngles(s), i % 2 == 1, p, random);
            ASSERT_EQ(EstimatedLine(settings, p.first, p.second, p.height),
                      ChainLine(settings, p.first, p.second, p.height))
                << s.chain->Name << " " << FloatToStrF(p.first, 18) << " "
                << FloatToStrF(p.second, 18);
        }
        EXPECT_GT(nearEdges, 1000) << s.chain->Name;
    }
}

// Points estimated together (PointCodec::ConvertGroup) read as the chain's own too: groups of
// points next to rounding edges, and groups of such points and points anywhere.
TEST(EstimatedLines, GroupsReadAsTheChainsOwnNextToRoundingEdges) {
    ParametersGuard guard;
    std::mt19937_64 random(6);
    for (const Settings& s : kSettings) {
        PointFormat format;
        format.Batch = BatchSettingsFor(s.chain, s.input, s.gridOutput);
        const PointCodec codec(format);
        for (int i = 0; i < 1000; ++i) {
            std::string_view first[kEstimateLanes], second[kEstimateLanes], height[kEstimateLanes];
            std::string texts[kEstimateLanes][3];
            Point p[kEstimateLanes];
            for (int k = 0; k < kEstimateLanes; ++k) {
                p[k] = RandomPoint(ReadsAngles(s), random);
                if (k == 0 || i % 2 == 1)
                    MoveNextToAnEdge(format.Batch, ReadsAngles(s), (i + k) % 2 == 1, p[k], random);
                // The values as the codec reads them back.
                Extended* values[3] = {&p[k].first, &p[k].second, &p[k].height};
                for (int j = 0; j < 3; ++j) {
                    texts[k][j] = FloatToStrF(*values[j], 18);
                    *values[j] = StrToFloat(texts[k][j], '.');
                }
                first[k] = texts[k][0];
                second[k] = texts[k][1];
                height[k] = texts[k][2];
            }
            ConvertedPoint points[kEstimateLanes];
            ASSERT_TRUE(codec.ConvertGroup(first, second, height, points));
            for (int k = 0; k < kEstimateLanes; ++k)
                ASSERT_EQ(points[k].First + " " + points[k].Second,
                          ChainLine(format.Batch, p[k].first, p[k].second, p[k].height))
                    << s.chain->Name << " " << texts[k][0] << " " << texts[k][1];
        }
    }
}

// Lines are converted in groups where all are points; every other line, and the lines of a group
// that fails, alone, with their own numbers: the text, the errors and the warnings' counts are
// those of converting each line by itself.
TEST(EstimatedLines, LinesConvertedInGroupsReadAsEachAlone) {
    ParametersGuard guard;
    PointFormat format;
    format.Batch = BatchSettingsFor(&Grs67ToTwd97Chain, InputFormat::Tm2, true);
    const LineConverter converter(format, false);
    const std::vector<std::string> lines = {
        "E N",                     // a header: fails, and its group goes alone
        "250000 2650000",          //
        "250000.5 2650000.5 12",   //
        "-800000 2650000",         // outside the estimates' region: the chain writes it
        "250001 2650001",          //
        "250002 2650002",          //
        "  ",                      // blank
        "\"250003\",\"2650003\"",  // quoted items
        "250004 2650004",          //
        "250005 abc",              // fails after its group's first lines converted
        "250006 2650006",          //
        "2650007 250007",          // swapped: counted
        "250008 2650008",          //
        "250009 2650009",          //
        "250010",                  // short
        "250011 2650011 9",        //
        "250012 2650012",          //
        "250013 2650013",          //
        "250014 2650014",          //
        "250015 2650015"};         // the last
                                   // the last, alone
    for (const char* lineEnd : {"\n", "\r\n", "\r"})
        for (bool endsWithLineEnd : {true, false})
            for (size_t from = 0; from <= kEstimateLanes; ++from) {  // each line in each place
                std::string text;
                std::string expected;
                std::vector<LineError> expectedErrors;
                FileChecks expectedChecks;
                for (size_t i = from; i < lines.size(); ++i) {
                    text += lines[i];
                    if (i + 1 < lines.size() || endsWithLineEnd) text += lineEnd;
                    std::vector<LineError> errors;
                    FileChecks checks;
                    ConvertLines(converter, lines[i], expected, errors, checks);
                    const size_t number = i - from;
                    for (LineError& e : errors) e.Line += number;
                    expectedErrors.insert(expectedErrors.end(), errors.begin(), errors.end());
                    expectedChecks.Add(checks, number);
                }
                std::string out;
                std::vector<LineError> errors;
                FileChecks checks;
                const size_t count = ConvertLines(converter, text, out, errors, checks);
                SCOPED_TRACE(std::to_string(from) + (endsWithLineEnd ? " ended" : " open"));
                EXPECT_EQ(count, lines.size() - from);
                EXPECT_EQ(out, expected);
                ASSERT_EQ(errors.size(), expectedErrors.size());
                for (size_t i = 0; i < errors.size(); ++i) {
                    EXPECT_EQ(errors[i].Line, expectedErrors[i].Line);
                    EXPECT_EQ(errors[i].Message, expectedErrors[i].Message);
                }
                EXPECT_EQ(checks.Warnings("f"), expectedChecks.Warnings("f"));
                EXPECT_NE(checks.Warnings("f"), "");
            }
}

// -m auto takes each point's zone from its input's island group, the same whether its line is
// converted in a group or alone: each line reads as with the fixed zone of its group (Matsu east
// of 120°E on 119), and the file's warnings are those of the lines alone.
TEST(EstimatedLines, AutoZoneLinesInGroupsReadAsEachAlone) {
    ParametersGuard guard;
    struct AutoLine {
        const char* Text;
        double Zone;
    };
    const AutoLine lines[] = {
        {"120.49 26.37", 119},          // Dongyin
        {"120.0 26.22", 119},           // Beigan
        {"120.6 26.3", 119},            // Matsu's east edge
        {"120.60000000001 26.3", 121},  // just beyond it
        {"119.95 26.16", 119},          // Nangan
        {"121.5645 25.034", 121},       // Taipei 101
        {"119.5664 23.5654", 119},      // Magong
        {"120.1 23.48", 121},           // Waisanding
        {"119.999 24.1", 119},          // the strait, west of 120°E
        {"120.0 24.1", 121},            // the strait, at 120°E
        {"118.32 24.43", 119},          // Kinmen
        {"121.55 22.04", 121},          // Lanyu
        {"120.5 26.0", 119},            // the sea inside Matsu's box
    };
    PointFormat format;
    format.Batch = BatchSettingsFor(&Wgs84ToTwd97Chain, InputFormat::LonLat, true);
    format.AutoZone = true;
    const LineConverter converter(format, false);
    auto onZone = [&](double zone) {
        PointFormat fixed;
        fixed.Batch = format.Batch;
        Conversion about = fixed.Batch.Transform.Value();
        about.Target.CentralMeridian = zone;
        fixed.Batch.Transform = Transformer(about);
        return LineConverter(fixed, false);
    };
    const LineConverter on119 = onZone(119), on121 = onZone(121);
    const size_t count = std::size(lines);
    for (size_t from = 0; from <= kEstimateLanes; ++from) {  // each line in each place
        std::string text, expected, fixedText;
        FileChecks expectedChecks;
        for (size_t i = from; i < count; ++i) {
            text += std::string(lines[i].Text) + "\n";
            std::vector<LineError> errors;
            FileChecks checks, ignored;
            ConvertLines(converter, lines[i].Text, expected, errors, checks);
            expectedChecks.Add(checks, i - from);
            ConvertLines(lines[i].Zone == 119 ? on119 : on121, lines[i].Text, fixedText, errors,
                         ignored);
            EXPECT_TRUE(errors.empty()) << lines[i].Text;
        }
        std::string out;
        std::vector<LineError> errors;
        FileChecks checks;
        ConvertLines(converter, text, out, errors, checks);
        SCOPED_TRACE(from);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(out, fixedText);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(checks.Warnings("f"), expectedChecks.Warnings("f"));
        EXPECT_NE(checks.Warnings("f").find("f: warning: -m auto projected"), std::string::npos);
    }
}

// Table rows too: in groups where all are plain rows of one line, every other row alone, and
// the written rows, errors and counts are those of each row by itself.
TEST(EstimatedLines, TableRowsConvertedInGroupsReadAsEachAlone) {
    ParametersGuard guard;
    PointFormat format;
    format.Batch = BatchSettingsFor(&Grs67ToTwd97Chain, InputFormat::Tm2, true);
    const PointCodec codec(format);
    const std::vector<std::string> records = {
        "ID,E,N,H",                        // the header
        "A,250000,2650000,1",              //
        "B,250000.5,2650000.5,12",         //
        "C,-800000,2650000,0",             // outside the estimates' region
        "D,250001,2650001,",               // no height
        "  ",                              // blank
        "\"E\",\"250002\",\"2650002\",3",  // quoted
        "F,250003,abc,3",                  // fails
        "G,250004,2650004,4",              //
        "\"H\nI\",250005,2650005,5",       // a field across two lines
        "J,2650006,250006,6",              // swapped
        "K,250007",                        // a field missing
        "\xE6\xB8\xAC,250008,2650008,8",   // high bytes
        "L,250009,2650009,9",              //
        "M,250010,2650010,10",             //
        "N,250011,2650011,11",             //
        "O,250012,2650012,12",             //
        "P,250013,2650013,13"};            // the last
    for (const bool append : {false, true}) {
        TableLayout layout;
        layout.Height = 3;
        layout.Append = append;
        const TableRows rows(codec, layout, Charset::Utf8, Charset::Utf8, Charset::Utf8);
        for (size_t from = 1; from <= kEstimateLanes; ++from) {  // each row in each place
            std::string text = records[0] + "\r\n";
            ConvertedRows expected;
            rows.Convert(text, true, expected);
            size_t line = 1;
            for (size_t i = from; i < records.size(); ++i) {
                const std::string record = records[i] + (i + 1 < records.size() ? "\r\n" : "");
                text += record;
                ConvertedRows alone;
                rows.Convert(record, false, alone);
                expected.Text += alone.Text;
                for (RowError e : alone.Errors) {
                    e.Line += line;
                    expected.Errors.push_back(e);
                }
                expected.Checks.Add(alone.Checks, line);
                line += alone.Lines;
            }
            ConvertedRows together;
            rows.Convert(text, true, together);
            SCOPED_TRACE(std::to_string(from) + (append ? " appended" : " in place"));
            EXPECT_EQ(together.Text, expected.Text);
            EXPECT_EQ(together.Lines, line);
            ASSERT_EQ(together.Errors.size(), expected.Errors.size());
            for (size_t i = 0; i < together.Errors.size(); ++i) {
                EXPECT_EQ(together.Errors[i].Line, expected.Errors[i].Line);
                EXPECT_EQ(together.Errors[i].Message, expected.Errors[i].Message);
            }
            EXPECT_EQ(together.Checks.Warnings("f"), expected.Checks.Warnings("f"));
        }
    }
}

// A point next to the edge of its zone is counted by the chain's longitude, not by the
// estimate's: that of the TM2 source about its own meridian (whatever the target's zone), or for
// longitude/latitude input that of the TM2 result.
struct ZoneCase {
    const ConversionChain* chain;
    InputFormat input;
    double edge;
    double targetMeridian = 121;  // for TM2 input; longitude/latitude input takes -m auto
};

class EstimatedZones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(EstimatedZones, TheZoneCountFollowsTheChainsLongitude) {
    ParametersGuard guard;
    const ZoneCase c = GetParam();
    PointFormat format;
    format.Batch = BatchSettingsFor(c.chain, c.input, true);
    Conversion about = format.Batch.Transform.Value();
    about.Target.CentralMeridian = c.targetMeridian;
    format.Batch.Transform = Transformer(about);
    format.AutoZone = true;
    const PointCodec codec(format);
    const Conversion& v = format.Batch.Transform.Value();
    const bool readsAngles = c.input == InputFormat::LonLat;
    // The input whose judged longitude lies on the edge, by secant steps on the first value.
    double first = readsAngles ? c.edge : 250000 + (c.edge - 121) * 102000;
    const double second = readsAngles ? 24 : 2650000;
    auto targetOf = [&](double a) { return c.chain->TargetGeographic(v, a, second, 0, c.input); };
    auto judged = [&](double a) {
        if (readsAngles) return targetOf(a).Longitude;
        return c.chain->Source == Datum::Grs67 ? Grs67Tm2ToGeographic(a, second, 121).Longitude
                                               : Grs80Tm2ToGeographic(a, second, 121).Longitude;
    };
    const double step = readsAngles ? 1e-6 : 0.1;
    for (int i = 0; i < 6; ++i) {
        const Extended lon = judged(first);
        const Extended slope = (judged(first + step) - lon) / step;
        first = static_cast<double>(first + (c.edge - lon) / slope);
    }
    // The inputs on either side, one unit in the last place apart: their longitudes straddle the
    // edge more finely than the estimates can tell.
    for (int n = 0; n < 200; ++n) first = std::nextafter(first, -1e300);
    int outside = 0;
    for (int n = 0; n < 400; ++n, first = std::nextafter(first, 1e300)) {
        const GeographicPoint target = targetOf(first);
        const double meridian = readsAngles ? AutoCentralMeridian(first, second) : c.targetMeridian;
        const GridPoint grid = GridStageAbout(*c.chain, v, target, meridian);
        ConvertedPoint point;
        codec.Convert(FloatToStrF(first, 17), FloatToStrF(second, 17), "", point);
        ASSERT_EQ(point.OutsideZone, OutsideZone(judged(first), readsAngles ? meridian : 121))
            << FloatToStrF(judged(first) - c.edge, 5);
        ASSERT_EQ(point.First, FloatToStrF(grid.Easting, 9));
        ASSERT_EQ(point.Second, FloatToStrF(grid.Northing, 10));
        outside += point.OutsideZone;
    }
    EXPECT_GT(outside, 0);
    EXPECT_LT(outside, 400);
}

// A TM2 point next to the edge of an island group is placed by the chain's result, not by the
// estimate's: Penghu's group ends at 119.80°E, and on zone 121 a point just inside it is counted
// as Penghu's on another zone, one just outside is not counted at all.
TEST(EstimatedAreas, ThePlaceInAGroupFollowsTheChainsResult) {
    ParametersGuard guard;
    PointFormat format;
    format.Batch = BatchSettingsFor(&Twd97ToGrs67Chain, InputFormat::Tm2, true);
    const PointCodec codec(format);
    const Conversion& v = format.Batch.Transform.Value();
    const double edge = 119.80;
    const double northing = 2600000;
    auto longitudeOf = [&](double easting) {
        return Twd97ToGrs67Chain.TargetGeographic(v, easting, northing, 0, InputFormat::Tm2)
            .Longitude;
    };
    double easting = 250000 + (edge - 121) * 102000;
    for (int i = 0; i < 6; ++i) {
        const Extended lon = longitudeOf(easting);
        const Extended slope = (longitudeOf(easting + 0.1) - lon) / 0.1;
        easting = static_cast<double>(easting + (edge - lon) / slope);
    }
    for (int n = 0; n < 200; ++n) easting = std::nextafter(easting, -1e300);
    int inside = 0;
    for (int n = 0; n < 400; ++n, easting = std::nextafter(easting, 1e300)) {
        ConvertedPoint point;
        codec.Convert(FloatToStrF(easting, 17), FloatToStrF(northing, 17), "", point);
        const bool inPenghu = static_cast<double>(longitudeOf(easting)) <= edge;
        ASSERT_EQ(point.Check, inPenghu ? PointCheck::AreaOfWestZone : PointCheck::None)
            << FloatToStrF(longitudeOf(easting) - edge, 5);
        ASSERT_EQ(point.First + " " + point.Second, ChainLine(format.Batch, easting, northing, 0));
        inside += inPenghu;
    }
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, 400);
}

INSTANTIATE_TEST_SUITE_P(
    NextToTheEdges, EstimatedZones,
    ::testing::Values(ZoneCase{&Grs67ToTwd97Chain, InputFormat::LonLat, 119 - kZoneHalfWidth},
                      ZoneCase{&Grs67ToTwd97Chain, InputFormat::LonLat, 121 + kZoneHalfWidth},
                      ZoneCase{&Twd97ToGrs67Chain, InputFormat::Tm2, 121 - kZoneHalfWidth},
                      ZoneCase{&Twd97ToGrs67Chain, InputFormat::Tm2, 121 + kZoneHalfWidth},
                      // A change of zone: the target's edge is far, the source's is judged.
                      ZoneCase{&Twd97WithinDatumChain, InputFormat::Tm2, 121 + kZoneHalfWidth, 119},
                      ZoneCase{&Grs67ToTwd97Chain, InputFormat::Tm2, 121 - kZoneHalfWidth, 119}));

}  // namespace
}  // namespace kestrome
