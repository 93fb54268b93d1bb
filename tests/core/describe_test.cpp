// kestrome-convert describe: the written PROJ pipeline run by cct, and the WKT2 pair read by
// projinfo and cs2cs, land within a millimetre of kestrome-convert's own values.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "adjust/transformation.h"
#include "convert_program.h"

namespace kestrome {
namespace {

struct Output {
    std::string Out;
    int Status = -1;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

Output Shell(const std::string& command) {
    Output o;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return o;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) o.Out.append(buffer, n);
    const int status = ::pclose(p);
    o.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

class DescribeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "kestrome_describe_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    void TearDown() override { std::system(("rm -rf " + Quote(dir_)).c_str()); }

    std::string File(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + name, std::ios::binary) << text;
        return dir_ + name;
    }
    // kestrome-convert with `args` on the lines of `input` (no file when empty).
    Output Convert(const std::string& args, const std::string& input) {
        const std::string file = input.empty() ? "" : " " + Quote(File("in.txt", input));
        return Shell(Quote(ConvertProgram()) + " " + args + file + " 2>" + Quote(dir_ + "err.txt"));
    }
    // A fitted frame transformation's PARAMS file.
    std::string HelmertFile() {
        Transformation helmert;
        helmert.Kind = Model::Helmert7;
        helmert.Frame = {-730.5,         -340.25,   -190.75, 2.5 * kArcSecond, -1.75 * kArcSecond,
                         3 * kArcSecond, 1 + 4.5e-6};
        return File("helmert.txt", WriteTransformationText(helmert, "test"));
    }
    std::string Error() {
        std::ifstream in(dir_ + "err.txt");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir_;
};

// A multi-line PROJ string as command-line words.
std::string Words(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// The first two numbers of each line.
std::vector<std::pair<double, double>> Pairs(const std::string& text) {
    std::vector<std::pair<double, double>> pairs;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double a = 0, b = 0;
        if (fields >> a >> b) pairs.push_back({a, b});
    }
    return pairs;
}

// Points on the main island (central meridian 121) or on Penghu and Kinmen (119), as WGS84
// longitude, latitude and height (Jade Mountain's 3952 m among them); the source values of a
// case come from these.
const char* const kMainIsland =
    "120.1 22.0 0\n121.9 25.3 0\n121.55 25.05 12\n120.65 23.45 0\n120.957 23.47 3952\n"
    "120.25 22.6 -20\n121.6 22.05 0\n";
const char* const kPenghuKinmen = "119.35 23.2 0\n119.7 23.75 0\n118.3 24.45 40\n119.55 23.55 0\n";

struct DescribeCase {
    const char* Name;
    std::string From, To, Options;  // describe and convert alike
    double CentralMeridian;
};
void PrintTo(const DescribeCase& c, std::ostream* os) { *os << c.Name; }

// Where the source values of a case come from: WGS84 input as it is, GRS67 or TWD97 input by
// kestrome-convert from the WGS84 points.
class DescribeAgainstProj : public DescribeTest,
                            public ::testing::WithParamInterface<DescribeCase> {
  protected:
    std::string SourceLines() {
        const DescribeCase& c = GetParam();
        const std::string wgs84 = c.CentralMeridian == 121 ? kMainIsland : kPenghuKinmen;
        if (c.From == "wgs84") return wgs84;
        const bool lonlat = c.Options.find("-i lonlat") != std::string::npos;
        const std::string meridian = " -m " + std::to_string(int(c.CentralMeridian));
        const Output values =
            Convert("wgs84 " + c.From + meridian + " -p 17" + (lonlat ? " -t lonlat" : ""), wgs84);
        EXPECT_EQ(values.Status, 0);
        // The heights go along, as the source's own.
        std::istringstream a(values.Out), b(wgs84);
        std::string lines, x, y, lon, lat, h;
        while (a >> x >> y && b >> lon >> lat >> h) lines += x + " " + y + " " + h + "\n";
        return lines;
    }
    std::string Args() const {
        const DescribeCase& c = GetParam();
        return c.From + " " + c.To + " -m " + std::to_string(int(c.CentralMeridian)) + " " +
               c.Options;
    }
    // Compares `placed` with kestrome-convert's own values for `input`.
    void ExpectWithinAMillimetre(const std::string& input, const std::string& placed) {
        const Output own = Convert(Args() + " -p 17", input);
        ASSERT_EQ(own.Status, 0) << Error();
        const auto expected = Pairs(own.Out), got = Pairs(placed);
        ASSERT_EQ(got.size(), expected.size()) << placed;
        for (size_t i = 0; i < got.size(); ++i) {
            const bool degrees = std::fabs(expected[i].first) < 1000;
            const double east = (got[i].first - expected[i].first) *
                                (degrees ? 111320 * std::cos(expected[i].second * M_PI / 180) : 1);
            const double north = (got[i].second - expected[i].second) * (degrees ? 110574 : 1);
            EXPECT_LT(std::hypot(east, north), 0.001)
                << "point " << i << ": " << expected[i].first << " " << expected[i].second;
        }
    }
};

TEST_P(DescribeAgainstProj, CctRunsThePipeline) {
    const std::string input = SourceLines();
    const Output pipeline = Convert("describe " + Args() + " --as proj", "");
    ASSERT_EQ(pipeline.Status, 0) << Error();
    const Output placed =
        Shell("cct -d 12 " + Words(pipeline.Out) + " " + Quote(File("points.txt", input)));
    ASSERT_EQ(placed.Status, 0) << pipeline.Out;
    ExpectWithinAMillimetre(input, placed.Out);
}

// The WKT2 pair carries the standard parameters only: the engine's one-pass latitude is off by
// 0.013 mm per metre of height, so the points here lie on the ellipsoid.
TEST_P(DescribeAgainstProj, ProjinfoAndCs2csReadTheWkt2Pair) {
    const DescribeCase& c = GetParam();
    if (c.Options.find("plane4") != std::string::npos) {
        // A plane between the grids links neither system to WGS84: refused, nothing written.
        const Output refused = Convert("describe " + Args() + " --as wkt2", "");
        EXPECT_EQ(refused.Status, 2);
        EXPECT_EQ(refused.Out, "");
        return;
    }
    std::string input;
    {
        std::istringstream lines(SourceLines());
        for (std::string x, y, h; lines >> x >> y >> h;) input += x + " " + y + " 0\n";
    }
    const Output wkt = Convert("describe " + Args() + " --as wkt2", "");
    ASSERT_EQ(wkt.Status, 0) << Error();
    std::istringstream lines(wkt.Out);
    std::string from, to, extra;
    ASSERT_TRUE(std::getline(lines, from) && std::getline(lines, to));
    EXPECT_FALSE(std::getline(lines, extra));
    EXPECT_EQ(from.rfind(c.From == "wgs84" ? "GEOGCRS[" : "BOUNDCRS[", 0), 0u) << from;
    EXPECT_EQ(to.rfind(c.To == "wgs84" ? "GEOGCRS[" : "BOUNDCRS[", 0), 0u) << to;

    const Output pipeline =
        Shell("projinfo -q -o PROJ --single-line -s " + Quote(from) + " -t " + Quote(to));
    ASSERT_EQ(pipeline.Status, 0);
    const Output viaProjinfo =
        Shell("cct -d 12 " + Words(pipeline.Out) + " " + Quote(File("points.txt", input)));
    ASSERT_EQ(viaProjinfo.Status, 0) << pipeline.Out;
    ExpectWithinAMillimetre(input, viaProjinfo.Out);

    const Output viaCs2cs = Shell("cs2cs -d 12 " + Quote(from) + " " + Quote(to) + " " +
                                  Quote(File("points.txt", input)));
    ASSERT_EQ(viaCs2cs.Status, 0);
    ExpectWithinAMillimetre(input, viaCs2cs.Out);
}

// The six directions on both meridians, grids and longitude/latitude, a named shift, the
// published plane formula, and conversions within one datum.
INSTANTIATE_TEST_SUITE_P(
    Conversions, DescribeAgainstProj,
    ::testing::Values(DescribeCase{"Wgs84ToGrs67", "wgs84", "grs67", "", 121},
                      DescribeCase{"Wgs84ToTwd97", "wgs84", "twd97", "", 121},
                      DescribeCase{"Grs67ToWgs84", "grs67", "wgs84", "", 121},
                      DescribeCase{"Grs67ToTwd97", "grs67", "twd97", "", 121},
                      DescribeCase{"Twd97ToGrs67", "twd97", "grs67", "", 121},
                      DescribeCase{"Twd97ToWgs84", "twd97", "wgs84", "", 121},
                      DescribeCase{"Wgs84ToGrs67Penghu", "wgs84", "grs67", "", 119},
                      DescribeCase{"Wgs84ToTwd97Penghu", "wgs84", "twd97", "", 119},
                      DescribeCase{"Grs67ToWgs84Penghu", "grs67", "wgs84", "", 119},
                      DescribeCase{"Grs67ToTwd97Penghu", "grs67", "twd97", "-s garmin-penghu", 119},
                      DescribeCase{"Twd97ToGrs67Penghu", "twd97", "grs67", "", 119},
                      DescribeCase{"Twd97ToWgs84Penghu", "twd97", "wgs84", "", 119},
                      DescribeCase{"Grs67LonLatToTwd97LonLat", "grs67", "twd97",
                                   "-i lonlat -t lonlat", 121},
                      DescribeCase{"Twd97ToGrs67LonLat", "twd97", "grs67", "-t lonlat", 121},
                      DescribeCase{"Grs67ToTwd97Plane4", "grs67", "twd97", "--method plane4", 121},
                      DescribeCase{"Twd97ToGrs67Plane4", "twd97", "grs67", "--method plane4", 121},
                      DescribeCase{"WithinTwd97Tm2ToLonLat", "twd97", "twd97", "-t lonlat", 121},
                      DescribeCase{"WithinGrs67LonLatToTm2Penghu", "grs67", "grs67", "-i lonlat",
                                   119}),
    [](const auto& info) { return std::string(info.param.Name); });

// The pipeline keeps the engine's one-pass latitude, whose error grows with the height after
// the shift: a shift set far from the default, a fitted frame, and Jade Mountain's height.
TEST_F(DescribeTest, PipelineFollowsTheHeightAndAFittedFrame) {
    Transformation helmert;
    helmert.Kind = Model::Helmert7;
    helmert.Frame = {-730.5,         -340.25,   -190.75, 2.5 * kArcSecond, -1.75 * kArcSecond,
                     3 * kArcSecond, 1 + 4.5e-6};
    const std::string params = File("helmert.txt", WriteTransformationText(helmert, "test"));
    const std::string input =
        "250000 2650000 0\n245600 2596800 3952\n320000 2780000 -30\n200000 2450000 15\n";
    for (const std::string args :
         std::vector<std::string>{"grs67 twd97 -s garmin-taiwan", "grs67 wgs84 -s 1990 -t lonlat",
                                  "grs67 twd97 --transform " + Quote(params),
                                  "twd97 grs67 --transform " + Quote(params)}) {
        SCOPED_TRACE(args);
        const Output pipeline = Convert("describe " + args + " --as proj", "");
        ASSERT_EQ(pipeline.Status, 0) << Error();
        const Output placed =
            Shell("cct -d 12 " + Words(pipeline.Out) + " " + Quote(File("points.txt", input)));
        const Output own = Convert(args + " -p 17", input);
        ASSERT_EQ(own.Status, 0) << Error();
        const auto expected = Pairs(own.Out), got = Pairs(placed.Out);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const double scale = std::fabs(expected[i].first) < 1000 ? 111000 : 1;
            EXPECT_LT(
                std::hypot(got[i].first - expected[i].first, got[i].second - expected[i].second) *
                    scale,
                0.001)
                << "point " << i;
        }
    }
}

// A plane transformation between the grids has no CRS-to-WGS84 form; proj4js definitions carry
// the TM2 and the link to WGS84 of each side.
TEST_F(DescribeTest, FormsThatCannotCarryTheConversionSaySo) {
    struct Case {
        std::string Args;
        int Status;
        std::string Text;  // in the output, or in the error when Status is not 0
    };
    const Case cases[] = {
        {"grs67 twd97 --method plane4 --as proj4js", 2,
         "kestrome-convert describe: a plane transformation between the TM2 grids cannot be "
         "written as "
         "proj4js definitions, which link each system to WGS84; use --as proj\n"},
        {"twd97 grs67 --method plane4 --as wkt2", 2,
         "kestrome-convert describe: a plane transformation between the TM2 grids cannot be "
         "written as "
         "WKT2 definitions, which link each system to WGS84; use --as proj\n"},
        {"grs67 twd97 -s garmin-taiwan --as proj4js", 0,
         "proj4.defs(\"KESTROME:TWD67-TM2-121-garmin-taiwan\", \"+proj=tmerc +lat_0=0 +lon_0=121 "
         "+k=0.9999 "
         "+x_0=250000 +y_0=0 +a=6378160 +rf=298.25 +towgs84=-685,-470,-237,0,0,0,0 +units=m "
         "+no_defs\");\n"},
        {"wgs84 twd97 -m 119 -t lonlat --as proj4js", 0,
         "proj4.defs(\"KESTROME:WGS84\", \"+proj=longlat +datum=WGS84 +no_defs\");\n"
         "proj4.defs(\"KESTROME:TWD97\", \"+proj=longlat +ellps=GRS80 +towgs84="},
        {"grs67 twd97 --as json", 2,
         "kestrome-convert describe: --as: 'json' is none of proj, proj4js, wkt2\n"},
        {"grs67 twd97", 2, "kestrome-convert describe: --as proj, proj4js or wkt2 is needed\n"},
        {"wgs84 twd97 -m auto -i lonlat --as proj", 2,
         "kestrome-convert describe: one central meridian is needed, not -m auto\n"},
        {"auto wgs84 --as proj", 2,
         "kestrome-convert describe: FROM auto is for GIS layer files only\n"},
        {"auto twd97 --as proj", 2,
         "kestrome-convert describe: FROM auto is for GIS layer files only\n"},
        {"auto grs67 -m 119 --as wkt2", 2,
         "kestrome-convert describe: FROM auto is for GIS layer files only\n"},
        {"wgs84 wgs84 --as proj", 2,
         "kestrome-convert describe: FROM and TO are the same datum (wgs84), which has only "
         "longitude/latitude: nothing to convert\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        const Output o = Convert("describe " + c.Args, "");
        EXPECT_EQ(o.Status, c.Status);
        if (c.Status == 0) {
            EXPECT_NE(o.Out.find(c.Text), std::string::npos) << o.Out;
        } else {
            EXPECT_EQ(o.Out, "");
            EXPECT_EQ(Error().substr(0, c.Text.size()), c.Text);
        }
    }
}

// The option sets whose descriptions the tests below read: every datum as longitude/latitude
// and TM2 on both meridians, the named shift sets, a shift of one's own and a fitted frame.
const char* const kDescribedOptions[] = {
    "grs67 twd97",
    "twd97 grs67 -m 119",
    "grs67 wgs84 -i lonlat -s garmin-taiwan",
    "wgs84 grs67 -t lonlat -s 1990",
    "twd97 wgs84 -i lonlat",
    "wgs84 twd97 -m 119",
    "grs67 twd97 -m 119 -s garmin-penghu",
    "grs67 twd97 -s -700.5,-360,-180.25",
    "grs67 twd97 --transform HELMERT7",
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The numbers of `+towgs84=` in a PROJ string or a proj4js definition; empty when none.
std::vector<double> Towgs84Of(const std::string& text) {
    std::vector<double> values;
    const size_t at = text.find("+towgs84=");
    if (at == std::string::npos) return values;
    std::istringstream numbers(text.substr(at + 9));
    for (double v; numbers >> v;) {
        values.push_back(v);
        if (numbers.peek() != ',') break;
        numbers.get();
    }
    return values;
}

void ExpectSameTowgs84(const std::vector<double>& got, const std::vector<double>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9 + std::fabs(expected[i]) * 1e-12)
            << "parameter " << i;
}

// Every WKT2 CRS written is valid WKT (gdalsrsinfo -V), and PROJ exports GRS67 and TWD97 with
// their link to WGS84 as TOWGS84 to WKT1 and PROJ strings, the same link as the proj4js form
// carries: the BoundCRS's hub is WGS 84 as PROJ knows it. A Shapefile that ogr2ogr writes with it
// gets its .prj.
TEST_F(DescribeTest, Wkt2ExportsWithItsLinkToWgs84) {
    const std::string helmert = HelmertFile();
    const std::string points = File("points.csv", "id,WKT\n1,\"POINT (250000 2650000)\"\n");
    for (std::string args : kDescribedOptions) {
        if (const size_t at = args.find("HELMERT7"); at != std::string::npos)
            args.replace(at, 8, Quote(helmert));
        SCOPED_TRACE(args);
        const Output wkt = Convert("describe " + args + " --as wkt2", "");
        const Output proj4js = Convert("describe " + args + " --as proj4js", "");
        ASSERT_EQ(wkt.Status, 0) << Error();
        ASSERT_EQ(proj4js.Status, 0) << Error();
        const std::vector<std::string> crss = Lines(wkt.Out), definitions = Lines(proj4js.Out);
        ASSERT_EQ(crss.size(), 2u);
        ASSERT_EQ(definitions.size(), 2u);
        for (size_t i = 0; i < crss.size(); ++i) {
            const std::string& crs = crss[i];
            SCOPED_TRACE(i == 0 ? "FROM" : "TO");
            EXPECT_FALSE(std::regex_search(crs, std::regex("[0-9]e[-+]?[0-9]"))) << crs;
            const Output valid = Shell("gdalsrsinfo -V " + Quote(crs) + " 2>&1");
            EXPECT_NE(valid.Out.find("Validate Succeeds"), std::string::npos) << valid.Out;

            const Output wkt1 = Shell("projinfo -q -o WKT1_GDAL --single-line " + Quote(crs));
            EXPECT_EQ(wkt1.Status, 0);
            const Output projString = Shell("projinfo -q -o PROJ --single-line " + Quote(crs));
            EXPECT_EQ(projString.Status, 0);
            const std::vector<double> expected = Towgs84Of(definitions[i]);
            EXPECT_EQ(wkt1.Out.find("TOWGS84[") != std::string::npos, !expected.empty())
                << wkt1.Out;
            ExpectSameTowgs84(Towgs84Of(projString.Out), expected);

            const std::string shapefile = dir_ + "layer.shp";
            std::system(("rm -f " + Quote(dir_) + "layer.*").c_str());
            const Output written = Shell("ogr2ogr -a_srs " + Quote(crs) + " " + Quote(shapefile) +
                                         " " + Quote(points) + " 2>&1");
            EXPECT_EQ(written.Status, 0) << written.Out;
            std::ifstream prj(dir_ + "layer.prj");
            EXPECT_TRUE(prj.good()) << written.Out;
        }
    }
}

// A page that defines several proj4js systems keeps each: the GRS67 names carry a
// transformation other than the default shift (a named set by its name, any other by its
// +towgs84), so that one name never stands for two definitions; the default's names stay.
TEST_F(DescribeTest, Proj4jsNamesTellTransformationsApart) {
    const std::string helmert = HelmertFile();
    const struct {
        std::string Args;
        std::string Name;  // of the GRS67 system
    } cases[] = {
        {"grs67 twd97", "KESTROME:TWD67-TM2-121"},
        {"grs67 twd97 -s default", "KESTROME:TWD67-TM2-121"},
        {"grs67 twd97 -s -752,-358,-179", "KESTROME:TWD67-TM2-121"},
        {"grs67 twd97 -s garmin-taiwan", "KESTROME:TWD67-TM2-121-garmin-taiwan"},
        {"grs67 twd97 -s -685,-470,-237", "KESTROME:TWD67-TM2-121-garmin-taiwan"},
        {"grs67 twd97 -m 119 -s garmin-penghu", "KESTROME:TWD67-TM2-119-garmin-penghu"},
        {"wgs84 grs67 -t lonlat -s 1990", "KESTROME:TWD67-1990"},
        {"wgs84 grs67 -t lonlat", "KESTROME:TWD67"},
        {"grs67 twd97 -s -700.5,-360,-180.25",
         "KESTROME:TWD67-TM2-121-towgs84=-700.5,-360,-180.25,0,0,0,0"},
        {"grs67 twd97 -s -752,-358,-179.5",
         "KESTROME:TWD67-TM2-121-towgs84=-752,-358,-179.5,0,0,0,0"},
        {"grs67 twd97 --transform " + Quote(helmert), "KESTROME:TWD67-TM2-121-towgs84=-730.5,"},
    };
    std::map<std::string, std::string> definitionOf;  // every name met, with its definition
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args);
        const Output o = Convert("describe " + c.Args + " --as proj4js", "");
        ASSERT_EQ(o.Status, 0) << Error();
        const std::vector<std::string> lines = Lines(o.Out);
        ASSERT_EQ(lines.size(), 2u);
        const std::string& grs67 = lines[c.Args.rfind("grs67", 0) == 0 ? 0 : 1];
        EXPECT_EQ(grs67.rfind("proj4.defs(\"" + c.Name, 0), 0u) << grs67;
        for (const std::string& line : lines) {
            const std::string name = line.substr(0, line.find("\", "));
            const auto [it, added] = definitionOf.emplace(name, line);
            EXPECT_EQ(it->second, line) << "two definitions named " << name;
        }
    }
}

}  // namespace
}  // namespace kestrome
