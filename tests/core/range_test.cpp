// Coordinates and parameters beyond their bounds are errors naming the value, in the chains in
// use and in the reference chains alike; values on the bounds still convert.
#include <gtest/gtest.h>

#include <string>

#include "geodesy/bounds.h"
#include "geodesy/chains.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/reference_chains.h"
#include "geodesy/tm2.h"

namespace kestrome {
namespace {

// Feeds values on and beyond the bounds to the conversion chains, the projection functions and the
// parameter check, and compares the exact error text or expects success. A RangeCase goes through
// both the chain in use and the reference chain for its pair of datums, with Failure turning the
// outcome into a string. The central meridian is set in the global ConversionParameters before a
// conversion and reset afterwards, so that later tests start from the defaults. Parameter cases go
// straight to CheckedParameter and leave that global alone.
struct RangeCase {
    const char* name;
    Datum source, target;
    InputFormat format;
    Extended first, second;
    double centralMeridian;
    const char* message;  // empty: the point converts
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

// An empty string means that the point converted, which matches the empty message of the cases
// that should pass. An exception that is not an Error is not caught here and fails the test.
std::string Failure(const ConversionChain& chain, const RangeCase& c) {
    try {
        chain.Run(ParameterBarConversion(chain.Source, chain.Target), c.first, c.second, 0,
                  c.format);
        return "";
    } catch (const Error& e) {
        return e.what();
    }
}

class RangeErrors : public ::testing::TestWithParam<RangeCase> {
  protected:
    // Runs after a failed case too, so its central meridian does not carry over into the next one.
    void TearDown() override { ConversionParameters = ConversionParametersRecord{}; }
};

TEST_P(RangeErrors, AreReportedByBothPaths) {
    const RangeCase& c = GetParam();
    ConversionParameters.CentralMeridian = c.centralMeridian;
    // The result of the lookup is dereferenced unchecked, so a new case must name a pair of datums
    // that has both a chain and a reference chain.
    EXPECT_EQ(Failure(*FindChain(c.source, c.target), c), c.message);
    EXPECT_EQ(Failure(*FindReferenceChain(c.source, c.target), c), c.message);
}

constexpr auto kLonLat = InputFormat::LonLat;
constexpr auto kTm2 = InputFormat::Tm2;

// The longitude limit applies to the difference from the central meridian without wrapping:
// -179.99 against 121 counts as about 301 degrees, not 59. Output cases report the longitude after
// the datum shift, which is why an input of 20 appears as 20.0007725094907. The messages show up
// to 15 significant digits, so a change to the shift or to number formatting changes the expected
// text.
INSTANTIATE_TEST_SUITE_P(
    Engine, RangeErrors,
    ::testing::Values(
        RangeCase{"LatitudeBeyondNorth", Datum::Wgs84, Datum::Grs67, kLonLat, 121, 91, 121,
                  "Latitude 91 is out of range (-90 to 90)"},
        RangeCase{"LatitudeBeyondSouth", Datum::Grs67, Datum::Twd97, kLonLat, 121, -90.5L, 121,
                  "Latitude -90.5 is out of range (-90 to 90)"},
        RangeCase{"HugeLatitude", Datum::Twd97, Datum::Wgs84, kLonLat, 121, 1e4000L, 121,
                  "Latitude 1E4000 is out of range (-90 to 90)"},
        RangeCase{"LatitudeOnThePole", Datum::Grs67, Datum::Wgs84, kLonLat, 121, -90, 121, ""},
        RangeCase{"NorthingBeyondNorthPole", Datum::Grs67, Datum::Wgs84, kTm2, 250000, 2e7, 121,
                  "Northing 20000000 lies beyond the pole"},
        RangeCase{"NorthingBeyondSouthPole", Datum::Twd97, Datum::Grs67, kTm2, 250000, -2e7, 121,
                  "Northing -20000000 lies beyond the pole"},
        RangeCase{"NorthingAtTheEndOfTheRange", Datum::Twd97, Datum::Wgs84, kTm2, 250000, 1e308,
                  121, "Northing 1E308 lies beyond the pole"},
        RangeCase{"NorthingOnThePole", Datum::Twd97, Datum::Wgs84, kTm2, 250000, 10000965, 121, ""},
        RangeCase{"GridOutputAcrossTheAntimeridian", Datum::Wgs84, Datum::Twd97, kLonLat, 180, 23,
                  121,
                  "Longitude -179.999999940502 lies more than 90 degrees from the central "
                  "meridian 121"},
        RangeCase{"GridOutputFarWest", Datum::Wgs84, Datum::Grs67, kLonLat, 20, 23, 119,
                  "Longitude 20.0007725094907 lies more than 90 degrees from the central "
                  "meridian 119"},
        RangeCase{"GridInputFarEast", Datum::Grs67, Datum::Twd97, kTm2, 1e7, 2544489, 121,
                  "Longitude 212.506810397942 lies more than 90 degrees from the central "
                  "meridian 121"},
        // Longitude and latitude output of a WGS84 target: no grid, no bound on the longitude.
        RangeCase{"NoGridNoLongitudeBound", Datum::Grs67, Datum::Wgs84, kLonLat, 20, 23, 121, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The bounds themselves belong to the values within them.
TEST(RangeBounds, ValuesOnTheBoundsConvert) {
    ConversionParameters.CentralMeridian = 121;
    // 211 is 121 + 90 and 31 below is 121 - 90, the two ends of the range around the central
    // meridian; a millionth of a degree more is refused.
    EXPECT_NO_THROW(Grs80GeodeticToTm2E(211, 0));
    EXPECT_NO_THROW(Grs67GeodeticToTm2N(31, 90));
    EXPECT_THROW(Grs80GeodeticToTm2E(211.000001L, 0), RangeError);
    EXPECT_THROW(Grs80GeodeticToTm2N(121, 90.000001L), RangeError);
    // The northing of the pole is the meridian arc from the equator to 90 degrees, times the scale
    // 0.9999 on the central meridian. That value still converts to latitude 90, while one
    // millimetre more throws.
    const Extended poleNorthing = Grs67MeridianArc(90) * 0.9999L;
    EXPECT_NEAR(double(Grs67Tm2ToLatitude(250000, poleNorthing)), 90, 1e-6);
    EXPECT_THROW(Grs67Tm2ToLatitude(250000, poleNorthing + 1e-3L), RangeError);
    EXPECT_THROW(Grs67FootpointLatitude(-poleNorthing - 1e-3L), RangeError);
    // The general form takes the meridian arc function as an argument and must refuse the same
    // northing as the GRS67 form above.
    EXPECT_THROW(Tm2FootpointLatitude(-poleNorthing - 1e-3L, Grs67MeridianArc), RangeError);
    // This test has no fixture to reset the central meridian, so it does so itself.
    ConversionParameters = ConversionParametersRecord{};
}

struct ParameterCase {
    const char* name;
    Parameter parameter;
    double value;
    const char* message;  // empty: accepted
};
void PrintTo(const ParameterCase& c, std::ostream* os) { *os << c.name; }

class ParameterBounds : public ::testing::TestWithParam<ParameterCase> {};

// An accepted value must come back unchanged. A refused one must throw a RangeError whose text
// names the parameter, the value and the limits.
TEST_P(ParameterBounds, RefuseValuesBeyondThem) {
    const ParameterCase& c = GetParam();
    if (*c.message == '\0') {
        EXPECT_EQ(CheckedParameter(c.parameter, c.value), c.value);
        return;
    }
    try {
        CheckedParameter(c.parameter, c.value);
        // Reached when nothing was thrown; without it, a value accepted by mistake would pass the
        // test unnoticed.
        ADD_FAILURE() << "accepted";
    } catch (const RangeError& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
}

// Both limits are inclusive: meridians of 180 and -180 and a shift of -10000 are accepted, while
// -180.5 and 10000.5 are refused. The three shifts share one range but have their own names in the
// message, so dX, dY and dZ each get a refused case.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ParameterBounds,
    ::testing::Values(ParameterCase{"MeridianEast", Parameter::CentralMeridian, 180, ""},
                      ParameterCase{"MeridianWest", Parameter::CentralMeridian, -180, ""},
                      ParameterCase{"MeridianHuge", Parameter::CentralMeridian, 1e300,
                                    "Central meridian 1E300 is out of range (-180 to 180)"},
                      ParameterCase{"MeridianJustBeyond", Parameter::CentralMeridian, -180.5,
                                    "Central meridian -180.5 is out of range (-180 to 180)"},
                      ParameterCase{"ShiftOnTheBound", Parameter::DZ, -10000, ""},
                      ParameterCase{"ShiftX", Parameter::DX, 1e308,
                                    "Shift dX 1E308 is out of range (-10000 to 10000)"},
                      ParameterCase{"ShiftY", Parameter::DY, 10000.5,
                                    "Shift dY 10000.5 is out of range (-10000 to 10000)"},
                      ParameterCase{"ShiftZ", Parameter::DZ, -20000,
                                    "Shift dZ -20000 is out of range (-10000 to 10000)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrome
