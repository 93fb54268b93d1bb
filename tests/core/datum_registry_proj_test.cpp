// Each datum's facts against PROJ's EPSG database, an independent source for every code, name
// and published ellipsoid; and the datum words the command line takes from them.
#include <gtest/gtest.h>
#include <proj.h>

#include <string>
#include <utility>

#include "geodesy/datum_registry.h"
#include "jobs/options.h"

namespace kestrome {
namespace {

// Looks up each code in the registry through PROJ and compares what PROJ returns with the recorded
// facts. The fixture owns one PROJ context, and this wrapper owns each object made in it. Objects
// are locals of a test body, so they are destroyed before the fixture releases the context they
// use. A second test needs no PROJ: it feeds the registry's words to the option parser.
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
    // Needs a non-null object, so the tests assert the lookup before they ask for the name.
    std::string Name() const { return proj_get_name(pj_); }
    std::string ProjString() const {
        // The text belongs to the PROJ object, so it is copied out. A failed export becomes an
        // empty string, in which the searches below find nothing.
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

    ProjObject FromEpsg(int code) {
        // The CRS category keeps a code from matching another kind of EPSG entry with the same
        // number. An unknown code gives a null object, which tests as false.
        return ProjObject(context_,
                          proj_create_from_database(context_, "EPSG", std::to_string(code).c_str(),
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
        const ProjObject geographic = FromEpsg(f.GeographicEpsg);
        ASSERT_TRUE(geographic);
        EXPECT_EQ(proj_get_type(geographic.get()), PJ_TYPE_GEOGRAPHIC_2D_CRS);
        EXPECT_EQ(geographic.Name(), f.GeographicEpsgName);
        const auto [a, inverseFlattening] = ProjEllipsoid(geographic);
        EXPECT_EQ(a, f.Ellipsoid.SemiMajorAxis);
        // This is the published value, which may differ from the InverseFlattening the engine
        // computes with.
        EXPECT_NEAR(inverseFlattening, f.Ellipsoid.PublishedInverseFlattening, 1e-9);

        for (const Tm2ZoneCode& z : f.Tm2Zones) {
            // Zero marks a zone for which the datum has no EPSG code.
            if (z.Epsg == 0) continue;
            const ProjObject grid = FromEpsg(z.Epsg);
            ASSERT_TRUE(grid) << z.Epsg;
            EXPECT_EQ(grid.Name(), z.EpsgName);
            const std::string proj = grid.ProjString();
            // The cast drops the decimals std::to_string would give a double: 121 must read
            // "+lon_0=121", not "+lon_0=121.000000".
            EXPECT_NE(proj.find("+proj=tmerc +lat_0=0 +lon_0=" +
                                std::to_string(static_cast<int>(z.CentralMeridian)) +
                                " +k=0.9999 +x_0=250000 +y_0=0"),
                      std::string::npos)
                << proj;
            // An exact match suffices, as the geographic CRS's ellipsoid was compared with the
            // registry above.
            EXPECT_EQ(ProjEllipsoid(grid), ProjEllipsoid(geographic));
        }
        for (const UtmZoneCode& z : f.UtmZones) {
            if (z.Epsg == 0) continue;
            const ProjObject utm = FromEpsg(z.Epsg);
            ASSERT_TRUE(utm) << z.Epsg;
            // The closing space makes the zone match whole: zone 5 would otherwise be found in
            // "+zone=51".
            EXPECT_NE(utm.ProjString().find("+proj=utm +zone=" + std::to_string(z.Zone) + " "),
                      std::string::npos)
                << utm.ProjString();
            EXPECT_EQ(ProjEllipsoid(utm), ProjEllipsoid(geographic));
        }
        if (f.GeocentricEpsg != 0) {
            const ProjObject geocentric = FromEpsg(f.GeocentricEpsg);
            ASSERT_TRUE(geocentric);
            EXPECT_EQ(proj_get_type(geocentric.get()), PJ_TYPE_GEOCENTRIC_CRS);
            EXPECT_EQ(ProjEllipsoid(geocentric), ProjEllipsoid(geographic));
        }
    }
}

TEST(DatumWordsTest, EveryDatumByItsNameAliasAndLabel) {
    for (const Datum d : kDatums) {
        const DatumFacts& f = FactsOf(d);
        // The target has to differ from the datum under test, so WGS84 itself is paired with
        // TWD97.
        const char* target = d == Datum::Wgs84 ? "twd97" : "wgs84";
        for (const char* word : {f.Name, f.Alias, f.Label}) {
            // A datum without an alias has a null pointer here.
            if (!word) continue;
            EXPECT_EQ(jobs::ParseOptions({word, target}).From, d) << word;
        }
    }
    try {
        jobs::ParseOptions({"twd2020", "wgs84"});
        // Reached only when nothing was thrown; it records a failure without throwing, so the
        // handler below doesn't catch it.
        ADD_FAILURE() << "an unknown datum is refused";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "unknown datum 'twd2020' (wgs84, grs67, twd67 or twd97)");
    }
}

}  // namespace
}  // namespace kestrome
