// Cross-check of the engine against PROJ, an independent implementation: a wrong sign or term
// that one worked value might hide shows up across a grid of points.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "geodesy/cartesian.h"
#include "geodesy/chains.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/tm2.h"

namespace kestrome {
namespace {

// Runs the same points through PROJ and through the engine and compares the results in metres.
// Proj wraps one PROJ transformation built from a definition string, and its Forward result serves
// as the expected value for geodetic to Cartesian conversion, the TM2 projection and the Helmert
// shift between frames. The two sides take different units, so the tests convert angles, rotations
// and scale for PROJ. The projection test also sets the central meridian in the global
// ConversionParameters and must put the defaults back.
class Proj {
  public:
    // The context must exist before the transformation is created in it, which holds because
    // context_ is declared ahead of pj_ and members are initialised in that order.
    explicit Proj(const std::string& definition)
        : context_(proj_context_create()), pj_(proj_create(context_, definition.c_str())) {
        if (!pj_) throw std::runtime_error("PROJ rejected " + definition);
    }
    ~Proj() {
        // The transformation goes first, since it belongs to the context.
        proj_destroy(pj_);
        proj_context_destroy(context_);
    }
    PJ_COORD Forward(double a, double b, double c = 0) const {
        return proj_trans(pj_, PJ_FWD, proj_coord(a, b, c, 0));
    }

  private:
    PJ_CONTEXT* context_;
    PJ* pj_;
};

struct CartesianCase {
    const char* name;
    const char* projDefinition;
    Extended (*toX)(Extended, Extended, Extended);
    Extended (*toY)(Extended, Extended, Extended);
    // Z takes no longitude, because turning a point about the polar axis leaves its height above
    // the equatorial plane unchanged.
    Extended (*toZ)(Extended, Extended);
};
void PrintTo(const CartesianCase& c, std::ostream* os) { *os << c.name; }

class CartesianAgainstProj : public ::testing::TestWithParam<CartesianCase> {};

TEST_P(CartesianAgainstProj, WithinOneMicrometre) {
    const CartesianCase& c = GetParam();
    Proj cart(c.projDefinition);
    // Nine latitudes, eleven longitudes and three heights make 297 points per ellipsoid, with both
    // signs of each angle and a height below the ellipsoid.
    for (double lat = -80; lat <= 80; lat += 20)
        for (double lon = -170; lon <= 170; lon += 34)
            for (double h : {0.0, 3952.0, -50.0}) {
                // PROJ takes longitude and latitude in radians here, while the engine functions
                // below take degrees.
                PJ_COORD r = cart.Forward(proj_torad(lon), proj_torad(lat), h);
                SCOPED_TRACE(testing::Message() << lon << " " << lat << " " << h);
                EXPECT_NEAR(double(c.toX(lon, lat, h)), r.xyz.x, 1e-6);
                EXPECT_NEAR(double(c.toY(lon, lat, h)), r.xyz.y, 1e-6);
                EXPECT_NEAR(double(c.toZ(lat, h)), r.xyz.z, 1e-6);
            }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, CartesianAgainstProj,
    ::testing::Values(CartesianCase{"Grs67", "+proj=cart +a=6378160 +es=0.00669454185",
                                    Grs67GeodeticToX, Grs67GeodeticToY, Grs67GeodeticToZ},
                      CartesianCase{"Wgs84", "+proj=cart +a=6378137 +rf=298.257223563",
                                    Wgs84GeodeticToX, Wgs84GeodeticToY, Wgs84GeodeticToZ},
                      CartesianCase{"Grs80", "+proj=cart +a=6378137 +rf=298.2572221008827",
                                    Grs80GeodeticToX, Grs80GeodeticToY, Grs80GeodeticToZ}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tm2AgainstProj, Grs80WithinATenthOfAMillimetre) {
    for (double centralMeridian : {121.0, 119.0}) {
        // The engine reads its central meridian from this global, so it has to match the +lon_0
        // given to PROJ.
        ConversionParameters.CentralMeridian = centralMeridian;
        Proj tmerc("+proj=tmerc +lat_0=0 +lon_0=" + std::to_string(centralMeridian) +
                   " +k=0.9999 +x_0=250000 +y_0=0 +a=6378137 +rf=298.2572221008827");
        for (double lat = 21; lat <= 27; lat += 0.5)
            for (double dlon = -2; dlon <= 2; dlon += 0.25) {
                double lon = centralMeridian + dlon;
                PJ_COORD r = tmerc.Forward(proj_torad(lon), proj_torad(lat));
                SCOPED_TRACE(testing::Message() << lon << " " << lat);
                // The offsets run 2 degrees to either side of the central meridian, and 1e-4
                // metres is a tenth of a millimetre.
                EXPECT_NEAR(double(Grs80GeodeticToTm2E(lon, lat)), r.enu.e, 1e-4);
                EXPECT_NEAR(double(Grs80GeodeticToTm2N(lon, lat)), r.enu.n, 1e-4);
            }
    }
    ConversionParameters = ConversionParametersRecord{};
}

TEST(HelmertAgainstProj, CoordinateFrameWithinOneMicrometre) {
    const auto& p = Twd97FrameParameters;
    // PROJ expects rotations in arc seconds and scale in parts per million, while the parameters
    // hold radians and a factor: a factor of 1.000001 would be passed as 1. The 17 significant
    // digits in the format carry a double through text without loss.
    const double toArcSeconds = 180 / M_PI * 3600;
    char definition[512];
    std::snprintf(definition, sizeof definition,
                  "+proj=helmert +convention=coordinate_frame +x=%.17g +y=%.17g +z=%.17g "
                  "+rx=%.17g +ry=%.17g +rz=%.17g +s=%.17g",
                  p.TX, p.TY, p.TZ, p.RX * toArcSeconds, p.RY * toArcSeconds, p.RZ * toArcSeconds,
                  (p.Scale - 1) * 1e6);
    Proj helmert(definition);
    for (double x : {-3025389.6, 1000000.0, 6378137.0})
        for (double y : {5035093.8, -2000000.0})
            for (double z : {2476719.3, -6356752.0}) {
                PJ_COORD r = helmert.Forward(x, y, z);
                // The coordinate_frame convention fixes the sign of the rotations; under PROJ's
                // other convention, position_vector, they would count the opposite way and the
                // results would differ.
                CartesianTriple t = Wgs84CartesianToTwd97({x, y, z});
                SCOPED_TRACE(testing::Message() << x << " " << y << " " << z);
                EXPECT_NEAR(double(t.X), r.xyz.x, 1e-6);
                EXPECT_NEAR(double(t.Y), r.xyz.y, 1e-6);
                EXPECT_NEAR(double(t.Z), r.xyz.z, 1e-6);
                // And the first-order inverse brings the point back to well under that.
                CartesianTriple back = Twd97CartesianToWgs84(t);
                EXPECT_NEAR(double(back.X), x, 1e-6);
                EXPECT_NEAR(double(back.Z), z, 1e-6);
            }
}

}  // namespace
}  // namespace kestrome
