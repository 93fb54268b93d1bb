// Result lines of the batch pages and the command line.
#include "text/batch_line.h"

#include <gtest/gtest.h>

#include <string>

#include "batch_settings_for.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/errors.h"

namespace kestrome {
namespace {

// One conversion and the whole line it must give. The values are texts, as on a page, so that
// reading them is tested together with converting and writing.
struct LineCase {
    const char* Name;
    const ConversionChain* Chain;
    InputFormat Input;
    bool GridOutput;
    const char* First;
    const char* Second;
    const char* Expected;
};

// ConversionParameters is shared by the tests of the process, so it is reset on both sides of each
// case: a changed shift left by another test would alter the expected digits, and none may leak
// out of here.
class BatchLineTest : public ::testing::TestWithParam<LineCase> {
  protected:
    void SetUp() override { ConversionParameters = ConversionParametersRecord{}; }
    void TearDown() override { ConversionParameters = ConversionParametersRecord{}; }
};

TEST_P(BatchLineTest, WritesThePagesText) {
    const LineCase& c = GetParam();
    // No precision is passed, so it stays 0 and the digits are those chosen for the chain and
    // output.
    BatchSettings settings = BatchSettingsFor(c.Chain, c.Input, c.GridOutput);
    EXPECT_EQ(BatchResultLine(settings, c.First, c.Second, '.'), c.Expected);
}

// The sample points and their converted values, written with the pages' precisions: two
// decimals of TM2 from WGS84, three between GRS67 and TWD97, six decimals of degrees.
const LineCase kLineCases[] = {
    {"Wgs84ToGrs67Grid", &Wgs84ToGrs67Chain, InputFormat::Tm2, true, "121", "23",
     "249171.11 2544488.53"},
    {"Wgs84ToGrs67LonLat", &Wgs84ToGrs67Chain, InputFormat::Tm2, false, "121", "23",
     "120.991914 23.001775"},
    {"Wgs84ToTwd97Grid", &Wgs84ToTwd97Chain, InputFormat::Tm2, true, "121", "23",
     "250000.01 2544283.14"},
    // 121.000000086661 and 23.0000001621043: the trailing zeros are dropped.
    {"Wgs84ToTwd97LonLat", &Wgs84ToTwd97Chain, InputFormat::Tm2, false, "121", "23", "121 23"},
    {"Grs67ToWgs84Tm2", &Grs67ToWgs84Chain, InputFormat::Tm2, true, "249158.6432479",
     "2544489.3730125", "120.999878 23.000008"},
    // A WGS84 target has no grid: the output choice does not matter.
    {"Grs67ToWgs84Tm2GridChoice", &Grs67ToWgs84Chain, InputFormat::Tm2, false, "249158.6432479",
     "2544489.3730125", "120.999878 23.000008"},
    {"Grs67ToTwd97Grid", &Grs67ToTwd97Chain, InputFormat::Tm2, true, "249158.6432479",
     "2544489.3730125", "249987.543 2544283.99"},
    {"Grs67ToTwd97LonLat", &Grs67ToTwd97Chain, InputFormat::Tm2, false, "249158.6432479",
     "2544489.3730125", "120.999878 23.000008"},
    {"Twd97ToWgs84Tm2", &Twd97ToWgs84Chain, InputFormat::Tm2, true, "249158.6432479",
     "2544489.3730125", "120.991792 23.001862"},
    {"Twd97ToGrs67Grid", &Twd97ToGrs67Chain, InputFormat::Tm2, true, "249158.6432479",
     "2544489.3730125", "248329.737 2544694.758"},
    {"Twd97ToGrs67LonLat", &Twd97ToGrs67Chain, InputFormat::Tm2, false, "249158.6432479",
     "2544489.3730125", "120.983706 23.003637"},
    // The same two numbers read as longitude and latitude: the GRS67 TM2 sample point again.
    {"Grs67ToWgs84LonLatInput", &Grs67ToWgs84Chain, InputFormat::LonLat, true, "120.99179254697",
     "23.001782952164", "120.999878 23.000008"},
    // Texts are read by the number rules: spaces around, exponent.
    {"NumberRules", &Wgs84ToGrs67Chain, InputFormat::Tm2, true, " 1.21e2 ", "+23.0",
     "249171.11 2544488.53"},
};

// Name becomes the end of the test's name, so it has to be unique in the table and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Pages, BatchLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// "abc" would raise a ConversionError if it were read. Getting an empty line shows that both texts
// are checked for emptiness before either is converted, whichever side the empty one is on.
TEST(BatchLine, EmptyTextGivesEmptyLineWithoutReadingTheOther) {
    BatchSettings settings = BatchSettingsFor(&Grs67ToTwd97Chain, InputFormat::Tm2, true);
    EXPECT_EQ(BatchResultLine(settings, "", "abc", '.'), "");
    EXPECT_EQ(BatchResultLine(settings, "abc", "", '.'), "");
    EXPECT_EQ(BatchResultLine(settings, "", "", '.'), "");
}

// With "1,5" and "x1" both texts are bad, and the message has to quote the first. The row with
// "x1" alone shows that the second is read once the first has passed.
TEST(BatchLine, TextThatIsNotANumberRaisesTheConversionErrorOfTheFirstBadText) {
    BatchSettings settings = BatchSettingsFor(&Grs67ToWgs84Chain, InputFormat::Tm2, true);
    struct {
        const char* First;
        const char* Second;
        const char* Message;
    } cases[] = {
        {"abc", "2544489", "'abc' is not a valid floating point value"},
        {"249158", "x1", "'x1' is not a valid floating point value"},
        {"1,5", "x1", "'1,5' is not a valid floating point value"},
        // A blank is a character: the text is not empty, and not a number.
        {" ", "2544489", "' ' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        try {
            BatchResultLine(settings, c.First, c.Second, '.');
            // Reached only when nothing was thrown; without it such a case would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.First << " " << c.Second;
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

// The separator given replaces the point instead of being accepted beside it: with ',' the text
// "121.0" is refused. Both numbers are written with it too, and a blank still parts them.
TEST(BatchLine, DecimalSeparatorAppliesToReadingAndWriting) {
    BatchSettings settings = BatchSettingsFor(&Wgs84ToGrs67Chain, InputFormat::Tm2, false);
    EXPECT_EQ(BatchResultLine(settings, "121,0", "23", ','), "120,991914 23,001775");
    EXPECT_THROW(BatchResultLine(settings, "121.0", "23", ','), ConversionError);
}

TEST(BatchLine, PrecisionPerValue) {
    struct {
        const ConversionChain* Chain;
        bool Grid;
        OutputPrecision Expected;
    } cases[] = {
        {&Wgs84ToGrs67Chain, true, {8, 9}},  {&Wgs84ToGrs67Chain, false, {9, 8}},
        {&Wgs84ToTwd97Chain, true, {8, 9}},  {&Wgs84ToTwd97Chain, false, {9, 8}},
        {&Grs67ToTwd97Chain, true, {9, 10}}, {&Grs67ToTwd97Chain, false, {9, 8}},
        {&Twd97ToGrs67Chain, true, {9, 10}}, {&Twd97ToGrs67Chain, false, {9, 8}},
        {&Grs67ToWgs84Chain, true, {9, 8}},  {&Twd97ToWgs84Chain, true, {9, 8}},
    };
    for (const auto& c : cases) {
        OutputPrecision p = BatchPrecision(BatchSettingsFor(c.Chain, InputFormat::Tm2, c.Grid));
        EXPECT_EQ(p.First, c.Expected.First) << c.Chain->Name << " grid " << c.Grid;
        EXPECT_EQ(p.Second, c.Expected.Second) << c.Chain->Name << " grid " << c.Grid;
    }
    // A precision other than 0 replaces both values, which would be 9 and 10 for this chain.
    OutputPrecision p =
        BatchPrecision(BatchSettingsFor(&Grs67ToTwd97Chain, InputFormat::Tm2, true, 4));
    EXPECT_EQ(p.First, 4);
    EXPECT_EQ(p.Second, 4);
}

TEST(BatchLine, PrecisionOverrideAppliesToBothNumbers) {
    // 249171.1059 and 2544488.5270 with six digits: the northing no longer fits in fixed
    // notation.
    BatchSettings settings = BatchSettingsFor(&Wgs84ToGrs67Chain, InputFormat::Tm2, true, 6);
    EXPECT_EQ(BatchResultLine(settings, "121", "23", '.'), "249171 2.54449E6");
    // The precision is taken from the settings at each call, so it can change between lines. Ten
    // digits leave four decimals to the easting and three to the northing.
    settings.Precision = 10;
    EXPECT_EQ(BatchResultLine(settings, "121", "23", '.'), "249171.1059 2544488.527");
}

TEST(BatchLine, HeightChangesTheResult) {
    ConversionParameters = ConversionParametersRecord{};
    // Fifteen digits, so that a small change in the coordinates is not rounded away before the
    // texts are compared.
    BatchSettings settings = BatchSettingsFor(&Grs67ToTwd97Chain, InputFormat::Tm2, true, 15);
    std::string atZero = BatchResultLine(settings, "249158.6432479", "2544489.3730125", '.');
    std::string atHundred =
        BatchResultLine(settings, "249158.6432479", "2544489.3730125", '.', 100);
    EXPECT_NE(atZero, atHundred);
}

// Which stages run: a chain whose stages record the calls and whose grid stage faults.
int gridCalls = 0;
// Hands the values on unchanged, so the numbers that reach the next stage are known.
CartesianTriple FakeCartesian(const Conversion&, Extended first, Extended second, Extended height,
                              InputFormat) {
    return {first, second, height};
}
// Adding 1 makes the stage visible: "1" and "2" come out as "2 3", which an echo of the input
// could not give.
GeographicPoint FakeGeographic(const Conversion&, const CartesianTriple& p) {
    return {p.X + 1, p.Y + 1};
}
// The call is counted before the throw, so it is recorded although the stage gives no result.
GridPoint FaultingGrid(const Conversion&, const GeographicPoint&) {
    ++gridCalls;
    throw FloatingPointError(FloatFault::DivisionByZero);
}

// From Wgs84 the grid stage runs only for grid output. Between Grs67 and Twd97 it runs for
// longitude and latitude as well, so a fault in it fails the line even though its result would not
// be written.
TEST(BatchLine, GridStageRunsWhenTheLineOrThePageNeedsIt) {
    struct {
        Datum Source, Target;
        bool Grid;
        bool RunsGridStage;
    } cases[] = {
        {Datum::Wgs84, Datum::Grs67, true, true},
        {Datum::Wgs84, Datum::Grs67, false, false},  // stages 1 and 2 only
        {Datum::Wgs84, Datum::Twd97, false, false},
        {Datum::Grs67, Datum::Twd97, true, true},
        {Datum::Grs67, Datum::Twd97, false, true},  // the whole chain whatever the output
        {Datum::Twd97, Datum::Grs67, false, true},
    };
    for (const auto& c : cases) {
        ConversionChain chain{"Fake",        c.Source,       c.Target,
                              FakeCartesian, FakeGeographic, FaultingGrid};
        BatchSettings settings = BatchSettingsFor(&chain, InputFormat::Tm2, c.Grid);
        // The counter outlives each case, so it starts again here.
        gridCalls = 0;
        if (c.RunsGridStage) {
            EXPECT_THROW(BatchResultLine(settings, "1", "2", '.'), FloatingPointError);
        } else {
            EXPECT_EQ(BatchResultLine(settings, "1", "2", '.'), "2 3");
        }
        EXPECT_EQ(gridCalls, c.RunsGridStage ? 1 : 0);
    }
    // This chain has no grid stage to call. Getting "2 3" although grid output is asked for shows
    // that a Wgs84 target stops after the second stage.
    ConversionChain toWgs84{"Fake",        Datum::Grs67,   Datum::Wgs84,
                            FakeCartesian, FakeGeographic, nullptr};
    EXPECT_EQ(BatchResultLine(BatchSettingsFor(&toWgs84, InputFormat::Tm2, true), "1", "2", '.'),
              "2 3");
}

// Each change of ConversionParameters is followed by a new Transformer made from
// ParameterBarConversion. The line must differ once DX is 0 and come back exactly when the
// defaults do.
TEST(BatchLine, ShiftParametersAreReadAtEveryLine) {
    BatchSettings settings = BatchSettingsFor(&Wgs84ToGrs67Chain, InputFormat::Tm2, true);
    ConversionParameters = ConversionParametersRecord{};
    settings.Transform = Transformer(ParameterBarConversion(Datum::Wgs84, Datum::Grs67));
    std::string before = BatchResultLine(settings, "121", "23", '.');
    ConversionParameters.DX = 0;
    settings.Transform = Transformer(ParameterBarConversion(Datum::Wgs84, Datum::Grs67));
    std::string after = BatchResultLine(settings, "121", "23", '.');
    // Besides preparing the last comparison, this leaves the shared record at its defaults for the
    // tests that follow.
    ConversionParameters = ConversionParametersRecord{};
    settings.Transform = Transformer(ParameterBarConversion(Datum::Wgs84, Datum::Grs67));
    EXPECT_NE(before, after);
    EXPECT_EQ(BatchResultLine(settings, "121", "23", '.'), before);
}

}  // namespace
}  // namespace kestrome
