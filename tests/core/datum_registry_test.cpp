// Each datum's facts: complete, and consistent with what the engine, the EPSG table and the
// chains make of them (datum_registry_proj_test.cpp compares them with PROJ's EPSG database).
#include "geodesy/datum_registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "geodesy/chains.h"
#include "geodesy/ellipsoid.h"
#include "table/epsg.h"

namespace kestrome {
namespace {

// Every code a datum's facts name.
std::vector<int> CodesOf(const DatumFacts& f) {
    std::vector<int> codes{f.GeographicEpsg};
    for (const Tm2ZoneCode& z : f.Tm2Zones)
        if (z.Epsg != 0) codes.push_back(z.Epsg);
    for (const UtmZoneCode& z : f.UtmZones)
        if (z.Epsg != 0) codes.push_back(z.Epsg);
    if (f.GeocentricEpsg != 0) codes.push_back(f.GeocentricEpsg);
    return codes;
}

// A new datum's entry must say everything the engine and the front ends read of it.
TEST(DatumRegistryTest, EveryEntryIsComplete) {
    std::set<std::string> words;
    std::set<int> codes;
    int hubs = 0;
    for (const Datum d : kDatums) {
        const DatumFacts& f = FactsOf(d);
        SCOPED_TRACE(f.Label);
        EXPECT_EQ(f.Datum, d);
        for (const char* text :
             {f.Name, f.Label, f.WktDatumName, f.Ellipsoid.Name, f.GeographicEpsgName})
            EXPECT_TRUE(text && *text);
        EXPECT_TRUE(words.insert(f.Name).second) << f.Name;
        if (f.Alias) EXPECT_TRUE(words.insert(f.Alias).second) << f.Alias;
        for (const int code : CodesOf(f)) EXPECT_TRUE(codes.insert(code).second) << code;

        const EllipsoidFacts& e = f.Ellipsoid;
        EXPECT_GT(e.SemiMajorAxis, 6377000);
        EXPECT_LT(e.SemiMajorAxis, 6379000);
        EXPECT_GT(e.InverseFlattening, 297);
        EXPECT_LT(e.InverseFlattening, 300);
        EXPECT_GT(e.RecognizedInverseFlatteningTolerance, 0);
        EXPECT_LE(std::fabs(e.PublishedInverseFlattening - e.InverseFlattening),
                  e.RecognizedInverseFlatteningTolerance);
        // The Cartesian step's eccentricity, when given, is that of the published flattening.
        if (e.CartesianE2 != 0) {
            const double flattening = 1 / e.PublishedInverseFlattening;
            EXPECT_NEAR(e.CartesianE2, flattening * (2 - flattening), 1e-11);
        }

        // Every datum with a grid has the zones the TM2 codes name.
        for (const Tm2ZoneCode& z : f.Tm2Zones)
            if (z.Epsg != 0) EXPECT_TRUE(z.CentralMeridian == 119 || z.CentralMeridian == 121);

        switch (f.Link) {
            case FrameLink::Hub:
                ++hubs;
                break;
            case FrameLink::Shift:
                EXPECT_GT(std::hypot(f.DefaultShift[0], f.DefaultShift[1], f.DefaultShift[2]), 0);
                break;
            case FrameLink::Frame:
                EXPECT_NEAR(f.Frame.Scale, 1, 1e-4);
                EXPECT_LT(std::hypot(f.Frame.TX, f.Frame.TY, f.Frame.TZ), 1000);
                EXPECT_LT(std::fabs(f.Frame.RX) + std::fabs(f.Frame.RY) + std::fabs(f.Frame.RZ),
                          1e-4);
                break;
        }
    }
    EXPECT_EQ(hubs, 1) << "one frame is the hub every chain passes through";
}

// What the front ends read of a datum: every code in the EPSG table, chains to and from every
// other datum.
TEST(DatumRegistryTest, EveryDatumReachesTheFrontEnds) {
    for (const Datum d : kDatums) {
        const DatumFacts& f = FactsOf(d);
        SCOPED_TRACE(f.Label);
        const auto system = FindEpsgSystem("EPSG:" + std::to_string(f.GeographicEpsg));
        ASSERT_TRUE(system);
        EXPECT_EQ(system->Datum, d);
        EXPECT_EQ(system->Form, Form::LonLat);
        for (const Tm2ZoneCode& z : f.Tm2Zones) {
            if (z.Epsg == 0) continue;
            const EpsgSystem* grid = FindEpsgSystem(d, Form::Tm2, z.CentralMeridian);
            ASSERT_TRUE(grid);
            EXPECT_EQ(grid->Code, z.Epsg);
        }
        for (const Datum other : kDatums) {
            if (other == d) {
                EXPECT_EQ(FindChain(d, d) != nullptr, HasTm2Grid(d));
                continue;
            }
            const ConversionChain* chain = FindChain(d, other);
            ASSERT_TRUE(chain) << FactsOf(other).Label;
            EXPECT_EQ(chain->Source, d);
            EXPECT_EQ(chain->Target, other);
            EXPECT_EQ(chain->HasGrid(), HasTm2Grid(other));
        }
    }
}

// The engine's ellipsoids are the registry's: GRS67's TM2 flattening and Cartesian eccentricity
// are two different facts, both kept exactly.
TEST(DatumRegistryTest, EngineEllipsoidsComeFromTheFacts) {
    EXPECT_EQ(Grs67Ellipsoid.SemiMajorAxis, 6378160.0L);
    EXPECT_EQ(Grs67Ellipsoid.Flattening, 1.0L / 298.247167);
    EXPECT_EQ(Grs67CartesianE2, Extended(0.00669454185));
    EXPECT_EQ(CartesianShapeOf(Datum::Grs67).e2, Grs67CartesianE2);
    EXPECT_NE(CartesianShapeOf(Datum::Grs67).e2, EccentricitySquared(Grs67Ellipsoid));
    EXPECT_EQ(Wgs84Ellipsoid.Flattening, 1.0L / 298.257223563);
    EXPECT_EQ(Grs80Ellipsoid.Flattening, 1.0L / 298.2572221008827);
    EXPECT_EQ(CartesianShapeOf(Datum::Twd97).e2, EccentricitySquared(Grs80Ellipsoid));
}

}  // namespace
}  // namespace kestrome
