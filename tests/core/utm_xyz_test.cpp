// UTM zones 50N and 51N on WGS84 and geocentric X, Y, Z against PROJ (+proj=utm, +proj=cart):
// the projection and the geocentric conversion over Taiwan, Penghu, Kinmen and Matsu, then the
// command line's -i/-t utm|xyz through every datum pair that reaches them.
#include <gtest/gtest.h>
#include <proj.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "convert_program.h"
#include "geodesy/bounds.h"
#include "geodesy/transformer.h"
#include "geodesy/transverse_mercator.h"
#include "temp_dir_fixture.h"

namespace kestrome {
namespace {

// Owns one PROJ context and the operation created in it, and serves as the independent reference
// for the engine's results.
class Projection {
  public:
    explicit Projection(const std::string& definition)
        : context_(proj_context_create()), pj_(proj_create(context_, definition.c_str())) {
        // proj_create returns null for a definition it cannot parse. Throwing here makes a
        // mistyped definition fail by name instead of turning up later as wrong coordinates.
        if (!pj_) throw std::runtime_error("PROJ rejected " + definition);
    }
    // The operation goes first because it was created in the context and refers to it.
    ~Projection() {
        proj_destroy(pj_);
        proj_context_destroy(context_);
    }
    // Values go to PROJ in the units its definition expects: the bare utm, tmerc and cart
    // definitions take and return angles in radians, so callers convert with proj_torad and
    // proj_todeg. A failed transformation does not throw but yields HUGE_VAL, which then misses
    // the tolerances.
    PJ_COORD Run(PJ_DIRECTION direction, double a, double b, double c = 0) const {
        return proj_trans(pj_, direction, proj_coord(a, b, c, 0));
    }

  private:
    // Must stay declared before pj_: members are initialised in declaration order, and proj_create
    // needs the finished context.
    PJ_CONTEXT* context_;
    PJ* pj_;
};

constexpr double kMillimetre = 1e-3;
// About 9e-9 degrees, taking 111 km to a degree of latitude. A degree of longitude is shorter
// here, roughly 101 km at 25 degrees north, so the same figure allows about 0.9 mm east to west.
constexpr double kMillimetreInDegrees = 1e-3 / 111000;

// The island groups' boxes, reaching past their extreme islets.
struct Area {
    const char* Name;
    double West, East, South, North;
};
constexpr Area kAreas[] = {
    {"Taiwan", 120.0, 122.05, 21.7, 25.35},
    {"Penghu", 119.25, 119.80, 23.10, 23.85},
    {"Kinmen", 118.05, 118.60, 24.10, 24.60},
    {"Matsu", 119.80, 120.60, 25.85, 26.45},
};

// Visits a 7 by 7 grid in each box, edges included: 49 places per group, 196 in all. Taiwan's
// longitudes, for example, run from 120.0 to 122.05 in steps of about 0.34 degrees. The order is
// fixed, which lets callers number the places and match them to output lines.
template <typename Visit>
void ForEachPlace(Visit visit) {
    for (const Area& area : kAreas)
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 6; ++j)
                visit(area, area.West + (area.East - area.West) * i / 6,
                      area.South + (area.North - area.South) * j / 6);
}

std::string Utm(int zone) { return "+proj=utm +zone=" + std::to_string(zone) + " +datum=WGS84"; }

// Both zones over every group: zone 51's meridian lies 3.1 degrees from Kinmen, zone 50's 5
// degrees from Taiwan's east coast.
TEST(UtmAgainstProj, BothWaysWithinAMillimetreOverEveryIslandGroup) {
    for (const int zone : {kWestUtmZone, kEastUtmZone}) {
        const Projection utm(Utm(zone));
        ForEachPlace([&](const Area& area, double lon, double lat) {
            SCOPED_TRACE(testing::Message()
                         << area.Name << " zone " << zone << " " << lon << " " << lat);
            // PROJ takes radians here, while the engine's functions take degrees.
            const PJ_COORD expected = utm.Run(PJ_FWD, proj_torad(lon), proj_torad(lat));
            const PlanePoint p = UtmForward(zone, lon, lat);
            EXPECT_NEAR(p.Easting, expected.enu.e, kMillimetre);
            EXPECT_NEAR(p.Northing, expected.enu.n, kMillimetre);
            // The inverse starts from PROJ's easting and northing, not from p. An error shared by
            // the engine's forward and inverse would cancel in a round trip, but shows up here.
            const GeographicPoint back = UtmInverse(zone, expected.enu.e, expected.enu.n);
            EXPECT_NEAR(static_cast<double>(back.Longitude), lon, kMillimetreInDegrees);
            EXPECT_NEAR(static_cast<double>(back.Latitude), lat, kMillimetreInDegrees);
        });
    }
}

TEST(UtmZones, FromTheLongitudeAndRefusedFarFromTheirMeridian) {
    EXPECT_EQ(UtmZoneOf(118.3), 50);   // Kinmen
    EXPECT_EQ(UtmZoneOf(119.95), 50);  // Matsu's Nangan
    EXPECT_EQ(UtmZoneOf(120.0), 51);   // the edge belongs to the zone east of it
    EXPECT_EQ(UtmZoneOf(121.5), 51);
    // A zone's central meridian is six times its number less 183, so 6 x 50 - 183 = 117 and 6 x 51
    // - 183 = 123.
    EXPECT_EQ(UtmCentralMeridian(50), 117);
    EXPECT_EQ(UtmCentralMeridian(51), 123);
    // Longitude 112.9 lies 10.1 degrees west of zone 51's meridian.
    EXPECT_THROW(UtmForward(51, 112.9, 24), RangeError);
    // The northing is an ordinary one; it is the easting that is out of reach, 2000 km east of the
    // central meridian's 500000.
    EXPECT_THROW(UtmInverse(50, 2500000, 2700000), RangeError);
}

// Pairs a datum with the PROJ parameters of its ellipsoid. The two must describe the same figure,
// or the comparison would measure the difference between ellipsoids.
struct GeocentricCase {
    const char* Name;
    Datum Frame;
    const char* Proj;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const GeocentricCase& c, std::ostream* os) { *os << c.Name; }

class GeocentricAgainstProj : public ::testing::TestWithParam<GeocentricCase> {};

TEST_P(GeocentricAgainstProj, BothWaysWithinAMillimetreAtAnyHeight) {
    const GeocentricCase& c = GetParam();
    const Projection cart("+proj=cart " + std::string(c.Proj));
    const GeocentricEllipsoid e = GeocentricEllipsoidOf(c.Frame);
    ForEachPlace([&](const Area& area, double lon, double lat) {
        // Heights below, on and far above the ellipsoid, because the latitude recovered from X, Y,
        // Z depends on the height unless the method accounts for it.
        for (const double h : {-60.0, 0.0, 3952.0, 20000.0}) {
            SCOPED_TRACE(testing::Message() << area.Name << " " << lon << " " << lat << " " << h);
            const PJ_COORD x = cart.Run(PJ_FWD, proj_torad(lon), proj_torad(lat), h);
            const GeocentricPoint p = GeodeticToGeocentric(e, {lon, lat, h});
            EXPECT_NEAR(p.X, x.xyz.x, kMillimetre);
            EXPECT_NEAR(p.Y, x.xyz.y, kMillimetre);
            EXPECT_NEAR(p.Z, x.xyz.z, kMillimetre);
            // Starts from PROJ's X, Y, Z instead of p, so that the way back is tested on its own.
            const GeodeticPoint g = GeocentricToGeodetic(e, {x.xyz.x, x.xyz.y, x.xyz.z});
            EXPECT_NEAR(g.Longitude, lon, kMillimetreInDegrees);
            EXPECT_NEAR(g.Latitude, lat, kMillimetreInDegrees);
            EXPECT_NEAR(g.Height, h, kMillimetre);
        }
    });
}

// GRS67's frame is that of the engine's geodetic-Cartesian step: a = 6378160, 1/f = 298.25.
INSTANTIATE_TEST_SUITE_P(Frames, GeocentricAgainstProj,
                         ::testing::Values(GeocentricCase{"Wgs84", Datum::Wgs84, "+ellps=WGS84"},
                                           GeocentricCase{"Twd97", Datum::Twd97, "+ellps=GRS80"},
                                           GeocentricCase{"Grs67", Datum::Grs67,
                                                          "+a=6378160 +rf=298.25"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The Transformer carries the forms for every front end: its numbers way in gives what its
// lines write, never from the 64-bit estimates, and a zone column's About keeps the UTM zone.
TEST(FormTransformer, NumbersAsTheFormsGiveThem) {
    Conversion utm = ConversionBetween(Datum::Twd97, false, Datum::Wgs84, false);
    // The conversion is built as longitude and latitude on both sides, and the form is then set on
    // the target alone. The datum step stays as it was, and the form is applied to its result.
    utm.Target.Form = Form::Utm;
    // With the UTM form this field holds the zone number, 51, and not a meridian in degrees.
    utm.Target.CentralMeridian = kEastUtmZone;
    const Transformer t(utm);
    EXPECT_TRUE(t.HasOuterForm());
    EXPECT_FALSE(t.UsesEstimates());
    double values[3];
    GeographicPoint place;
    // FormValues returns how many values it wrote, 2 for UTM and 3 for X, Y, Z, and leaves the
    // target's longitude and latitude in place.
    ASSERT_EQ(t.FormValues(121.2, 24.5, 0, values, place), 2);
    // Projects the place that FormValues reported, narrowed to doubles. The results must be
    // exactly equal, so FormValues has to do the same narrowing before it projects.
    const PlanePoint expected = UtmForward(kEastUtmZone, static_cast<double>(place.Longitude),
                                           static_cast<double>(place.Latitude));
    EXPECT_EQ(values[0], expected.Easting);
    EXPECT_EQ(values[1], expected.Northing);
    // If About stored 119 in the target's CentralMeridian, it would overwrite the zone number 51.
    // Equal values show that the zone survives.
    const TransformedPoint p = t.About(119).Point(121.2, 24.5, 0);
    EXPECT_EQ(static_cast<double>(p.First), values[0]);
    EXPECT_EQ(static_cast<double>(p.Second), values[1]);
    double x[] = {121.2}, y[] = {24.5};
    std::string fault, warning;
    ASSERT_EQ(t.Transform(1, x, y, nullptr, fault, warning), 1u) << fault;
    // Exact equality is not asked of the arrays. Doubles near a northing of 2.7 million are about
    // 4.7e-10 apart, so 1e-9 allows two such steps.
    EXPECT_NEAR(x[0], values[0], 1e-9);
    EXPECT_NEAR(y[0], values[1], 1e-9);

    // X, Y, Z has a third value, which arrays of two cannot take: refused, not cut short.
    Conversion xyz = utm;
    xyz.Target.Form = Form::Xyz;
    const Transformer geocentric(xyz);
    ASSERT_EQ(geocentric.FormValues(121.2, 24.5, 30, values, place), 3);
    EXPECT_EQ(static_cast<double>(geocentric.Point(121.2, 24.5, 30).Third), values[2]);
    EXPECT_EQ(geocentric.Transform(1, x, y, nullptr, fault, warning), 0u);
    // The text matters as well as the count: x and y still hold the UTM metres of the earlier
    // call, which could also be refused for not being degrees.
    EXPECT_NE(fault.find("three values"), std::string::npos) << fault;
}

// The command line within one datum: each case's lines made by PROJ from places in the island
// groups, and PROJ's values for the same places in the target's form.
struct LineCase {
    const char* Name;
    const char* Words;   // FROM TO and options
    std::string Source;  // PROJ from longitude/latitude/height to the lines' values; "": degrees
    std::string Target;  // the same for the expected values; "utm": the place's own zone
    int Values;          // written per line
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.Name; }

// Defined ahead of kLineCases, which copies it. Both are initialised at run time, in the order
// they are defined in this file.
const std::string kTm2Twd97 =
    "+proj=tmerc +lat_0=0 +lon_0=121 +k=0.9999 +x_0=250000 +y_0=0 +ellps=GRS80";
// An empty definition stands for plain degrees on either side, but "utm" may appear only as a
// Target: the tests pass Source to PROJ as it stands.
const LineCase kLineCases[] = {
    {"Wgs84ToUtmByLongitude", "wgs84 wgs84 -t utm", "", "utm", 2},
    {"Wgs84ToUtm51", "wgs84 wgs84 -t utm -m 51", "", Utm(51), 2},
    {"Wgs84ToUtmMeridian117", "wgs84 wgs84 -t utm -m 117", "", Utm(50), 2},
    {"Utm50ToWgs84", "wgs84 wgs84 -i utm -m 50", Utm(50), "", 2},
    {"Utm51ToWgs84", "EPSG:4326 wgs84 -i utm -m 51", Utm(51), "", 2},
    {"Utm51ToUtmByLongitude", "wgs84 wgs84 -i utm -m 51 -t utm", Utm(51), "utm", 2},
    {"Utm50ToXyz", "wgs84 wgs84 -i utm -m 50 -t xyz", Utm(50), "+proj=cart +ellps=WGS84", 3},
    {"Wgs84ToXyz", "wgs84 wgs84 -t xyz", "", "+proj=cart +ellps=WGS84", 3},
    {"XyzToWgs84", "wgs84 wgs84 -i xyz", "+proj=cart +ellps=WGS84", "", 2},
    {"XyzToUtm51", "wgs84 wgs84 -i xyz -t utm -m 51", "+proj=cart +ellps=WGS84", Utm(51), 2},
    {"Twd97LonLatToXyz", "twd97 twd97 -i lonlat -t xyz", "", "+proj=cart +ellps=GRS80", 3},
    {"Twd97Tm2ToXyz", "twd97 twd97 -t xyz", kTm2Twd97, "+proj=cart +ellps=GRS80", 3},
    {"XyzToTwd97Tm2", "twd97 twd97 -i xyz", "+proj=cart +ellps=GRS80", kTm2Twd97, 2},
    {"XyzToTwd97LonLat", "twd97 twd97 -i xyz -t lonlat", "+proj=cart +ellps=GRS80", "", 2},
    {"Grs67LonLatToXyz", "grs67 grs67 -i lonlat -t xyz", "", "+proj=cart +a=6378160 +rf=298.25", 3},
    {"XyzToGrs67LonLat", "grs67 grs67 -i xyz -t lonlat", "+proj=cart +a=6378160 +rf=298.25", "", 2},
};

// Serves both parameterised and plain tests. A TEST_F on this fixture has no parameter, so it must
// not call GetParam.
class FormLineTest : public TempDirTest, public ::testing::WithParamInterface<LineCase> {
  protected:
    // Runs the program through the shell on a file holding input, and returns what it wrote to
    // standard output. args is left unquoted so that the shell splits it into words, while the
    // paths are quoted. Each run overwrites the files out and err, so read err before starting the
    // next one.
    std::string Run(const std::string& args, const std::string& input, int& status) {
        const std::string in = Write("in.txt", input);
        const int s = std::system(("'" + std::string(ConvertProgram()) + "' " + args + " '" + in +
                                   "' >'" + dir_ + "out' 2>'" + dir_ + "err'")
                                      .c_str());
        // system returns a wait status, not an exit code. Whatever did not exit normally becomes
        // -1, which differs from the 0 and 2 the tests expect.
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        return Read(dir_ + "out");
    }
    // Shares out and err with Run, so it replaces the results of an earlier run too.
    std::string Describe(const std::string& args, int& status) {
        const int s = std::system(("'" + std::string(ConvertProgram()) + "' describe " + args +
                                   " >'" + dir_ + "out' 2>'" + dir_ + "err'")
                                      .c_str());
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        return Read(dir_ + "out");
    }
};

// Takes degrees and returns three values in the form that definition names. With "utm" the zone
// follows the longitude, so within the Matsu box 119.8 goes to zone 50 and 120.6 to zone 51.
std::vector<double> Apply(const std::string& definition, double lon, double lat, double h) {
    if (definition.empty()) return {lon, lat, h};
    const Projection p(definition == "utm" ? Utm(UtmZoneOf(lon)) : definition);
    const PJ_COORD r = p.Run(PJ_FWD, proj_torad(lon), proj_torad(lat), h);
    // PJ_COORD is a union, so xyz also reads a projection's easting and northing, with the height
    // carried along as the third value.
    return {r.xyz.x, r.xyz.y, r.xyz.z};
}

TEST_P(FormLineTest, WithinAMillimetreOfProj) {
    const LineCase& c = GetParam();
    std::string input;
    std::vector<std::vector<double>> expected;
    int line = 0;
    ForEachPlace([&](const Area&, double lon, double lat) {
        const double h = ++line % 3 == 0 ? 2500.5 : line % 3 == 1 ? 0 : -20.25;
        const std::vector<double> source = Apply(c.Source, lon, lat, h);
        char text[128];
        // Twelve decimals of a degree and five of a metre both resolve far less than a millimetre.
        // The values are then read back from the text, so that PROJ and the program start from
        // identical numbers and the rounding does not count as an error.
        std::snprintf(text, sizeof text,
                      c.Source.empty() ? "%.12f %.12f %.4f\n" : "%.5f %.5f %.5f\n", source[0],
                      source[1], source[2]);
        input += text;
        // PROJ from the values as written.
        double a, b, z;
        std::sscanf(text, "%lf %lf %lf", &a, &b, &z);
        double place[3] = {a, b, z};
        if (!c.Source.empty()) {
            // Takes the written values back to longitude, latitude and height, from which the
            // target's values are made.
            const Projection p(c.Source);
            const PJ_COORD g = p.Run(PJ_INV, a, b, z);
            place[0] = proj_todeg(g.lpz.lam), place[1] = proj_todeg(g.lpz.phi), place[2] = g.lpz.z;
        }
        expected.push_back(Apply(c.Target, place[0], place[1], place[2]));
    });
    int status = -1;
    // The -p 15 asks for enough digits that rounding in the output does not use up the tolerance.
    const std::string out = Run(std::string(c.Words) + " -p 15", input, status);
    ASSERT_EQ(status, 0) << Read(dir_ + "err");
    std::istringstream lines(out);
    std::string text;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Results are matched to places by position, so one missing or extra line would shift all
        // the comparisons after it.
        ASSERT_TRUE(std::getline(lines, text)) << out;
        SCOPED_TRACE(testing::Message() << "line " << i + 1 << ": " << text);
        std::istringstream items(text);
        std::vector<double> values;
        for (double v; items >> v;) values.push_back(v);
        // Apply returns three values in each case, but only the first c.Values are written and
        // compared. For a UTM target the expected height is therefore ignored.
        ASSERT_EQ(values.size(), static_cast<size_t>(c.Values));
        const double tolerance = c.Target.empty() ? kMillimetreInDegrees : kMillimetre;
        for (int k = 0; k < c.Values; ++k) EXPECT_NEAR(values[k], expected[i][k], tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, FormLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The same cases as table rows: a point number, the values (X, Y, Z in three columns, else two
// and the height), the results appended, each within a millimetre of PROJ.
class FormTableTest : public FormLineTest {};

// Follows the line test, with the values embedded in a comma-separated row. Appending must leave
// the four original fields in front of the results.
TEST_P(FormTableTest, AppendedWithinAMillimetreOfProj) {
    const LineCase& c = GetParam();
    std::string input;
    std::vector<std::vector<double>> expected;
    int line = 0;
    ForEachPlace([&](const Area&, double lon, double lat) {
        const double h = ++line % 2 == 0 ? 812.5 : 0;
        const std::vector<double> source = Apply(c.Source, lon, lat, h);
        char text[160];
        std::snprintf(text, sizeof text,
                      c.Source.empty() ? "P%d,%.12f,%.12f,%.4f\n" : "P%d,%.5f,%.5f,%.5f\n", line,
                      source[0], source[1], source[2]);
        input += text;
        double a, b, z;
        // Skips the point number: in "P1,120.0,..." parsing starts just after the first comma.
        std::sscanf(std::strchr(text, ',') + 1, "%lf,%lf,%lf", &a, &b, &z);
        double place[3] = {a, b, z};
        if (!c.Source.empty()) {
            const Projection p(c.Source);
            const PJ_COORD g = p.Run(PJ_INV, a, b, z);
            place[0] = proj_todeg(g.lpz.lam), place[1] = proj_todeg(g.lpz.phi), place[2] = g.lpz.z;
        }
        expected.push_back(Apply(c.Target, place[0], place[1], place[2]));
    });
    int status = -1;
    // Columns are counted from 1, so 2,3,4 are the three values and column 1 is the point number.
    const std::string out =
        Run(std::string(c.Words) + " --columns 2,3,4 --append -p 15", input, status);
    ASSERT_EQ(status, 0) << Read(dir_ + "err");
    std::istringstream rows(out);
    std::string text;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(std::getline(rows, text)) << out;
        SCOPED_TRACE(testing::Message() << "row " << i + 1 << ": " << text);
        std::vector<std::string> fields;
        std::istringstream split(text);
        for (std::string f; std::getline(split, f, ',');) fields.push_back(f);
        // A UTM target gives 4 + 2 = 6 fields, with the results in fields[4] and fields[5]; X, Y,
        // Z gives 7.
        ASSERT_EQ(fields.size(), 4u + c.Values);
        const double tolerance = c.Target.empty() ? kMillimetreInDegrees : kMillimetre;
        for (int k = 0; k < c.Values; ++k)
            EXPECT_NEAR(std::stod(fields[4 + k]), expected[i][k], tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, FormTableTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// In place: the values replace the columns they come from (X, Y, Z the height's too), every
// other field kept, and the header names what the columns now hold.
TEST_F(FormLineTest, TableValuesReplaceTheirColumns) {
    struct Case {
        const char* Words;
        const char* Table;
        const char* Header;  // expected
        std::string Source;  // PROJ from longitude/latitude to the row's values; "": degrees
        std::string Target;  // PROJ from longitude/latitude to the written values
        // These follow the order of --columns, not of the row. In the second case the row has the
        // latitude first, yet First is the longitude 121.2, because the words say Lon,Lat.
        double First, Second, Height;  // the row's values, by --columns
        int Values;
    } cases[] = {
        {"EPSG:3826 EPSG:3822 --columns E,N,H", "ID,E,N,H,Note\nK1,250000,2544283.14,30.5,roof\n",
         "ID,TWD97_X,TWD97_Y,TWD97_Z,Note", kTm2Twd97, "+proj=cart +ellps=GRS80", 250000,
         2544283.14, 30.5, 3},
        // Longitude after latitude in the row: each result takes its source's place.
        {"wgs84 wgs84 -t utm -m 51 --columns Lon,Lat", "ID;Lat;Lon\nK1;24.5;121.2\n",
         "ID;WGS84_UTM_N;WGS84_UTM_E", "", Utm(51), 121.2, 24.5, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Words);
        int status = -1;
        const std::string out = Run(std::string(c.Words) + " -p 15", c.Table, status);
        ASSERT_EQ(status, 0) << Read(dir_ + "err");
        std::istringstream rows(out);
        std::string header, row;
        std::getline(rows, header);
        std::getline(rows, row);
        EXPECT_EQ(header, c.Header);
        // The delimiter is taken from the written header, so a semicolon table that came back with
        // commas would fail the header comparison above and not confuse the splitting.
        const char delimiter = header.find(';') != std::string::npos ? ';' : ',';
        std::vector<std::string> fields;
        std::istringstream split(row);
        for (std::string f; std::getline(split, f, delimiter);) fields.push_back(f);
        double place[3] = {c.First, c.Second, c.Height};
        if (!c.Source.empty()) {
            const PJ_COORD g = Projection(c.Source).Run(PJ_INV, c.First, c.Second, c.Height);
            // Only the angles are replaced; place[2] keeps the row's own height, which the X, Y, Z
            // target needs.
            place[0] = proj_todeg(g.lpz.lam), place[1] = proj_todeg(g.lpz.phi);
        }
        const std::vector<double> expected = Apply(c.Target, place[0], place[1], place[2]);
        // Checked before indexing, because the fields are read directly below.
        ASSERT_GE(fields.size(), 3u);
        EXPECT_EQ(fields[0], "K1");
        if (c.Values == 3) {
            // The table had five columns and must still have five: K1, then X, Y and Z in place of
            // E, N and H, then the untouched note.
            ASSERT_EQ(fields.size(), 5u);
            EXPECT_EQ(fields[4], "roof");
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(std::stod(fields[1 + k]), expected[k], kMillimetre);
        } else {
            // Two values replace two columns. Since the latitude came first in the row, the
            // northing is written first and the easting second.
            ASSERT_EQ(fields.size(), 3u);
            EXPECT_NEAR(std::stod(fields[1]), expected[1], kMillimetre);  // the northing
            EXPECT_NEAR(std::stod(fields[2]), expected[0], kMillimetre);  // the easting
        }
    }
}

// An EPSG code of UTM or X, Y, Z names the same conversion as the datum with -i, -t and -m.
TEST_F(FormLineTest, CodesConvertAsTheirOptions) {
    const struct {
        const char* Codes;
        const char* Options;
        const char* Points;
    } cases[] = {
        {"EPSG:32651 EPSG:4326", "wgs84 wgs84 -i utm -m 51", "351000.25 2769000.5\n"},
        {"EPSG:4326 EPSG:32650", "wgs84 wgs84 -t utm -m 50", "118.32 24.43\n119.95 26.16\n"},
        {"EPSG:3826 EPSG:3822", "twd97 twd97 -t xyz", "250000 2544283.14 30\n"},
        {"EPSG:4978 EPSG:3824", "wgs84 twd97 -i xyz -t lonlat",
         "-3025446.592 5035188.706 2476458.69\n"},
        {"EPSG:3828 EPSG:4978", "twd67 wgs84 -t xyz", "249171.11 2544488.53\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Codes);
        int status = -1;
        const std::string byCodes = Run(c.Codes, c.Points, status);
        ASSERT_EQ(status, 0) << Read(dir_ + "err");
        // The two outputs are compared as text, so digits and spacing must agree as well as the
        // numbers. This call also overwrites status, which the next check then reads for the
        // second run.
        EXPECT_EQ(byCodes, Run(c.Options, c.Points, status));
        EXPECT_EQ(status, 0) << Read(dir_ + "err");
    }
    // From zone 50 to zone 51 by codes: PROJ's zone 51 of the zone 50 point's place.
    int status = -1;
    const std::string out = Run("EPSG:32650 EPSG:32651 -p 15", "632000.5 2703000.25\n", status);
    ASSERT_EQ(status, 0) << Read(dir_ + "err");
    const Projection zone50(Utm(50)), zone51(Utm(51));
    const PJ_COORD g = zone50.Run(PJ_INV, 632000.5, 2703000.25);
    // The angles come out of the inverse in radians and go into the forward projection unchanged,
    // so no conversion to degrees is needed between the two zones.
    const PJ_COORD e = zone51.Run(PJ_FWD, g.lpz.lam, g.lpz.phi);
    double easting = 0, northing = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &easting, &northing), 2) << out;
    EXPECT_NEAR(easting, e.enu.e, kMillimetre);
    EXPECT_NEAR(northing, e.enu.n, kMillimetre);
}

// Between datums the chain runs as for longitude/latitude, and the form's step follows: a UTM
// or X, Y, Z line is the chain's WGS84 longitude/latitude projected by PROJ.
TEST_F(FormLineTest, BetweenDatumsTheChainsLongitudeLatitudeInTheTargetsForm) {
    // The same three lines are read as TWD97 in two of the runs and as GRS67 in the other two, so
    // results are comparable only within each pair.
    const std::string points =
        "249158.6432479 2544489.3730125 0\n"
        "213000.5 2570000.25 0\n"
        "305000 2770000.75 0\n";
    int status = -1;
    const std::string degrees = Run("twd97 wgs84 -p 15", points, status);
    ASSERT_EQ(status, 0) << Read(dir_ + "err");
    const std::string utm = Run("twd97 wgs84 -t utm -m 51 -p 15", points, status);
    ASSERT_EQ(status, 0) << Read(dir_ + "err");
    const std::string xyz = Run("grs67 wgs84 -t xyz -p 15", points, status);
    ASSERT_EQ(status, 0) << Read(dir_ + "err");
    const std::string grs67Degrees = Run("grs67 wgs84 -p 15", points, status);
    std::istringstream d(degrees), u(utm), x(xyz), g(grs67Degrees);
    const Projection zone51(Utm(51)), cart("+proj=cart +ellps=WGS84");
    // Reads the degrees and the projected values in step, one line of each per pass.
    for (double lon, lat, e, n; d >> lon >> lat && u >> e >> n;) {
        const PJ_COORD p = zone51.Run(PJ_FWD, proj_torad(lon), proj_torad(lat));
        EXPECT_NEAR(e, p.enu.e, kMillimetre);
        EXPECT_NEAR(n, p.enu.n, kMillimetre);
    }
    // The chain's own WGS84 triple, shifted from GRS67's frame: where it lies is the chain's
    // longitude/latitude (their one-pass latitude is off by 2e-12 radians per metre of height,
    // and GRS67's height 0 lies some 25 m from WGS84's).
    for (double lon, lat, cx, cy, cz; g >> lon >> lat && x >> cx >> cy >> cz;) {
        // Turns X, Y, Z back into longitude, latitude and height, so the comparison is made on
        // angles and the height can be looked at separately.
        const PJ_COORD p = cart.Run(PJ_INV, cx, cy, cz);
        EXPECT_NEAR(proj_todeg(p.lpz.lam), lon, kMillimetreInDegrees);
        EXPECT_NEAR(proj_todeg(p.lpz.phi), lat, kMillimetreInDegrees);
        EXPECT_GT(std::fabs(p.lpz.z), 5);  // the height changed with the datum
    }
}

// describe's pipeline for a UTM or X, Y, Z side, run by PROJ, gives the lines' values.
TEST_F(FormLineTest, DescribedPipelineGivesTheLinesValues) {
    struct Case {
        const char* Words;
        const char* Line;
    } cases[] = {
        {"twd97 wgs84 -t utm -m 51", "250000 2544000 0"},
        {"wgs84 twd97 -i xyz", "-3025446.592 5035188.706 2476458.69"},
        {"grs67 wgs84 -t xyz", "213000.5 2570000.25 300"},
        {"wgs84 wgs84 -i utm -m 50 -t xyz", "348624.2414 2765785.295 10"},
        {"twd97 twd97 -i xyz -t lonlat", "-3025446.592 5035188.706 2476458.69"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Words);
        int status = -1;
        // Describe receives the same words as the conversion, so the pipeline and the values below
        // come from one and the same request.
        const std::string pipeline = Describe(std::string(c.Words) + " --as proj", status);
        ASSERT_EQ(status, 0) << Read(dir_ + "err");
        std::istringstream values(
            Run(std::string(c.Words) + " -p 15", std::string(c.Line) + "\n", status));
        ASSERT_EQ(status, 0) << Read(dir_ + "err");
        double a, b, z = 0;
        std::sscanf(c.Line, "%lf %lf %lf", &a, &b, &z);
        std::string flat = pipeline;
        // The pipeline may be printed over several lines; joining them with spaces gives
        // proj_create a single definition.
        for (char& ch : flat)
            if (ch == '\n') ch = ' ';
        const Projection p(flat);
        // The line's values go in as they stand, and the results are compared directly with what
        // the program wrote. The pipeline therefore has to carry its own unit conversions, unlike
        // the bare definitions used elsewhere.
        const PJ_COORD r = p.Run(PJ_FWD, a, b, z);
        std::vector<double> got;
        for (double v; values >> v;) got.push_back(v);
        ASSERT_GE(got.size(), 2u);
        // Tells the unit from the size of the first value: a longitude such as 120.9 is below
        // 1000, while the eastings and X values of these cases run to hundreds of thousands or
        // millions.
        const bool degrees = got[0] < 1000 && got[0] > -1000;
        EXPECT_NEAR(got[0], r.xyz.x, degrees ? kMillimetreInDegrees : kMillimetre);
        EXPECT_NEAR(got[1], r.xyz.y, degrees ? kMillimetreInDegrees : kMillimetre);
        // The third value is compared only when the program wrote one, as it does for X, Y, Z.
        if (got.size() == 3) {
            EXPECT_NEAR(got[2], r.xyz.z, kMillimetre);
        }
    }
}

// Message need only occur somewhere in the error output, so a row may give just the beginning, as
// "--angle is for" does.
struct RefusedCase {
    const char* Name;
    const char* Words;
    const char* Message;
};

class FormRefusedTest : public FormLineTest {};

TEST_F(FormRefusedTest, UsageErrorsNameTheFix) {
    const RefusedCase cases[] = {
        {"UtmOnTwd97", "twd97 twd97 -t utm",
         "-t utm: UTM zones 50N and 51N are on WGS84, not TWD97"},
        {"UtmSourceWithoutZone", "wgs84 twd97 -i utm", "-i utm needs the zone: -m 50 or -m 51"},
        {"UtmZoneUnknown", "wgs84 wgs84 -t utm -m 121",
         "-m: UTM zone 50 or 51 (central meridian 117 or 123), not 121"},
        {"SameForm", "twd97 twd97 -i xyz -t xyz",
         "FROM and TO are the same datum and form: nothing to convert"},
        {"UnknownForm", "twd97 twd97 -t utx", "-t: 'utx' is none of tm2, lonlat, utm, xyz"},
        {"XyzTableOfTwoColumns", "wgs84 twd97 -i xyz --columns 1,2",
         "-i xyz reads X, Y and Z: name three columns in --columns"},
        {"XyzTargetInTwoColumns", "twd97 EPSG:3822 --columns 1,2",
         "-t xyz writes X, Y and Z: name a third column (the height) in --columns, or give "
         "--append"},
        {"UtmWithZoneColumn", "twd97 wgs84 -t utm --columns 1,2 --zone-column 3",
         "--zone-column is for TM2 rows, not utm or xyz"},
        {"CodeAndOtherForm", "EPSG:32651 twd97 -i lonlat",
         "-i lonlat contradicts EPSG:32651 (WGS 84 / UTM zone 51N), whose values are utm"},
        {"CodeAndOtherZone", "EPSG:32651 twd97 -m 50",
         "-m 50 contradicts EPSG:32651 (WGS 84 / UTM zone 51N), whose zone is 51"},
        {"AnglesForUtm", "wgs84 EPSG:32651 --columns 1,2 --angle dms", "--angle is for"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int status = -1;
        // The returned output is ignored. The input is the same for each row because the mistake
        // lies in the words, not in the points.
        Run(c.Words, "1 2\n", status);
        // A usage error must exit with 2, which also sets it apart from the -1 of a run that ended
        // abnormally.
        EXPECT_EQ(status, 2);
        EXPECT_NE(Read(dir_ + "err").find(c.Message), std::string::npos) << Read(dir_ + "err");
    }
}

}  // namespace
}  // namespace kestrome
