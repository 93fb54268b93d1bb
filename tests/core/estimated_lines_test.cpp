// Result lines written from the 64-bit estimates must read exactly as those written from the
// chains' own values, above all where a value lies next to a rounding edge of its digits, or a
// point next to the edge of its zone: there only the chain may decide.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geodesy/ellipsoid.h"
#include "geodesy/estimates.h"
#include "geodesy/tm2.h"
#include "table/point_codec.h"
#include "table/zones.h"
#include "text/batch_line.h"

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

TEST(EstimatedLines, ReadAsTheChainsOwnNextToEveryRoundingEdge) {
    ParametersGuard guard;
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const Settings& s : kSettings) {
        const BatchSettings settings{s.chain, s.input, s.gridOutput};
        const OutputPrecision precision = BatchPrecision(settings);
        const bool readsAngles = s.chain->Source == Datum::Wgs84 || s.input == InputFormat::LonLat;
        int nearEdges = 0;
        for (int i = 0; i < 3000; ++i) {
            Extended first =
                readsAngles ? 119.5 + 3 * unit(random) : 150000 + 200000 * unit(random);
            Extended second =
                readsAngles ? 21.8 + 3.5 * unit(random) : 2420000 + 380000 * unit(random);
            const Extended height = 3000 * unit(random);
            ASSERT_EQ(EstimatedLine(settings, first, second, height),
                      ChainLine(settings, first, second, height));
            // Move one output next to its nearest edge, within a few times the estimates'
            // bound, by one secant step of the matching input.
            const bool moveSecond = i % 2 == 1;
            const Extended step = readsAngles ? 1e-5L : 1;
            Extended& moved = moveSecond ? second : first;
            auto output = [&] {
                const BatchValues v = BatchValuesFor(settings, first, second, height);
                return moveSecond ? v.Second : v.First;
            };
            const Extended before = output();
            moved += step;
            const Extended slope = (output() - before) / step;
            moved -= step;
            const double bound = s.gridOutput ? kEstimateMetreBound : kEstimateDegreeBound;
            const Extended target =
                NearestEdge(before, moveSecond ? precision.Second : precision.First) +
                bound * 4 * (2 * unit(random) - 1);
            moved += (target - before) / slope;
            const BatchValues v = BatchValuesFor(settings, first, second, height);
            const Extended after = moveSecond ? v.Second : v.First;
            if (std::fabs(after - target) < bound) ++nearEdges;
            ASSERT_EQ(EstimatedLine(settings, first, second, height),
                      ChainLine(settings, first, second, height))
                << s.chain->Name << " " << FloatToStrF(first, 18) << " " << FloatToStrF(second, 18);
        }
        EXPECT_GT(nearEdges, 1000) << s.chain->Name;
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
    format.Batch = {c.chain, c.input, true};
    format.Batch.Parameters.Target.CentralMeridian = c.targetMeridian;
    format.AutoZone = true;
    const PointCodec codec(format);
    const Conversion& v = format.Batch.Parameters;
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
        const double meridian = readsAngles ? AutoCentralMeridian(first) : c.targetMeridian;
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
