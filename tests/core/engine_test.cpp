// Worked values of the engine: constants, geodetic-Cartesian conversion, TM2 both ways, the
// frame operations and the six chains, plus the floating-point faults.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "geodesy/cartesian.h"
#include "geodesy/chains.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/tm2.h"

namespace kestrome {
namespace {

// True when `actual` shows as `expected` with 15 significant digits.
::testing::AssertionResult Shows15(Extended actual, Extended expected) {
    // The unit is one step in the 15th significant digit. For 5035093.81989769 the logarithm is
    // about 6.7, floored to 6, less 14 gives 1e-8, so a difference up to 5e-9 passes. Taking the
    // absolute value first lets negative coordinates through the logarithm.
    Extended unit = std::pow(10.0L, std::floor(std::log10(std::fabs(expected))) - 14);
    if (std::fabs(actual - expected) <= 0.5L * unit) return ::testing::AssertionSuccess();
    // Seventeen digits show two more than the comparison looks at, so a near miss can be told from
    // a wrong value.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17Lg", actual);
    return ::testing::AssertionFailure() << "got " << buffer;
}

::testing::AssertionResult Shows17(Extended actual, Extended expected) {
    // The limit is absolute, half a step in the 19th decimal. That equals 17 significant digits
    // just for values between 0.001 and 0.01, such as the squared eccentricities near 0.0067; a
    // value of another size needs another limit.
    if (std::fabs(actual - expected) <= 0.5e-19L) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs by " << double(actual - expected);
}

// The conversions read the global ConversionParameters, and several tests below write to it.
// Resetting it on both sides of a test keeps the order of tests from mattering, and also protects
// tests outside this fixture when a body ends early on a fatal assertion.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { ConversionParameters = ConversionParametersRecord{}; }
    void TearDown() override { ConversionParameters = ConversionParametersRecord{}; }
};

TEST_F(EngineTest, ConstantsHoldTheStatedValues) {
    EXPECT_EQ(ConversionParameters.CentralMeridian, 121.0);
    EXPECT_EQ(ConversionParameters.DX, -752.0);
    EXPECT_EQ(ConversionParameters.DY, -358.0);
    EXPECT_EQ(ConversionParameters.DZ, -179.0);
    // The flattening is 1/v with v first rounded to a 64-bit float, not the nearest to 1/v.
    EXPECT_EQ(Wgs84Ellipsoid.Flattening, 0.0033528106647474804386L);
    // A flattening worked out directly in extended precision would land on this other value, so
    // the pair of checks pins the route as well as the number.
    EXPECT_NE(Wgs84Ellipsoid.Flattening, 1.0L / 298.257223563L);
    EXPECT_EQ(Grs67Ellipsoid.Flattening, 0.0033529237177967897757L);
    EXPECT_EQ(Grs80Ellipsoid.Flattening, 0.0033528106811836375442L);
    EXPECT_TRUE(Shows17(EccentricitySquared(Wgs84Ellipsoid), 0.0066943799901413165L));
    EXPECT_TRUE(Shows17(EccentricitySquared(Grs80Ellipsoid), 0.0066943800229034160L));
    EXPECT_TRUE(Shows17(EccentricitySquared(Grs67Ellipsoid), 0.0066946053381362153L));
    // This constant is not the squared eccentricity that follows from the GRS67 flattening:
    // 0.00669454185 here against 0.00669460534 in the check before. Replacing one by the other
    // fails the test.
    EXPECT_EQ(Grs67CartesianE2, 0.0066945418500000001064L);
    EXPECT_EQ(static_cast<double>(DegToRad), M_PI / 180);
    // The narrowing in the check before hides the low bits of DegToRad; this product exposes them.
    // The stated value lies about 3.6e-17 below 121 times pi/180, while extended steps near 2 are
    // about 2.2e-19, so a DegToRad closer to pi/180 would fail here.
    EXPECT_EQ(121 * DegToRad, 2.1118483949131387524L);
}

struct WorkedValue {
    const char* name;
    // Deferring the call means it runs inside the test body, after SetUp has restored the default
    // parameters, and not while the table is being built.
    std::function<Extended()> compute;
    Extended expected;
    Extended tolerance;  // 0: must show as `expected` with 15 significant digits
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in its reports;
// without it the parameter would appear as raw bytes.
void PrintTo(const WorkedValue& v, std::ostream* os) { *os << v.name; }

// EngineTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. Using TestWithParam here would bring in a second Test base.
class WorkedValues : public EngineTest, public ::testing::WithParamInterface<WorkedValue> {};

TEST_P(WorkedValues, Match) {
    const WorkedValue& v = GetParam();
    Extended actual = v.compute();
    // Rows with a tolerance are compared as doubles. That loses nothing that matters: near 2544489
    // a double step is about 4.7e-10, against a tolerance of 1e-7, and near 121 it is about
    // 1.4e-14, against 1e-12.
    if (v.tolerance == 0)
        EXPECT_TRUE(Shows15(actual, v.expected));
    else
        EXPECT_NEAR(static_cast<double>(actual), static_cast<double>(v.expected),
                    static_cast<double>(v.tolerance));
}

Extended ChainField(const ConversionChain& chain, Extended first, Extended second,
                    InputFormat format, Extended ChainResult::*field) {
    return chain.Run(ParameterBarConversion(chain.Source, chain.Target), first, second, 0, format).*
           field;
}

// The two pairs describe one point on GRS67, in metres and in degrees. Forward rows take the
// degrees and expect the metres, inverse rows do the opposite, so the four numbers must change
// together.
constexpr Extended kSampleE = 249158.6432479L, kSampleN = 2544489.3730125L;
constexpr Extended kSampleLon = 120.99179254697L, kSampleLat = 23.001782952164L;

// Geodetic arguments go longitude, latitude, height, and the Z functions take no longitude. A row
// with tolerance 0 needs its expected value written to 15 significant digits and not equal to
// zero, because the digit check takes its logarithm.
const WorkedValue kWorkedValues[] = {
    // Geodetic to Cartesian.
    {"Wgs84X", [] { return Wgs84GeodeticToX(121, 23, 0); }, -3025389.58948557L, 0},
    {"Wgs84Y", [] { return Wgs84GeodeticToY(121, 23, 0); }, 5035093.81989769L, 0},
    {"Wgs84Z", [] { return Wgs84GeodeticToZ(23, 0); }, 2476719.33009135L, 0},
    {"Grs80X", [] { return Grs80GeodeticToX(121, 23, 0); }, -3025389.58949314L, 0},
    {"Grs80Y", [] { return Grs80GeodeticToY(121, 23, 0); }, 5035093.81991029L, 0},
    {"Grs80Z", [] { return Grs80GeodeticToZ(23, 0); }, 2476719.33001586L, 0},
    {"Grs67X", [] { return Grs67GeodeticToX(121, 23, 0); }, -3025400.53666718L, 0},
    {"Grs67Y", [] { return Grs67GeodeticToY(121, 23, 0); }, 5035112.03906743L, 0},
    {"Grs67Z", [] { return Grs67GeodeticToZ(23, 0); }, 2476727.88835956L, 0},
    {"Wgs84XHeight100", [] { return Wgs84GeodeticToX(121, 23, 100); }, -3025436.99899034L, 0},
    {"Wgs84YHeight100", [] { return Wgs84GeodeticToY(121, 23, 100); }, 5035172.72256374L, 0},
    {"Wgs84ZHeight100", [] { return Wgs84GeodeticToZ(23, 100); }, 2476758.40320420L, 0},
    // Cartesian to geodetic: one pass of the latitude iteration.
    {"BackLongitude",
     [] {
         // Feeding in the computed coordinates rather than the rounded table values keeps input
         // rounding out of the 15-digit comparison.
         return CartesianToLongitude(Wgs84GeodeticToX(121, 23, 0), Wgs84GeodeticToY(121, 23, 0));
     },
     121, 0},
    {"BackLatitude",
     [] {
         return Wgs84CartesianToLatitude(Wgs84GeodeticToX(121, 23, 0), Wgs84GeodeticToY(121, 23, 0),
                                         Wgs84GeodeticToZ(23, 0));
     },
     23, 0},
    {"OnePassLatitudeHeight100",
     [] {
         // At height 0 the single pass returns 23 itself, but at 100 m it stops 1.24e-8 degrees
         // high, roughly 1.4 mm on the ground. The expected value records that remainder, so
         // adding further passes would fail this row.
         return Wgs84CartesianToLatitude(Wgs84GeodeticToX(121, 23, 100),
                                         Wgs84GeodeticToY(121, 23, 100), Wgs84GeodeticToZ(23, 100));
     },
     23.0000000123575L, 0},
    {"ShiftedLongitude",
     [] {
         // 752, 358 and 179 are the default DX, DY and DZ with their signs turned. This row and
         // the next rebuild the WGS84 to GRS67 chain by hand, and their expected values equal
         // those of the Wgs84ToGrs67Lon and Wgs84ToGrs67Lat rows.
         return CartesianToLongitude(Wgs84GeodeticToX(121, 23, 0) + 752,
                                     Wgs84GeodeticToY(121, 23, 0) + 358);
     },
     120.991914121308L, 0},
    {"ShiftedLatitudeOnePass",
     [] {
         return Grs67CartesianToLatitude(Wgs84GeodeticToX(121, 23, 0) + 752,
                                         Wgs84GeodeticToY(121, 23, 0) + 358,
                                         Wgs84GeodeticToZ(23, 0) + 179);
     },
     23.0017753181922L, 0},
    {"LongitudeQuadrant1", [] { return CartesianToLongitude(1, 1); }, 45, 0},
    {"LongitudeQuadrant2", [] { return CartesianToLongitude(-1, 1); }, 135, 0},
    {"LongitudeQuadrant3", [] { return CartesianToLongitude(-1, -1); }, -135, 0},
    {"LongitudeQuadrant4", [] { return CartesianToLongitude(1, -1); }, -45, 0},
    // TM2 forward.
    {"Grs67Easting", [] { return Grs67GeodeticToTm2E(kSampleLon, kSampleLat); }, kSampleE, 1e-7L},
    {"Grs67Northing", [] { return Grs67GeodeticToTm2N(kSampleLon, kSampleLat); }, kSampleN, 1e-7L},
    {"Grs80Easting", [] { return Grs80GeodeticToTm2E(kSampleLon, kSampleLat); }, 249158.6463L,
     5e-5L},
    {"Grs80Northing", [] { return Grs80GeodeticToTm2N(kSampleLon, kSampleLat); }, 2544480.5799L,
     5e-5L},
    {"Latitude0Easting", [] { return Grs67GeodeticToTm2E(122, 0); }, 361314.4499L, 5e-5L},
    {"Latitude90Easting", [] { return Grs67GeodeticToTm2E(123, 90); }, 250000, 1e-9L},
    {"Latitude90NorthingGrs67", [] { return Grs67GeodeticToTm2N(123, 90); }, 10001001.19L, 5e-3L},
    {"Latitude90NorthingGrs80", [] { return Grs80GeodeticToTm2N(123, 90); }, 10000965.53L, 5e-3L},
    // TM2 inverse.
    {"Grs67InverseLongitude", [] { return Grs67Tm2ToLongitude(kSampleE, kSampleN); }, kSampleLon,
     1e-12L},
    {"Grs67InverseLatitude", [] { return Grs67Tm2ToLatitude(kSampleE, kSampleN); }, kSampleLat,
     1e-12L},
    {"Grs80InverseLongitude", [] { return Grs80Tm2ToLongitude(kSampleE, kSampleN); }, 120.9917925L,
     5e-8L},
    {"Grs80InverseLatitude", [] { return Grs80Tm2ToLatitude(kSampleE, kSampleN); }, 23.0018624L,
     5e-8L},
    // Seven-parameter transformation.
    {"HelmertXofX",
     [] {
         // An input along a single axis separates the parts of the transformation. Of the 0.0167 m
         // lost here, 0.0067 is the shift that also appears in X when the input lies on Y or Z,
         // and the remaining 0.0100 is a scale change of one part in a hundred million.
         return Wgs84CartesianToTwd97({1000000, 0, 0}).X;
     },
     999999.983299991L, 0},
    {"HelmertYofX",
     [] {
         return Wgs84CartesianToTwd97({1000000, 0, 0}).Y;
     },
     -0.00609994074031202L, 0},
    {"HelmertZofX",
     [] {
         return Wgs84CartesianToTwd97({1000000, 0, 0}).Z;
     },
     0.0184999911419395L, 0},
    {"HelmertXofY",
     [] {
         // The rotations show in the last digits alone: X is -0.00670000588 for input on Y and
         // -0.00670000863 for input on Z. A looser comparison would miss a swapped or sign-changed
         // rotation.
         return Wgs84CartesianToTwd97({0, 1000000, 0}).X;
     },
     -0.00670000587968798L, 0},
    {"HelmertYofY",
     [] {
         return Wgs84CartesianToTwd97({0, 1000000, 0}).Y;
     },
     999999.983900062L, 0},
    {"HelmertZofY",
     [] {
         return Wgs84CartesianToTwd97({0, 1000000, 0}).Z;
     },
     0.0184999858899566L, 0},
    {"HelmertXofZ",
     [] {
         return Wgs84CartesianToTwd97({0, 0, 1000000}).X;
     },
     -0.00670000863193953L, 0},
    {"HelmertYofZ",
     [] {
         return Wgs84CartesianToTwd97({0, 0, 1000000}).Y;
     },
     -0.00609993281995658L, 0},
    {"HelmertZofZ",
     [] {
         // The same scale change works against a positive shift here: 0.0185 less 0.0100 leaves
         // 0.0085 m above the input.
         return Wgs84CartesianToTwd97({0, 0, 1000000}).Z;
     },
     1000000.00849999L, 0},
    // Chains from WGS84.
    {"Wgs84ToTwd97X", [] { return Wgs84ToTwd97(121, 23, 0).CartesianX; }, -3025389.56593167L, 0},
    {"Wgs84ToTwd97Y", [] { return Wgs84ToTwd97(121, 23, 0).CartesianY; }, 5035093.76344683L, 0},
    {"Wgs84ToTwd97Z", [] { return Wgs84ToTwd97(121, 23, 0).CartesianZ; }, 2476719.32382412L, 0},
    {"Wgs84ToTwd97Lon", [] { return Wgs84ToTwd97(121, 23, 0).Longitude; }, 121.000000086661L, 0},
    {"Wgs84ToTwd97Lat", [] { return Wgs84ToTwd97(121, 23, 0).Latitude; }, 23.0000001621043L, 0},
    {"Wgs84ToTwd97E", [] { return Wgs84ToTwd97(121, 23, 0).Easting; }, 250000.0089L, 5e-5L},
    {"Wgs84ToTwd97N", [] { return Wgs84ToTwd97(121, 23, 0).Northing; }, 2544283.1427L, 5e-5L},
    {"Wgs84ToGrs67Lon", [] { return Wgs84ToGrs67(121, 23, 0).Longitude; }, 120.991914121308L, 0},
    {"Wgs84ToGrs67Lat", [] { return Wgs84ToGrs67(121, 23, 0).Latitude; }, 23.0017753181922L, 0},
    {"Wgs84ToGrs67E", [] { return Wgs84ToGrs67(121, 23, 0).Easting; }, 249171.1059L, 5e-5L},
    {"Wgs84ToGrs67N", [] { return Wgs84ToGrs67(121, 23, 0).Northing; }, 2544488.5270L, 5e-5L},
};
// The row name becomes part of the test name, so it must be unique in the table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engine, WorkedValues, ::testing::ValuesIn(kWorkedValues),
                         [](const auto& info) { return std::string(info.param.name); });

// The unchanged TM2 sample point through the four chains from GRS67 and TWD97.
struct SampleChain {
    const char* name;
    const ConversionChain* chain;
    // Grid values stand before the geographic ones, so mind the order when adding a row. Chains
    // that end in WGS84 carry 0 for easting and northing as fillers, which are not compared.
    Extended x, y, z, easting, northing, longitude, latitude;
};
void PrintTo(const SampleChain& s, std::ostream* os) { *os << s.name; }

class SampleChains : public EngineTest, public ::testing::WithParamInterface<SampleChain> {};

TEST_P(SampleChains, MatchWorkedValues) {
    const SampleChain& s = GetParam();
    // The same pair of metres is read in the source datum of the chain under test, so the GRS67
    // and TWD97 rows describe different places on the ground.
    ChainResult r = s.chain->Run(ParameterBarConversion(s.chain->Source, s.chain->Target), kSampleE,
                                 kSampleN, 0, InputFormat::Tm2);
    EXPECT_NEAR(double(r.CartesianX), double(s.x), 1e-3);
    EXPECT_NEAR(double(r.CartesianY), double(s.y), 1e-3);
    EXPECT_NEAR(double(r.CartesianZ), double(s.z), 1e-3);
    EXPECT_NEAR(double(r.Longitude), double(s.longitude), 1e-9);
    EXPECT_NEAR(double(r.Latitude), double(s.latitude), 1e-9);
    // The flag in the result must agree with what the chain says about itself, since callers can
    // consult either before reading the grid fields.
    EXPECT_EQ(r.HasGrid, s.chain->HasGrid());
    if (r.HasGrid) {
        EXPECT_NEAR(double(r.Easting), double(s.easting), 1e-4);
        EXPECT_NEAR(double(r.Northing), double(s.northing), 1e-4);
        // The chains between GRS67 and TWD97 deliver 64-bit grid values.
        EXPECT_EQ(r.Easting, static_cast<double>(r.Easting));
        // Narrowing to double and widening again leaves a value unchanged just when it has no bits
        // beyond a double's 53, which is what this equality tests.
        EXPECT_EQ(r.Northing, static_cast<double>(r.Northing));
    }
}

// The rows can be checked against one another: the Cartesian values of Twd97ToGrs67 are those of
// Twd97ToWgs84 plus 752, 358 and 179, the default shift reversed.
INSTANTIATE_TEST_SUITE_P(
    Engine, SampleChains,
    ::testing::Values(SampleChain{"Grs67ToWgs84", &Grs67ToWgs84Chain, -3024639.513L, 5035479.228L,
                                  2476909.643L, 0, 0, 120.999878394L, 23.000007648L},
                      SampleChain{"Grs67ToTwd97", &Grs67ToTwd97Chain, -3025391.489L, 5035121.172L,
                                  2476730.636L, 249987.5427L, 2544283.9896L, 120.999878480L,
                                  23.000007810L},
                      SampleChain{"Twd97ToWgs84", &Twd97ToWgs84Chain, -3024626.820L, 5035458.120L,
                                  2476909.185L, 0, 0, 120.991792426L, 23.001862198L},
                      SampleChain{"Twd97ToGrs67", &Twd97ToGrs67Chain, -3023874.820L, 5035816.120L,
                                  2477088.185L, 248329.7368L, 2544694.7581L, 120.983706324L,
                                  23.003637099L}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, CentralMeridianPoints) {
    EXPECT_EQ(Grs67GeodeticToTm2E(121, 23.5L), 250000);
    // On the central meridian the northing reduces to the meridian arc times the scale.
    // Extended(0.9999) widens the 64-bit literal, whose bits differ from 0.9999L, and the
    // comparison is exact, so the spelling matters.
    EXPECT_EQ(Grs80GeodeticToTm2N(121, 23.5L), Grs80MeridianArc(23.5L) * Extended(0.9999));
    EXPECT_EQ(Grs67Tm2ToLongitude(250000, 2600000), 121);
    // On the equator the northing is exactly 0 even four degrees away from the central meridian.
    EXPECT_EQ(Grs67GeodeticToTm2N(125, 0), 0);
    ConversionParameters.CentralMeridian = 119;
    EXPECT_NEAR(double(Grs67GeodeticToTm2E(119.5L, 23.5L)), 301066.0407, 5e-5);
    EXPECT_NEAR(double(Grs67GeodeticToTm2N(119.5L, 23.5L)), 2599749.1838, 5e-5);
    // The same grid point gave 121 before the change, so the inverse reads the central meridian at
    // call time too.
    EXPECT_EQ(Grs67Tm2ToLongitude(250000, 2600000), 119);
}

TEST_F(EngineTest, ParametersApplyAtTheNextCall) {
    ChainResult before = Wgs84ToGrs67(121, 23, 0);
    ChainResult twdBefore = Wgs84ToTwd97(121, 23, 0);
    ConversionParameters.DX = -700;
    EXPECT_NE(Wgs84ToGrs67(121, 23, 0).Longitude, before.Longitude);
    // DX belongs to the GRS67 shift; the TWD97 chain uses the seven-parameter transformation and
    // must not react to it.
    EXPECT_EQ(Wgs84ToTwd97(121, 23, 0).Longitude, twdBefore.Longitude);
    ConversionParameters.DX = 0;
    ConversionParameters.DY = 0;
    ConversionParameters.DZ = 0;
    // The ellipsoid still changes.
    EXPECT_NE(Wgs84ToGrs67(121, 23, 0).Latitude, 23);
}

TEST_F(EngineTest, RoundTripsAcrossTaiwan) {
    // Both steps are exact in binary, so the loops reach their upper ends: nine latitudes by nine
    // longitudes, up to one degree either side of the central meridian. The limit of 1e-9 degrees
    // is about 0.1 mm.
    for (Extended lat = 21.5L; lat <= 25.5L; lat += 0.5L)
        for (Extended dlon = -1; dlon <= 1; dlon += 0.25L) {
            Extended lon = 121 + dlon;
            Extended e = Grs80GeodeticToTm2E(lon, lat), n = Grs80GeodeticToTm2N(lon, lat);
            EXPECT_NEAR(double(Grs80Tm2ToLongitude(e, n)), double(lon), 1e-9);
            EXPECT_NEAR(double(Grs80Tm2ToLatitude(e, n)), double(lat), 1e-9);
            e = Grs67GeodeticToTm2E(lon, lat), n = Grs67GeodeticToTm2N(lon, lat);
            EXPECT_NEAR(double(Grs67Tm2ToLongitude(e, n)), double(lon), 1e-9);
            EXPECT_NEAR(double(Grs67Tm2ToLatitude(e, n)), double(lat), 1e-9);
        }
    // The opposite direction starts from the grid, 100 km either side of the false easting of
    // 250000, so errors that cancel when starting from degrees can still show.
    for (Extended e = 150000; e <= 350000; e += 50000)
        for (Extended n = 2400000; n <= 2800000; n += 100000) {
            Extended lon = Grs67Tm2ToLongitude(e, n), lat = Grs67Tm2ToLatitude(e, n);
            EXPECT_NEAR(double(Grs67GeodeticToTm2E(lon, lat)), double(e), 1e-4);
            EXPECT_NEAR(double(Grs67GeodeticToTm2N(lon, lat)), double(n), 1e-4);
        }
}

// Matsu (about 26.16 N) lies beyond the 21-26 degree band of the first footpoint search.
TEST_F(EngineTest, FootpointBeyondTaiwanBandIsFoundNotClamped) {
    ConversionParameters.CentralMeridian = 119;
    const Extended lon = 119.95L, lat = 26.16L;
    using Fn = Extended (*)(Extended, Extended);
    // Holding the four functions as pointers lets one body test both ellipsoids. The order of the
    // members must match the structured binding in the loop.
    struct Grid {
        Fn toE, toN, toLon, toLat;
    };
    for (auto [toE, toN, toLon, toLat] :
         {Grid{Grs67GeodeticToTm2E, Grs67GeodeticToTm2N, Grs67Tm2ToLongitude, Grs67Tm2ToLatitude},
          Grid{Grs80GeodeticToTm2E, Grs80GeodeticToTm2N, Grs80Tm2ToLongitude,
               Grs80Tm2ToLatitude}}) {
        Extended e = toE(lon, lat), n = toN(lon, lat);
        EXPECT_NEAR(double(toLon(e, n)), double(lon), 1e-8);
        EXPECT_NEAR(double(toLat(e, n)), double(lat), 1e-8);
    }
    // Southern and northern extremes too.
    EXPECT_NEAR(double(Tm2FootpointLatitude(Grs67MeridianArc(10) * 0.9999L, Grs67MeridianArc)), 10,
                1e-8);
    // Multiplying an arc by 0.9999 makes it a northing, and the search divides that scale out
    // again, so the latitude put in must come back. South of the equator the arc is negative.
    EXPECT_NEAR(double(Tm2FootpointLatitude(Grs67MeridianArc(-40) * 0.9999L, Grs67MeridianArc)),
                -40, 1e-8);
}

TEST_F(EngineTest, FootpointInsideTheBandIsTheFirstSearchMidpoint) {
    // Bisection 21..26 reproduced step by step: results inside the band keep every bit.
    for (Extended northing : {2422000.0L, 2544489.3730125L, 2876000.0L}) {
        // Multiplying by the rounded reciprocal can differ in the last bit from dividing by
        // 0.9999. The final comparison is exact, so this expression must not be simplified.
        Extended target = northing * (1.0L / 0.9999), lower = 21, upper = 26, mid = 0;
        // The count is just a guard. The band spans about 554 km of arc, and halving that down to
        // 1e-7 m takes some forty steps.
        for (int count = 0; count <= 10000; ++count) {
            mid = (lower + upper) * 0.5L;
            Extended d = Grs80MeridianArc(mid) - target;
            // This test decides which midpoint is returned. A different limit, or a comparison
            // without narrowing to double, could stop one halving earlier or later and change the
            // bits.
            if (std::fabs(double(d)) <= 0.0000001) break;
            (d > 0 ? upper : lower) = mid;
        }
        EXPECT_EQ(Tm2FootpointLatitude(northing, Grs80MeridianArc), mid);
    }
}

struct FaultCase {
    const char* name;
    std::function<void()> run;
    const char* message;
};
void PrintTo(const FaultCase& f, std::ostream* os) { *os << f.name; }

class Faults : public EngineTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, StopWithTheirMessage) {
    const FaultCase& f = GetParam();
    try {
        f.run();
        FAIL() << "no error raised";
    } catch (const FloatingPointError& e) {
        // The messages are compared as text; EXPECT_EQ on two char pointers would compare
        // addresses.
        EXPECT_STREQ(e.what(), f.message);
    }
}

// Longitude divides Y by X, so 5/0 reports a division by zero while 0/0 is an invalid operation.
// The large inputs fit in an extended value themselves: 1e2000 overflows once cubed, and 1e4000 is
// far beyond the double limit of about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Engine, Faults,
    ::testing::Values(FaultCase{"LongitudeOfXZero", [] { CartesianToLongitude(0, 5); },
                                "Floating point division by zero"},
                      FaultCase{"LongitudeOfOrigin", [] { CartesianToLongitude(0, 0); },
                                "Invalid floating point operation"},
                      FaultCase{"LatitudeOnTheAxis", [] { Wgs84CartesianToLatitude(0, 0, 5); },
                                "Floating point division by zero"},
                      FaultCase{"LatitudeOfOrigin", [] { Grs80CartesianToLatitude(0, 0, 0); },
                                "Invalid floating point operation"},
                      FaultCase{"LatitudeOnTheEquator",
                                [] { Wgs84CartesianToLatitude(6378137, 10, 0); },
                                "Invalid floating point operation"},
                      FaultCase{"HugeEasting", [] { Grs67Tm2ToLongitude(1e2000L, 2544489); },
                                "Floating point overflow"},
                      FaultCase{"LongitudeBeyondDoubleRange",
                                [] { Wgs84GeodeticToX(1e4000L, 23, 0); },
                                "Floating point overflow"},
                      FaultCase{"EquatorWithZeroShift",
                                [] {
                                    // On the equator Z is 0, and without DZ it stays 0, which
                                    // leads to the same fault as the LatitudeOnTheEquator row.
                                    ConversionParameters.DZ = 0;
                                    Wgs84ToGrs67(121, 0, 0);
                                },
                                "Invalid floating point operation"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, EquatorConvertsWithTheDefaultShift) {
    // Z is exactly 0 before the shift; DZ moves it to 179 and the chain completes.
    ChainResult r = Wgs84ToGrs67(121, 0, 0);
    // For this chain the result reports Z as it was before the shift, hence 0 and not 179. The
    // TWD97 chain reports it after the transformation, hence the 0.0185 expected below.
    EXPECT_EQ(r.CartesianZ, 0);
    EXPECT_TRUE(std::isfinite(r.Latitude));
    EXPECT_NEAR(double(Wgs84ToTwd97(121, 0, 0).CartesianZ), 0.0185, 1e-4);
}

TEST_F(EngineTest, StagesDeliverWhatTheWholeChainDoes) {
    for (const ConversionChain* chain :
         {&Wgs84ToGrs67Chain, &Wgs84ToTwd97Chain, &Grs67ToWgs84Chain, &Grs67ToTwd97Chain,
          &Twd97ToGrs67Chain, &Twd97ToWgs84Chain}) {
        bool fromWgs84 = chain->Source == Datum::Wgs84;
        // WGS84 sources receive degrees and the others TM2 metres, although InputFormat::Tm2 is
        // passed to all six chains.
        Extended first = fromWgs84 ? 121.2L : kSampleE, second = fromWgs84 ? 23.4L : kSampleN;
        const Conversion v = ParameterBarConversion(chain->Source, chain->Target);
        ChainResult whole = chain->Run(v, first, second, 35, InputFormat::Tm2);
        // The stages run in a fixed order, Cartesian, geographic, then grid, and hand their output
        // on. They need the same conversion record as the whole run for the results to match bit
        // for bit.
        CartesianTriple c = chain->CartesianStage(v, first, second, 35, InputFormat::Tm2);
        GeographicPoint g = chain->GeographicStage(v, c);
        EXPECT_EQ(c.X, whole.CartesianX) << chain->Name;
        EXPECT_EQ(g.Latitude, whole.Latitude) << chain->Name;
        // Chains that end in WGS84 have no grid, so GridStage is called just where HasGrid allows
        // it.
        if (chain->HasGrid())
            EXPECT_EQ(chain->GridStage(v, g).Northing, whole.Northing) << chain->Name;
        // The lookup must return the address of the one shared chain object, not an equal copy.
        EXPECT_EQ(FindChain(chain->Source, chain->Target), chain);
    }
    EXPECT_EQ(FindChain(Datum::Grs67, Datum::Grs67), &Grs67WithinDatumChain);
    EXPECT_EQ(FindChain(Datum::Twd97, Datum::Twd97), &Twd97WithinDatumChain);
    // GRS67 and TWD97 have a chain to themselves for changing between grid and degrees, but WGS84
    // has none, so callers of FindChain must handle a null result.
    EXPECT_EQ(FindChain(Datum::Wgs84, Datum::Wgs84), nullptr);
}

}  // namespace
}  // namespace kestrome
