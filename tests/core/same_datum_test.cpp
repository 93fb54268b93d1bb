// Conversions within one datum (TM2 <-> longitude/latitude, zone 121 <-> 119) against PROJ on the
// same ellipsoid, through each way the command line takes them: plain lines, table rows, the
// datums' EPSG codes and the stages.
#include <gtest/gtest.h>
#include <proj.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir_fixture.h"

namespace kestrome {
namespace {

class Projection {
  public:
    explicit Projection(const std::string& definition)
        : context_(proj_context_create()), pj_(proj_create(context_, definition.c_str())) {}
    ~Projection() {
        proj_destroy(pj_);
        proj_context_destroy(context_);
    }
    bool Valid() const { return pj_ != nullptr; }
    PJ_COORD Run(PJ_DIRECTION direction, double a, double b) const {
        return proj_trans(pj_, direction, proj_coord(a, b, 0, 0));
    }

  private:
    PJ_CONTEXT* context_;
    PJ* pj_;
};

struct SameDatumCase {
    const char* Name;
    std::vector<std::string> Words;  // FROM TO and the options that say the same
    std::string Codes;               // FROM TO as EPSG codes
    const char* Ellipsoid;           // PROJ's parameters of the datum's ellipsoid
    double SourceMeridian;           // 0: longitude/latitude
    double TargetMeridian;           // 0: longitude/latitude
};
void PrintTo(const SameDatumCase& c, std::ostream* os) { *os << c.Name; }

constexpr const char* kGrs80 = "+ellps=GRS80";
constexpr const char* kGrs67 = "+a=6378160 +rf=298.25";
// The engine's TWD67 TM2 easting follows 1/298.247167 and its meridian arc 1/298.25: its eastings
// differ from PROJ's on either by up to 0.63 mm per degree from the meridian (at 26.4 degrees
// north). A change of zone inverts on one meridian and projects on the other, so a point between
// 119 and 121 takes that over two degrees in all.
constexpr double kTwd67EastingPerDegree = 0.65e-3;

const SameDatumCase kCases[] = {
    {"Twd97Tm2ToLonLat", {"twd97", "twd97", "-t", "lonlat"}, "EPSG:3826 EPSG:3824", kGrs80, 121, 0},
    {"Twd97LonLatToTm2", {"twd97", "twd97", "-i", "lonlat"}, "EPSG:3824 EPSG:3826", kGrs80, 0, 121},
    {"Twd97PenghuToLonLat",
     {"twd97", "twd97", "-m", "119", "-t", "lonlat"},
     "EPSG:3825 EPSG:3824",
     kGrs80,
     119,
     0},
    {"Twd97LonLatToPenghu",
     {"twd97", "twd97", "-i", "lonlat", "--target-meridian", "119"},
     "EPSG:3824 EPSG:3825",
     kGrs80,
     0,
     119},
    {"Twd97Zone121To119",
     {"twd97", "twd97", "--target-meridian", "119"},
     "EPSG:3826 EPSG:3825",
     kGrs80,
     121,
     119},
    {"Twd97Zone119To121",
     {"twd97", "twd97", "-m", "119", "--target-meridian", "121"},
     "EPSG:3825 EPSG:3826",
     kGrs80,
     119,
     121},
    {"Twd67Tm2ToLonLat", {"twd67", "grs67", "-t", "lonlat"}, "EPSG:3828 EPSG:3821", kGrs67, 121, 0},
    {"Twd67LonLatToPenghu",
     {"grs67", "grs67", "-i", "lonlat", "-m", "119"},
     "EPSG:3821 EPSG:3827",
     kGrs67,
     0,
     119},
    {"Twd67Zone121To119",
     {"grs67", "grs67", "--target-meridian", "119"},
     "EPSG:3828 EPSG:3827",
     kGrs67,
     121,
     119},
    {"Twd67Zone119To121",
     {"grs67", "grs67", "-m", "119", "--target-meridian", "121"},
     "EPSG:3827 EPSG:3828",
     kGrs67,
     119,
     121},
};

std::string Tm2(double meridian, const char* ellipsoid) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "+proj=tmerc +lat_0=0 +lon_0=%g +k=0.9999 +x_0=250000 +y_0=0 %s", meridian,
                  ellipsoid);
    return text;
}

std::vector<std::vector<double>> Numbers(const std::string& text, char separator) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        for (char& c : line)
            if (c == separator) c = ' ';
        std::istringstream items(line);
        std::vector<double> row;
        for (double v; items >> v;) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

class ConvertRunTest : public TempDirTest {
  protected:
    // kestrome-convert `args` (shell words) on `input`: its standard output and status.
    std::string Run(const std::string& args, const std::string& input, int& status) {
        const std::string in = Write("in.txt", input);
        const int s = std::system(("'" + std::string(KESTROME_CONVERT) + "' " + args + " '" + in +
                                   "' >'" + dir_ + "out' 2>'" + dir_ + "err'")
                                      .c_str());
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        return Read(dir_ + "out");
    }
};

class SameDatumTest : public ConvertRunTest, public ::testing::WithParamInterface<SameDatumCase> {};

// Points in and around Taiwan that lie within both zones the case uses; every other one 3000 m
// high, which a conversion within one datum must not feel (the datum's Cartesian frame would add
// the one-pass latitude's error, centimetres at that height).
TEST_P(SameDatumTest, WithinAMillimetreOfProjEveryWay) {
    const SameDatumCase& c = GetParam();
    double west = 117.5, east = 122.5;
    for (double m : {c.SourceMeridian, c.TargetMeridian})
        if (m != 0) west = std::max(west, m - 1.4), east = std::min(east, m + 1.4);
    const Projection source(Tm2(c.SourceMeridian, c.Ellipsoid));
    const Projection target(Tm2(c.TargetMeridian, c.Ellipsoid));
    ASSERT_TRUE(source.Valid() && target.Valid());

    std::string input, table = "id,x,y,h,note\n";
    std::vector<std::pair<double, double>> expected;
    std::vector<double> allowances;  // of the eastings, metres
    int id = 0;
    for (double lat = 21.9; lat <= 26.4; lat += 0.5)
        for (double lon = west; lon <= east + 1e-9; lon += (east - west) / 6, ++id) {
            double a = lon, b = lat;
            if (c.SourceMeridian != 0) {
                const PJ_COORD grid = source.Run(PJ_FWD, proj_torad(lon), proj_torad(lat));
                a = grid.enu.e, b = grid.enu.n;
            }
            char text[96];
            std::snprintf(text, sizeof text, "%.6f %.9f%s", a, b, id % 2 ? " 3000" : "");
            input += std::string(text) + "\n";
            std::string row = text;
            for (char& ch : row)
                if (ch == ' ') ch = ',';
            table += "P" + std::to_string(id) + "," + row + (id % 2 ? "" : ",0") + ",kept\n";
            // PROJ from the values as written.
            const double readA = std::strtod(text, nullptr);
            const double readB = std::strtod(std::strchr(text, ' ') + 1, nullptr);
            double tLon = readA, tLat = readB;
            if (c.SourceMeridian != 0) {
                const PJ_COORD g = source.Run(PJ_INV, readA, readB);
                tLon = proj_todeg(g.lp.lam), tLat = proj_todeg(g.lp.phi);
            }
            double fromMeridians = 0;
            for (double m : {c.SourceMeridian, c.TargetMeridian})
                if (m != 0) fromMeridians += std::fabs(lon - m);
            allowances.push_back(std::max(1e-3, kTwd67EastingPerDegree * fromMeridians + 1e-4));
            if (c.TargetMeridian != 0) {
                const PJ_COORD grid = target.Run(PJ_FWD, proj_torad(tLon), proj_torad(tLat));
                expected.emplace_back(grid.enu.e, grid.enu.n);
            } else {
                expected.emplace_back(tLon, tLat);
            }
        }

    std::string words;
    for (const std::string& w : c.Words) words += w + " ";
    int status = -1;
    const std::string plain = Run(words + "-p 15", input, status);
    ASSERT_EQ(status, 0) << Read(dir_ + "err");
    const std::vector<std::vector<double>> values = Numbers(plain, ' ');
    ASSERT_EQ(values.size(), expected.size());
    const double tolerance = c.TargetMeridian != 0 ? 1e-3 : 1e-3 / 111000;  // 1 mm
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i + 1 << ": " << plain);
        ASSERT_EQ(values[i].size(), 2u);
        const bool twd67 = c.Ellipsoid == kGrs67;
        EXPECT_NEAR(values[i][0], expected[i].first,
                    twd67 && c.TargetMeridian != 0 ? allowances[i] : tolerance);
        EXPECT_NEAR(values[i][1], expected[i].second, tolerance);
    }

    // The same systems by their EPSG codes, and the same points as table rows, give the same
    // digits; --stages shows the stages a conversion within one datum runs.
    EXPECT_EQ(Run(c.Codes + " -p 15", input, status), plain);
    EXPECT_EQ(status, 0);
    const std::string rows = Run(words + "-p 15 --columns x,y,h", table, status);
    EXPECT_EQ(status, 0) << Read(dir_ + "err");
    std::istringstream plainLines(plain), rowLines(rows);
    std::string line, row;
    std::getline(rowLines, row);
    // Replaced values of the other form are named as --append names them.
    const std::string datum = c.Ellipsoid == kGrs67 ? "TWD67" : "TWD97";
    EXPECT_EQ(row, (c.SourceMeridian == 0) == (c.TargetMeridian == 0) ? "id,x,y,h,note"
                   : c.TargetMeridian != 0 ? "id," + datum + "_E," + datum + "_N,h,note"
                                           : "id," + datum + "_Lon," + datum + "_Lat,h,note");
    for (int i = 0; std::getline(plainLines, line) && std::getline(rowLines, row); ++i) {
        line[line.find(' ')] = ',';
        EXPECT_EQ(row.substr(0, row.find(',') + 1 + line.size() + 1),
                  "P" + std::to_string(i) + "," + line + ",");
    }
    const std::string stages = Run(words + "-p 15 --stages", input, status);
    EXPECT_EQ(status, 0);
    // Longitude and latitude, then the grid for a TM2 target; no Cartesian triple.
    const std::vector<std::vector<double>> stageValues = Numbers(stages, ' ');
    ASSERT_EQ(stageValues.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(stageValues[i].size(), c.TargetMeridian != 0 ? 4u : 2u) << stages;
        EXPECT_EQ(stageValues[i][stageValues[i].size() - 2], values[i][0]);
        EXPECT_EQ(stageValues[i].back(), values[i][1]);
    }
}

// Between datums the target may take another zone too, in one run: what two runs through
// longitude/latitude give, and the EPSG codes say the same.
TEST_F(ConvertRunTest, BetweenDatumsTheTargetZoneIsItsOwn) {
    const std::string points =
        "249158.6432479 2544489.3730125 12\n"
        "213000.5 2570000.25\n"
        "185000 2610000.75 3000\n";
    int status = -1;
    const std::string direct = Run("grs67 twd97 --target-meridian 119 -p 15", points, status);
    ASSERT_EQ(status, 0) << Read(dir_ + "err");
    EXPECT_EQ(Run("EPSG:3828 EPSG:3825 -p 15", points, status), direct);
    const std::string lonLat = Run("grs67 twd97 -t lonlat -p 18", points, status);
    ASSERT_EQ(status, 0);
    const std::string twoRuns =
        Run("twd97 twd97 -i lonlat --target-meridian 119 -p 15", lonLat, status);
    ASSERT_EQ(status, 0);
    const auto a = Numbers(direct, ' '), b = Numbers(twoRuns, ' ');
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i][0], b[i][0], 1e-6) << i;
        EXPECT_NEAR(a[i][1], b[i][1], 1e-6) << i;
    }
    // On one meridian the chain is as it always was.
    EXPECT_EQ(Run("grs67 twd97 --target-meridian 121 -p 15", points, status),
              Run("grs67 twd97 -p 15", points, status));
}

INSTANTIATE_TEST_SUITE_P(WithinOneDatum, SameDatumTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kestrome
