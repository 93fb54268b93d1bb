// The 64-bit estimates stand in for the chains only where the written digits cannot tell them
// apart: each must lie well within its stated bound of the chain's value, over the whole region
// it claims, and claim nearly all of Taiwan's points.
#include "geodesy/estimates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "geodesy/ellipsoid.h"
#include "geodesy/tm2.h"
#include "table/zones.h"

namespace kestrome {
namespace {

struct ParametersGuard {
    ConversionParametersRecord saved = ConversionParameters;
    ~ParametersGuard() { ConversionParameters = saved; }
};

struct Case {
    const ConversionChain* chain;
    InputFormat input;
    double gridMeridian;
};

struct Spread {
    double metres = 0, degrees = 0;
    long estimated = 0, tried = 0;
    long groupsTogether = 0;  // of kEstimateLanes points estimated together, EstimateChains
};

// Where points are drawn: around the meridian, in degrees or in metres about the false easting.
struct Region {
    double halfWidth, south, north;                     // longitude/latitude input
    double eastingHalfWidth, minNorthing, maxNorthing;  // TM2 input
    double maxHeight;
};
// The region the estimates claim, and a little beyond.
constexpr Region kBeyondTheRegion{7.5, 4, 46, 950000, 400000, 5100000, 9000};
// Taiwan, Penghu, Kinmen and Matsu about their own meridian, with the heights of the island.
constexpr Region kTaiwan{2, 21, 27, 150000, 2300000, 2900000, 4000};

// How many 64-bit floats lie from a to b.
long UnitsApart(double a, double b) {
    long n = 0;
    for (double x = std::min(a, b); x < std::max(a, b) && n < 1000000; ++n)
        x = std::nextafter(x, std::max(a, b));
    return n;
}
// A group's estimates are each point's alone: bit for bit with glibc; under MinGW, whose C
// library computes the elementary functions on the x87, a lane has been seen a few units apart.
constexpr long kLanesUlps = 16;

// Random points, run through the chain and the estimate.
Spread Compare(const Case& c, const Region& r, std::mt19937_64& random, int count) {
    std::uniform_real_distribution<double> unit(0, 1);
    Spread s;
    const bool grid = c.chain->HasGrid();
    // The last kEstimateLanes points, as each was estimated alone.
    struct Alone {
        Extended first, second, height;
        bool estimated;
        ChainEstimate e;
    } group[kEstimateLanes]{};
    for (int i = 0; i < count; ++i) {
        const double meridian = ConversionParameters.CentralMeridian;
        Extended first, second;
        if (c.chain->Source == Datum::Wgs84 || c.input == InputFormat::LonLat) {
            first = meridian + r.halfWidth * (2 * unit(random) - 1);
            second = r.south + (r.north - r.south) * unit(random);
        } else {
            first = 250000 + r.eastingHalfWidth * (2 * unit(random) - 1);
            second = r.minNorthing + (r.maxNorthing - r.minNorthing) * unit(random);
        }
        const Extended height = r.maxHeight * (2 * unit(random) - 1);
        ChainEstimate e;
        const Conversion v = ParameterBarConversion(c.chain->Source, c.chain->Target);
        const double gridMeridian = grid ? c.gridMeridian : NAN;
        const bool estimated =
            EstimateChain(*c.chain, v, c.input, first, second, height, gridMeridian, grid, e);
        // With the points before: estimated together only where each is alone, and alike.
        group[i % kEstimateLanes] = {first, second, height, estimated, e};
        if (i % kEstimateLanes == kEstimateLanes - 1) {
            Extended firsts[kEstimateLanes], seconds[kEstimateLanes], heights[kEstimateLanes];
            for (int k = 0; k < kEstimateLanes; ++k) {
                firsts[k] = group[k].first;
                seconds[k] = group[k].second;
                heights[k] = group[k].height;
            }
            ChainEstimate together[kEstimateLanes];
            if (EstimateChains(*c.chain, v, c.input, firsts, seconds, heights, gridMeridian, grid,
                               together)) {
                ++s.groupsTogether;
                for (int k = 0; k < kEstimateLanes; ++k) {
                    const ChainEstimate& alone = group[k].e;
                    EXPECT_TRUE(group[k].estimated);
                    EXPECT_LE(UnitsApart(together[k].Longitude, alone.Longitude), kLanesUlps);
                    EXPECT_LE(UnitsApart(together[k].Latitude, alone.Latitude), kLanesUlps);
                    EXPECT_LE(
                        UnitsApart(together[k].SourceDeltaLongitude, alone.SourceDeltaLongitude),
                        kLanesUlps);
                    if (grid) {
                        EXPECT_LE(UnitsApart(together[k].Easting, alone.Easting), kLanesUlps);
                        EXPECT_LE(UnitsApart(together[k].Northing, alone.Northing), kLanesUlps);
                    }
                }
            }
        }
        if (!estimated) continue;
        ++s.estimated;
        const GeographicPoint target = c.chain->TargetGeographic(v, first, second, height, c.input);
        s.degrees =
            std::max({s.degrees, static_cast<double>(std::fabs(target.Longitude - e.Longitude)),
                      static_cast<double>(std::fabs(target.Latitude - e.Latitude))});
        // A TM2 source's own longitude, which its zone is judged by.
        if (c.chain->Source != Datum::Wgs84 && c.input == InputFormat::Tm2) {
            const Extended source = c.chain->Source == Datum::Grs67
                                        ? Grs67Tm2ToGeographic(first, second, meridian).Longitude
                                        : Grs80Tm2ToGeographic(first, second, meridian).Longitude;
            s.degrees = std::max(s.degrees, static_cast<double>(std::fabs(source - meridian -
                                                                          e.SourceDeltaLongitude)));
        }
        if (grid) {
            const GridPoint g = GridStageAbout(*c.chain, v, target, c.gridMeridian);
            s.metres = std::max({s.metres, static_cast<double>(std::fabs(g.Easting - e.Easting)),
                                 static_cast<double>(std::fabs(g.Northing - e.Northing))});
        }
    }
    s.tried = count;
    return s;
}

TEST(EstimatesTest, StayWellWithinTheirBoundsOverTheRegion) {
    ParametersGuard guard;
    std::mt19937_64 random(20261215);
    const ConversionChain* chains[] = {
        &Wgs84ToGrs67Chain, &Wgs84ToTwd97Chain, &Grs67ToWgs84Chain,     &Grs67ToTwd97Chain,
        &Twd97ToGrs67Chain, &Twd97ToWgs84Chain, &Grs67WithinDatumChain, &Twd97WithinDatumChain};
    for (double processMeridian : {121.0, 119.0}) {
        ConversionParameters.CentralMeridian = processMeridian;
        for (const ConversionChain* chain : chains)
            for (InputFormat input : {InputFormat::Tm2, InputFormat::LonLat})
                for (double gridMeridian : {processMeridian, 240.0 - processMeridian}) {
                    if (chain->Source == Datum::Wgs84 && input == InputFormat::Tm2) continue;
                    const Case c{chain, input, gridMeridian};
                    const Spread s = Compare(c, kBeyondTheRegion, random, 20000);
                    SCOPED_TRACE(std::string(chain->Name) +
                                 (input == InputFormat::Tm2 ? " TM2" : " lon/lat") + " meridian " +
                                 std::to_string(processMeridian) + " grid about " +
                                 std::to_string(gridMeridian));
                    EXPECT_LE(s.metres, kEstimateMetreBound / 4);
                    EXPECT_LE(s.degrees, kEstimateDegreeBound / 4);
                    EXPECT_GT(s.estimated, s.tried / 2);
                    // Groups all within the region, compared with each point alone.
                    EXPECT_GT(s.groupsTogether, 100);
                }
    }
}

TEST(EstimatesTest, ClaimTaiwansPoints) {
    ParametersGuard guard;
    std::mt19937_64 random(97);
    for (double meridian : {121.0, 119.0}) {
        ConversionParameters.CentralMeridian = meridian;
        for (const ConversionChain* chain :
             {&Wgs84ToGrs67Chain, &Wgs84ToTwd97Chain, &Grs67ToWgs84Chain, &Grs67ToTwd97Chain,
              &Twd97ToGrs67Chain, &Twd97ToWgs84Chain, &Grs67WithinDatumChain,
              &Twd97WithinDatumChain})
            for (InputFormat input : {InputFormat::Tm2, InputFormat::LonLat}) {
                const Spread s = Compare({chain, input, meridian}, kTaiwan, random, 2000);
                EXPECT_EQ(s.estimated, s.tried) << chain->Name << " meridian " << meridian;
                // Nearly all of Taiwan's points together: a group goes alone only where
                // one point's latitude iteration stops a step apart from another's.
                EXPECT_GT(s.groupsTogether, s.tried / kEstimateLanes * 9 / 10)
                    << chain->Name << " meridian " << meridian;
            }
    }
}

}  // namespace
}  // namespace kestrome
