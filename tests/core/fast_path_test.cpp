// The chains in use share repeated work and shorten the footpoint search; every digit and
// every fault must stay what the straightforward evaluation gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "batch_settings_for.h"
#include "geodesy/chains.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/reference_chains.h"
#include "geodesy/tm2.h"
#include "text/batch_line.h"

namespace kestrome {
namespace {

// Everything a chain delivers, stage by stage, or the message of the stage that failed.
struct Outcome {
    std::string failure;
    int stagesDone = 0;
    ChainResult result;
};

Outcome RunStages(const ConversionChain& chain, Extended first, Extended second, Extended height,
                  InputFormat format) {
    Outcome o;
    const Conversion v = ParameterBarConversion(chain.Source, chain.Target);
    try {
        CartesianTriple c = chain.CartesianStage(v, first, second, height, format);
        o.result.CartesianX = c.X, o.result.CartesianY = c.Y, o.result.CartesianZ = c.Z;
        o.stagesDone = 1;
        GeographicPoint g = chain.GeographicStage(v, c);
        o.result.Longitude = g.Longitude, o.result.Latitude = g.Latitude;
        o.stagesDone = 2;
        if (chain.HasGrid()) {
            GridPoint p = chain.GridStage(v, g);
            o.result.Easting = p.Easting, o.result.Northing = p.Northing;
            o.stagesDone = 3;
        }
    } catch (const Error& e) {  // floating-point faults and values out of range
        o.failure = e.what();
    }
    return o;
}

// Bitwise equality: NaN never occurs, and -0 and +0 must not be confused either.
bool Same(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

::testing::AssertionResult SameOutcome(const Outcome& fast, const Outcome& reference) {
    const ChainResult &f = fast.result, &r = reference.result;
    if (fast.failure == reference.failure && fast.stagesDone == reference.stagesDone &&
        Same(f.CartesianX, r.CartesianX) && Same(f.CartesianY, r.CartesianY) &&
        Same(f.CartesianZ, r.CartesianZ) && Same(f.Longitude, r.Longitude) &&
        Same(f.Latitude, r.Latitude) && Same(f.Easting, r.Easting) && Same(f.Northing, r.Northing))
        return ::testing::AssertionSuccess();
    char text[400];
    std::snprintf(text, sizeof text,
                  "fast [%s] %d stages lon %.21Lg lat %.21Lg E %.21Lg N %.21Lg; reference [%s] %d "
                  "stages lon %.21Lg lat %.21Lg E %.21Lg N %.21Lg",
                  fast.failure.c_str(), fast.stagesDone, f.Longitude, f.Latitude, f.Easting,
                  f.Northing, reference.failure.c_str(), reference.stagesDone, r.Longitude,
                  r.Latitude, r.Easting, r.Northing);
    return ::testing::AssertionFailure() << text;
}

// The batch line (written from the chain's estimates where its digits are settled) against the
// line the reference chain's values give, or its fault.
::testing::AssertionResult SameLine(const ConversionChain& chain, const Outcome& reference,
                                    Extended first, Extended second, Extended height,
                                    InputFormat format, bool gridOutput) {
    const BatchSettings settings = BatchSettingsFor(
        &chain, format, gridOutput, 0, ParameterBarConversion(chain.Source, chain.Target));
    const bool writesGrid = BatchWritesGrid(settings);
    const bool wholeChain = chain.HasGrid() && (writesGrid || chain.Source != Datum::Wgs84);
    std::string expected = "fault: " + reference.failure;
    if (reference.stagesDone >= (wholeChain ? 3 : 2)) {
        const ChainResult& r = reference.result;
        const OutputPrecision p = BatchPrecision(settings);
        expected = FloatToStrF(writesGrid ? r.Easting : r.Longitude, p.First) + " " +
                   FloatToStrF(writesGrid ? r.Northing : r.Latitude, p.Second);
    }
    std::string line;
    try {
        line = BatchResultForValues(settings, first, second, height, '.');
    } catch (const Error& e) {
        line = "fault: " + std::string(e.what());
    }
    if (line == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "line " << line << ", reference " << expected;
}

// Random points across Taiwan and its islands and (one in `wideEvery`) far beyond them, through
// every chain with both central meridians and shifts near the default, values and batch lines
// alike; returns how many were compared.
int CompareRandomPoints(int perChain, int wideEvery) {
    std::mt19937_64 random(20081225);
    std::uniform_real_distribution<double> unit(0, 1);
    const Datum datums[] = {Datum::Wgs84, Datum::Grs67, Datum::Twd97};
    int compared = 0;
    for (double centralMeridian : {121.0, 119.0})
        for (Datum source : datums)
            for (Datum target : datums) {
                // Within one datum there is no reference chain (its stages are TM2's alone).
                const ConversionChain* fast =
                    source == target ? nullptr : FindChain(source, target);
                if (!fast) continue;
                const ConversionChain* reference = FindReferenceChain(source, target);
                EXPECT_NE(reference, nullptr);
                if (!reference) continue;
                for (int i = 0; i < perChain; ++i) {
                    ConversionParameters.CentralMeridian = centralMeridian;
                    ConversionParameters.DX = -752 + 40 * (unit(random) - 0.5);
                    ConversionParameters.DY = -358 + 40 * (unit(random) - 0.5);
                    ConversionParameters.DZ = -179 + 40 * (unit(random) - 0.5);
                    InputFormat format = i % 3 == 0 ? InputFormat::LonLat : InputFormat::Tm2;
                    Extended first, second, height = i % 5 == 0 ? 0 : 4000 * unit(random) - 100;
                    bool wide = i % wideEvery == 0;
                    if (source == Datum::Wgs84 || format == InputFormat::LonLat) {
                        first = wide ? 360 * unit(random) - 180 : 118 + 5 * unit(random);
                        second = wide ? 180 * unit(random) - 90 : 21 + 5.5 * unit(random);
                    } else {
                        first = wide ? 4e6 * unit(random) - 2e6 : 150000 + 200000 * unit(random);
                        second = wide ? 2.4e7 * unit(random) - 1.2e7 : 2.3e6 + 6.5e5 * unit(random);
                    }
                    SCOPED_TRACE(::testing::Message() << fast->Name << " " << double(first) << " "
                                                      << double(second) << " " << double(height));
                    const Outcome expected = RunStages(*reference, first, second, height, format);
                    EXPECT_TRUE(
                        SameOutcome(RunStages(*fast, first, second, height, format), expected));
                    for (bool gridOutput : {true, false})
                        EXPECT_TRUE(
                            SameLine(*fast, expected, first, second, height, format, gridOutput));
                    ++compared;
                }
            }
    ConversionParameters = ConversionParametersRecord{};
    return compared;
}

TEST(FastPathTest, AllChainsMatchTheReferenceBitForBit) {
    EXPECT_EQ(CompareRandomPoints(250, 8), 3000);
}

// Hundreds of thousands of points; outside the default suite (a few minutes). Run with
// --gtest_also_run_disabled_tests --gtest_filter='*LongComparison*'.
TEST(FastPathTest, DISABLED_LongComparison) { EXPECT_EQ(CompareRandomPoints(25000, 100), 300000); }

// The footpoint search decides its midpoints with a cheap arc; the midpoint it returns must be
// the full bisection's in every bit. Many random northings put the tolerance's edges close to
// midpoints, where a wrongly settled midpoint shows.
TEST(FastPathTest, FootpointMatchesTheFullSearch) {
    std::mt19937_64 random(19670101);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Arc {
        Extended (*fast)(Extended);
        MeridianArcFunction arc;
    };
    for (const Arc& a : {Arc{Grs67FootpointLatitude, Grs67MeridianArc},
                         Arc{Grs80FootpointLatitude, Grs80MeridianArc}})
        for (int i = 0; i < 40000; ++i) {
            // Beyond the first search's 21-26 degrees the full search takes its whole pass
            // limit before the second.
            const Extended northing =
                i % 400 == 0 ? 1.99e7 * unit(random) - 9.95e6 : 2.33e6 + 5.4e5 * unit(random);
            EXPECT_TRUE(Same(a.fast(northing), Tm2FootpointLatitude(northing, a.arc)))
                << double(northing);
        }
}

// The cheap arc must stay well inside the error the search allows it (1e-9 m).
TEST(FastPathTest, NearArcIsWithinItsBound) {
    std::mt19937_64 random(19800101);
    std::uniform_real_distribution<double> unit(0, 1);
    Extended worst = 0;
    for (int i = 0; i <= 200000; ++i) {
        const double latitude = i % 2 ? 21 + 5.5 * unit(random) : 180 * unit(random) - 90;
        const double edge = i == 0 ? -90 : i == 1 ? 90 : latitude;
        for (auto [near, arc] : {std::pair{&Grs67MeridianArcNear, &Grs67MeridianArc},
                                 std::pair{&Grs80MeridianArcNear, &Grs80MeridianArc}})
            worst = std::max(worst, std::fabs(near(edge) - arc(edge)));
    }
    EXPECT_LT(worst, 1e-10L);
}

struct EdgeInput {
    const char* name;
    Datum source, target;
    Extended first, second, height;
    InputFormat format;
    double dz;
};
void PrintTo(const EdgeInput& e, std::ostream* os) { *os << e.name; }

class FastPathEdges : public ::testing::TestWithParam<EdgeInput> {};

// Out-of-band northings, the poles, the equator fault, overflows and zero inputs.
TEST_P(FastPathEdges, MatchTheReference) {
    const EdgeInput& e = GetParam();
    ConversionParameters.DZ = e.dz;
    Outcome fast = RunStages(*FindChain(e.source, e.target), e.first, e.second, e.height, e.format);
    Outcome reference =
        RunStages(*FindReferenceChain(e.source, e.target), e.first, e.second, e.height, e.format);
    ConversionParameters = ConversionParametersRecord{};
    EXPECT_TRUE(SameOutcome(fast, reference));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, FastPathEdges,
    ::testing::Values(
        EdgeInput{"NorthingBeyondBand", Datum::Grs67, Datum::Twd97, 250000, 3000000, 0,
                  InputFormat::Tm2, -179},
        EdgeInput{"NorthingBelowBand", Datum::Twd97, Datum::Grs67, 260000, 2000000, 0,
                  InputFormat::Tm2, -179},
        EdgeInput{"MatsuNorthing", Datum::Twd97, Datum::Wgs84, 245000, 2895000, 12,
                  InputFormat::Tm2, -179},
        EdgeInput{"NorthingBeyondThePole", Datum::Grs67, Datum::Wgs84, 250000, 3e7, 0,
                  InputFormat::Tm2, -179},
        EdgeInput{"HugeNorthing", Datum::Grs67, Datum::Wgs84, 250000, 1e300L, 0, InputFormat::Tm2,
                  -179},
        EdgeInput{"NorthingOverflows", Datum::Grs67, Datum::Wgs84, 250000, 1.1e4932L, 0,
                  InputFormat::Tm2, -179},
        EdgeInput{"HugeEasting", Datum::Twd97, Datum::Wgs84, 1e2000L, 2544489, 0, InputFormat::Tm2,
                  -179},
        EdgeInput{"ZeroGrid", Datum::Grs67, Datum::Twd97, 0, 0, 0, InputFormat::Tm2, -179},
        EdgeInput{"EquatorZeroShift", Datum::Grs67, Datum::Wgs84, 121, 0, 0, InputFormat::LonLat,
                  0},
        EdgeInput{"EquatorFromWgs84", Datum::Wgs84, Datum::Grs67, 121, 0, 0, InputFormat::LonLat,
                  0},
        EdgeInput{"NorthPole", Datum::Wgs84, Datum::Twd97, 121, 90, 0, InputFormat::LonLat, -179},
        EdgeInput{"LongitudeBeyondDoubleRange", Datum::Wgs84, Datum::Twd97, 1e4000L, 23, 0,
                  InputFormat::LonLat, -179},
        EdgeInput{"ArcBeyondRange", Datum::Twd97, Datum::Grs67, 121, 1e20L, 0, InputFormat::LonLat,
                  -179},
        // Values no parser gives, but a GIS layer may hold: operations on them raise no flag.
        EdgeInput{"NotANumberNorthing", Datum::Grs67, Datum::Twd97, 250000, NAN, 0,
                  InputFormat::Tm2, -179},
        EdgeInput{"InfiniteHeight", Datum::Wgs84, Datum::Twd97, 121, 23, INFINITY,
                  InputFormat::LonLat, -179},
        EdgeInput{"InfiniteLongitude", Datum::Twd97, Datum::Wgs84, -INFINITY, 23, 0,
                  InputFormat::LonLat, -179},
        EdgeInput{"NotANumberLongitude", Datum::Wgs84, Datum::Grs67, NAN, 23, 0,
                  InputFormat::LonLat, -179}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrome
