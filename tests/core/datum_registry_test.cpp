// Each datum's facts: complete, consistent with what the engine computes, and the same as PROJ's
// EPSG database says of the codes they name (an independent source for every code, name and
// published ellipsoid).
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <set>
#include <string>

#include "geodesy/chains.h"
#include "geodesy/crs_description.h"
#include "geodesy/datum_registry.h"
#include "geodesy/ellipsoid.h"
#include "jobs/options.h"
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
        for (const char* text : {f.Name, f.Label, f.WktDatumName, f.Ellipsoid.Name,
                                 f.GeographicEpsgName})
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

// What the front ends read of a datum: every code in the EPSG table, its words on the command
// line, chains to and from every other datum.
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
        // FROM by its name, its alias and its label as users write it.
        const char* target = d == Datum::Wgs84 ? "twd97" : "wgs84";
        for (const char* word : {f.Name, f.Alias, f.Label}) {
            if (!word) continue;
            const jobs::Options o = jobs::ParseOptions({word, target});
            EXPECT_EQ(o.From, d) << word;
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
    try {
        jobs::ParseOptions({"twd2020", "wgs84"});
        ADD_FAILURE() << "an unknown datum is refused";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "unknown datum 'twd2020' (wgs84, grs67, twd67 or twd97)");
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
    EXPECT_EQ(Twd97FrameParameters.Scale, kTwd97Facts.Frame.Scale);
}

class ProjObject {
  public:
    explicit ProjObject(PJ_CONTEXT* context, PJ* pj) : context_(context), pj_(pj) {}
    ~ProjObject() {
        if (pj_) proj_destroy(pj_);
    }
    ProjObject(const ProjObject&) = delete;
    ProjObject& operator=(const ProjObject&) = delete;
    PJ* get() const { return pj_; }
    explicit operator bool() const { return pj_ != nullptr; }
    std::string Name() const { return proj_get_name(pj_); }
    std::string ProjString() const {
        const char* text = proj_as_proj_string(context_, pj_, PJ_PROJ_5, nullptr);
        return text ? text : "";
    }

  private:
    PJ_CONTEXT* context_;
    PJ* pj_;
};

class DatumRegistryAgainstProj : public ::testing::Test {
  protected:
    DatumRegistryAgainstProj() : context_(proj_context_create()) {}
    ~DatumRegistryAgainstProj() override { proj_context_destroy(context_); }

    ProjObject Crs(int code) {
        return ProjObject(context_, proj_create_from_database(context_, "EPSG",
                                                              std::to_string(code).c_str(),
                                                              PJ_CATEGORY_CRS, 0, nullptr));
    }
    // The CRS's ellipsoid: a and 1/f.
    std::pair<double, double> ProjEllipsoid(const ProjObject& crs) {
        ProjObject ellipsoid(context_, proj_get_ellipsoid(context_, crs.get()));
        double a = 0, b = 0, inverseFlattening = 0;
        int computed = 0;
        proj_ellipsoid_get_parameters(context_, ellipsoid.get(), &a, &b, &computed,
                                      &inverseFlattening);
        return {a, inverseFlattening};
    }

    PJ_CONTEXT* context_;
};

TEST_F(DatumRegistryAgainstProj, CodesNamesAndEllipsoidsAreEpsgs) {
    for (const Datum d : kDatums) {
        const DatumFacts& f = FactsOf(d);
        SCOPED_TRACE(f.Label);
        const ProjObject geographic = Crs(f.GeographicEpsg);
        ASSERT_TRUE(geographic);
        EXPECT_EQ(proj_get_type(geographic.get()), PJ_TYPE_GEOGRAPHIC_2D_CRS);
        EXPECT_EQ(geographic.Name(), f.GeographicEpsgName);
        const auto [a, inverseFlattening] = ProjEllipsoid(geographic);
        EXPECT_EQ(a, f.Ellipsoid.SemiMajorAxis);
        EXPECT_NEAR(inverseFlattening, f.Ellipsoid.PublishedInverseFlattening, 1e-9);

        for (const Tm2ZoneCode& z : f.Tm2Zones) {
            if (z.Epsg == 0) continue;
            const ProjObject grid = Crs(z.Epsg);
            ASSERT_TRUE(grid) << z.Epsg;
            EXPECT_EQ(grid.Name(), z.EpsgName);
            const std::string proj = grid.ProjString();
            EXPECT_NE(proj.find("+proj=tmerc +lat_0=0 +lon_0=" +
                                std::to_string(static_cast<int>(z.CentralMeridian)) +
                                " +k=0.9999 +x_0=250000 +y_0=0"),
                      std::string::npos)
                << proj;
            EXPECT_EQ(ProjEllipsoid(grid), ProjEllipsoid(geographic));
        }
        for (const UtmZoneCode& z : f.UtmZones) {
            if (z.Epsg == 0) continue;
            const ProjObject utm = Crs(z.Epsg);
            ASSERT_TRUE(utm) << z.Epsg;
            EXPECT_NE(utm.ProjString().find("+proj=utm +zone=" + std::to_string(z.Zone) + " "),
                      std::string::npos)
                << utm.ProjString();
            EXPECT_EQ(ProjEllipsoid(utm), ProjEllipsoid(geographic));
        }
        if (f.GeocentricEpsg != 0) {
            const ProjObject geocentric = Crs(f.GeocentricEpsg);
            ASSERT_TRUE(geocentric);
            EXPECT_EQ(proj_get_type(geocentric.get()), PJ_TYPE_GEOCENTRIC_CRS);
            EXPECT_EQ(ProjEllipsoid(geocentric), ProjEllipsoid(geographic));
        }
    }
}

}  // namespace
}  // namespace kestrome
