// TWD67 layers that kestrome-convert writes, reprojected by ogr2ogr (GDAL and PROJ, as QGIS
// would): every point lands within a millimetre of kestrome-convert's own conversion. Read back
// by kestrome-convert itself, the layer's TOWGS84 gives the same conversion again.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../core/convert_program.h"

namespace {

struct Point {
    double X, Y;
};

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command; its standard output, or the failure.
std::string Shell(const std::string& command) {
    std::string out;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    const int status = ::pclose(p);
    EXPECT_EQ(status, 0) << command;
    return out;
}

std::vector<Point> ReadPoints(const std::string& path) {
    std::vector<Point> points;
    Dataset ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    EXPECT_TRUE(ds) << path;
    if (!ds) return points;
    OGRLayer* layer = ds->GetLayer(0);
    for (OGRFeatureUniquePtr f(layer->GetNextFeature()); f; f.reset(layer->GetNextFeature())) {
        const OGRPoint* p = f->GetGeometryRef()->toPoint();
        points.push_back({p->getX(), p->getY()});
    }
    return points;
}

// WGS84 points as a layer: a grid over the main island or over Penghu and Kinmen.
void WriteWgs84Points(const std::string& path, double west, double east, double south,
                      double north) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    ASSERT_NE(driver, nullptr);
    Dataset ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_TRUE(ds);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayer* layer = ds->CreateLayer("points", &srs, wkbPoint, nullptr);
    ASSERT_NE(layer, nullptr);
    for (double lon = west; lon <= east + 1e-9; lon += (east - west) / 5)
        for (double lat = south; lat <= north + 1e-9; lat += (north - south) / 5) {
            OGRFeatureUniquePtr f(OGRFeature::CreateFeature(layer->GetLayerDefn()));
            f->SetGeometryDirectly(new OGRPoint(lon, lat));
            ASSERT_EQ(layer->CreateFeature(f.get()), 0);
        }
}

std::string Exact(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// A fitted seven-parameter transformation as fit writes it (coordinate-frame rotations in
// arc-seconds, the scale in ppm). Its rotations move points by metres; a TOWGS84 written or read
// with the rotations' sign the other way round is off by that much.
const char* const kHelmert7 =
    "model helmert7\ntx -752.5\nty -358.25\ntz -179.75\nrx 0.1\nry -0.2\nrz 0.15\nds 0.5\n";

struct ReadBackCase {
    const char* Name;
    const char* Layer;  // the TWD67 layer's format
    double CentralMeridian;
    double West, East, South, North;
    const char* Transformation;  // options; PARAMS: a file of kHelmert7
    int TargetEpsg;              // what ogr2ogr reprojects to
    double Tolerance = 0.001;    // metres
};

void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.Name; }

class Twd67ReadBack : public ::testing::TestWithParam<ReadBackCase> {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "kestrome_read_back_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    void TearDown() override { std::system(("rm -rf " + Quote(dir_)).c_str()); }
    std::string dir_;
};

TEST_P(Twd67ReadBack, OgrPlacesEveryPointWithinAMillimetreOfKestrome) {
    const ReadBackCase& c = GetParam();
    const std::string convert = ConvertProgram();
    const std::string meridian = Exact(c.CentralMeridian);
    const std::string in = dir_ + "in.gpkg", twd67 = dir_ + "twd67." + c.Layer,
                      reprojected = dir_ + "reprojected.gpkg", own = dir_ + "own.gpkg";
    std::string transformation = c.Transformation;
    if (const size_t at = transformation.find("PARAMS"); at != std::string::npos) {
        std::ofstream(dir_ + "params.txt") << kHelmert7;
        transformation.replace(at, 6, Quote(dir_ + "params.txt"));
    }
    WriteWgs84Points(in, c.West, c.East, c.South, c.North);
    Shell(Quote(convert) + " wgs84 grs67 -m " + meridian + " " + transformation + " " + Quote(in) +
          " -o " + Quote(twd67));
    Shell("ogr2ogr -t_srs EPSG:" + std::to_string(c.TargetEpsg) + " " + Quote(reprojected) + " " +
          Quote(twd67));

    // Kestrome's own values for the TWD67 layer's points.
    const std::vector<Point> grid = ReadPoints(twd67);
    ASSERT_FALSE(grid.empty());
    std::string lines;
    for (const Point& p : grid) lines += Exact(p.X) + " " + Exact(p.Y) + "\n";
    {
        std::ofstream f(dir_ + "grid.txt");
        f << lines;
    }
    std::istringstream plain(Shell(Quote(convert) + " grs67 wgs84 -p 17 -m " + meridian + " " +
                                   transformation + " " + Quote(dir_ + "grid.txt")));
    std::vector<Point> expected;
    for (Point p; plain >> p.X >> p.Y;) expected.push_back(p);
    ASSERT_EQ(expected.size(), grid.size());

    // Without the options, the layer's own TOWGS84 gives plain mode's values to the last bit.
    Shell(Quote(convert) + " grs67 wgs84 " + Quote(twd67) + " -o " + Quote(own));
    const std::vector<Point> readBack = ReadPoints(own);
    ASSERT_EQ(readBack.size(), expected.size());
    for (size_t i = 0; i < readBack.size(); ++i) {
        EXPECT_EQ(readBack[i].X, expected[i].X) << "point " << i;
        EXPECT_EQ(readBack[i].Y, expected[i].Y) << "point " << i;
    }

    if (c.TargetEpsg != 4326) {
        // EPSG holds TWD97 as WGS84 itself (a null transformation): Kestrome's WGS84 values on
        // the TWD97 grid.
        OGRSpatialReference wgs84, target;
        wgs84.importFromEPSG(4326);
        target.importFromEPSG(c.TargetEpsg);
        wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        std::unique_ptr<OGRCoordinateTransformation> tm2(
            OGRCreateCoordinateTransformation(&wgs84, &target));
        ASSERT_TRUE(tm2);
        for (Point& p : expected) ASSERT_TRUE(tm2->Transform(1, &p.X, &p.Y));
    }

    const std::vector<Point> placed = ReadPoints(reprojected);
    ASSERT_EQ(placed.size(), expected.size());
    const bool degrees = c.TargetEpsg == 4326;
    for (size_t i = 0; i < placed.size(); ++i) {
        const double east = (placed[i].X - expected[i].X) *
                            (degrees ? 111320 * std::cos(expected[i].Y * M_PI / 180) : 1);
        const double north = (placed[i].Y - expected[i].Y) * (degrees ? 110700 : 1);
        EXPECT_LT(std::hypot(east, north), c.Tolerance)
            << "point " << i << " at " << Exact(grid[i].X) << " " << Exact(grid[i].Y);
    }
}

// The main island on central meridian 121, and Penghu and Kinmen on 119, within the zones;
// GeoPackage keeps the CRS as GDAL writes it, a Shapefile's .prj as OGC WKT. The shifts keep
// the height near the ellipsoid's: the engine's latitude from X, Y, Z takes one pass, which a
// CRS cannot say, and its error grows by 0.013 mm per metre of height: garmin-taiwan's heights
// of about 150 m take it to 2 mm. That is the case of a layer read back with the default
// shift, 3 m off, before its TOWGS84 was read.
INSTANTIATE_TEST_SUITE_P(
    Layers, Twd67ReadBack,
    ::testing::Values(ReadBackCase{"MainIslandGpkgToWgs84", "gpkg", 121, 120.0, 122.0, 21.9, 25.3,
                                   "-s -752,-358,-179", 4326},
                      ReadBackCase{"MainIslandShpToTwd97Tm2", "shp", 121, 120.0, 122.0, 21.9, 25.3,
                                   "-s -752,-358,-179", 3826},
                      ReadBackCase{"PenghuKinmenShpToWgs84", "shp", 119, 118.2, 119.8, 23.1, 24.6,
                                   "-s -752,-349,-179", 4326},
                      ReadBackCase{"PenghuKinmenGpkgToTwd97Tm2", "gpkg", 119, 118.2, 119.8, 23.1,
                                   24.6, "-s -752,-358,-179", 3825},
                      ReadBackCase{"GarminTaiwanGpkgToTwd97Tm2", "gpkg", 121, 120.0, 122.0, 21.9,
                                   25.3, "-s garmin-taiwan", 3826, 0.0025},
                      ReadBackCase{"Helmert7GpkgToWgs84", "gpkg", 121, 120.0, 122.0, 21.9, 25.3,
                                   "--transform PARAMS", 4326},
                      ReadBackCase{"Helmert7ShpToTwd97Tm2", "shp", 119, 118.2, 119.8, 23.1, 24.6,
                                   "--transform PARAMS", 3825}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
