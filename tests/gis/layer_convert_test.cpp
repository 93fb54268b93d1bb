// kestrome-convert on GIS layers: fixtures built here with GDAL, converted by the built
// program, and every vertex compared with the plain mode's -p 17 value of the same point.
#include <dirent.h>
#include <fcntl.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../core/convert_program.h"
#include "jobs/convert_job.h"
#include "jobs/job_context.h"
#include "jobs/options.h"

extern char** environ;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

struct Result {
    std::string Out, Err;
    int Status = -1;
};

// Runs kestrome-convert (or `program`) with `args` and `input` on standard input; `child` runs
// in the child before the program starts (resource limits, signal dispositions).
Result RunConvert(const std::string& dir, const std::vector<std::string>& args,
                  const std::string& input = "", const std::function<void()>& child = {},
                  const std::string& program = ConvertProgram()) {
    const std::string in = dir + "stdin", out = dir + "stdout", err = dir + "stderr";
    {
        std::ofstream f(in, std::ios::binary);
        f << input;
    }
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fds[3] = {::open(in.c_str(), O_RDONLY),
                            ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                            ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
        for (int i = 0; i < 3; ++i) ::dup2(fds[i], i);
        if (child) child();
        ::execve(program.c_str(), argv.data(), environ);
        ::_exit(127);
    }
    Result r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.Out = ReadFile(out);
    r.Err = ReadFile(err);
    return r;
}

// The exact decimal value of a double, so that the plain mode reads the very same number.
std::string Exact(double v) {
    char text[128];
    std::snprintf(text, sizeof text, "%.80g", v);
    return text;
}

struct Vertex {
    double X, Y, Z;
};

// Every vertex of a geometry in order, whatever its kind, as GDAL walks it.
class VertexRecorder : public OGRCoordinateTransformation {
  public:
    std::vector<Vertex> Vertices;
    OGRSpatialReference* GetSourceCS() override { return nullptr; }
    OGRSpatialReference* GetTargetCS() override { return nullptr; }
    int Transform(int n, double* x, double* y, double* z, double*, int* ok) override {
        for (int i = 0; i < n; ++i) {
            Vertices.push_back({x[i], y[i], z ? z[i] : 0});
            if (ok) ok[i] = TRUE;
        }
        return TRUE;
    }
    OGRCoordinateTransformation* Clone() const override { return new VertexRecorder; }
    OGRCoordinateTransformation* GetInverse() const override { return nullptr; }
};

std::vector<Vertex> VerticesOf(const OGRGeometry& g) {
    VertexRecorder recorder;
    std::unique_ptr<OGRGeometry> copy(g.clone());
    copy->transform(&recorder);
    return recorder.Vertices;
}

// The structure of a geometry: its WKT without the numbers.
std::string Shape(const OGRGeometry& g) {
    std::string wkt = g.exportToWkt();
    std::string shape;
    for (char c : wkt)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != 'e' &&
            c != '+')
            shape += c;
    return shape;
}

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

Dataset Open(const std::string& path) {
    return Dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

// The layer's CRS carries the three-parameter shift (dx, dy, dz) as its TOWGS84.
void ExpectShift(const OGRSpatialReference* srs, double dx, double dy, double dz) {
    ASSERT_NE(srs, nullptr);
    double towgs84[7];
    ASSERT_EQ(srs->GetTOWGS84(towgs84, 7), OGRERR_NONE);
    EXPECT_EQ(towgs84[0], dx);
    EXPECT_EQ(towgs84[1], dy);
    EXPECT_EQ(towgs84[2], dz);
}

struct FeatureText {
    std::string Wkt;
    const char* Name;
    int Count;
    double Area;
};

// TM2 coordinates around Taiwan, and WGS84 longitude/latitude.
const std::vector<FeatureText> kGridFeatures = {
    {"POINT (249158.6432479 2544489.3730125)", "survey point", 1, 0.5},
    {"POINT Z (250000.25 2600000.5 123.25)", "point z", 2, -3.75},
    {"POLYGON ((240000 2540000,241000 2540000,241000 2541000,240000 2541000,240000 2540000),"
     "(240100 2540100,240100 2540200,240200 2540200,240100 2540100))",
     "臺北市中正區", 3, 1e6},
    {"MULTILINESTRING Z ((300000 2700000 1,300010 2700020 2.5),(300100.125 2700100.5 -7,"
     "300200 2700300 8,300400 2700500 9))",
     "road", 4, 0},
    {"MULTIPOLYGON Z (((200000 2500000 5,200100 2500000 6,200100 2500100 7,200000 2500000 5)),"
     "((201000 2501000 0,201100 2501000 0,201000 2501100 0,201000 2501000 0)))",
     "islands", 5, 12.5},
};
const std::vector<FeatureText> kLonLatFeatures = {
    {"POINT (121.5 25.03)", "survey point", 1, 0.5},
    {"POINT Z (120.25 22.625 123.25)", "point z", 2, -3.75},
    {"POLYGON ((121 24,121.01 24,121.01 24.01,121 24.01,121 24),"
     "(121.001 24.001,121.001 24.002,121.002 24.002,121.001 24.001))",
     "臺北市中正區", 3, 1e6},
    {"MULTILINESTRING Z ((119.5 23.5 1,119.6 23.6 2.5),(121.9 25.1 -7,121.8 25 8))", "road", 4, 0},
};

// Writes the features as one layer "parcels" in a new data set, in the CRS of `epsg` or else
// of `wkt`.
void WriteFixture(const std::string& path, const char* driverName, int epsg,
                  const std::vector<FeatureText>& features, char** layerOptions = nullptr,
                  const std::string& wkt = "") {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    ASSERT_NE(driver, nullptr);
    Dataset ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_TRUE(ds);
    OGRSpatialReference srs;
    if (epsg) srs.importFromEPSG(epsg);
    if (!wkt.empty()) EXPECT_EQ(srs.importFromWkt(wkt.c_str()), OGRERR_NONE);
    const bool hasCrs = epsg || !wkt.empty();
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const bool dxf = std::string(driverName) == "DXF";
    // A shapefile holds one kind of geometry: its fixture is the polygons, with Z.
    const bool shapefile = std::string(driverName) == "ESRI Shapefile";
    CPLStringList options(CSLDuplicate(layerOptions));
    if (shapefile) {
        options.SetNameValue("SHPT", "POLYGONZ");
        options.SetNameValue("ENCODING", "BIG5");  // as Taiwan's older shapefiles are
    }
    OGRLayer* layer =
        ds->CreateLayer("parcels", hasCrs ? &srs : nullptr, wkbUnknown, options.List());
    ASSERT_NE(layer, nullptr);
    if (!dxf) {
        OGRFieldDefn name("name", OFTString), count("count", OFTInteger), area("area", OFTReal),
            day("day", OFTDate);
        for (OGRFieldDefn* f : {&name, &count, &area, &day}) ASSERT_EQ(layer->CreateField(f), 0);
    }
    for (const FeatureText& text : features) {
        if (shapefile && text.Wkt.find("POLYGON") == std::string::npos) continue;
        OGRFeatureUniquePtr f(OGRFeature::CreateFeature(layer->GetLayerDefn()));
        OGRGeometry* g = nullptr;
        ASSERT_EQ(OGRGeometryFactory::createFromWkt(text.Wkt.c_str(), nullptr, &g), 0);
        f->SetGeometryDirectly(g);
        if (!dxf) {
            f->SetField("name", text.Name);
            f->SetField("count", text.Count);
            f->SetField("area", text.Area);
            f->SetField("day", 2024, 2, text.Count + 1);
        }
        ASSERT_EQ(layer->CreateFeature(f.get()), 0);
    }
}

class LayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "kestrome_gis_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Checks that `output` holds the features of `input` in order, every vertex the plain
    // mode's -p 17 value for `plainArgs`, Z and attributes unchanged.
    void ExpectConverted(const std::string& input, const std::string& output,
                         const std::vector<std::string>& plainArgs, bool sameFids) {
        Dataset in = Open(input), out = Open(output);
        ASSERT_TRUE(in && out);
        OGRLayer* inLayer = in->GetLayer(0);
        OGRLayer* outLayer = out->GetLayer(0);
        std::vector<Vertex> inVertices, outVertices;
        std::string plainInput;
        size_t features = 0;
        for (;;) {
            OGRFeatureUniquePtr a(inLayer->GetNextFeature()), b(outLayer->GetNextFeature());
            ASSERT_EQ(!a, !b) << "feature " << features;
            if (!a) break;
            ++features;
            if (sameFids) {
                EXPECT_EQ(a->GetFID(), b->GetFID());
            }
            for (int i = 0; i < a->GetFieldCount(); ++i) {
                const int j = b->GetFieldIndex(a->GetFieldDefnRef(i)->GetNameRef());
                if (j < 0) continue;  // a field the output format has no place for
                EXPECT_STREQ(a->GetFieldAsString(i), b->GetFieldAsString(j))
                    << a->GetFieldDefnRef(i)->GetNameRef();
                EXPECT_EQ(a->GetFieldDefnRef(i)->GetType(), b->GetFieldDefnRef(j)->GetType());
            }
            const OGRGeometry* ga = a->GetGeometryRef();
            const OGRGeometry* gb = b->GetGeometryRef();
            ASSERT_TRUE(ga && gb);
            EXPECT_EQ(Shape(*ga), Shape(*gb));
            for (const Vertex& v : VerticesOf(*ga)) {
                inVertices.push_back(v);
                plainInput += Exact(v.X) + " " + Exact(v.Y) + " " + Exact(v.Z) + "\n";
            }
            for (const Vertex& v : VerticesOf(*gb)) outVertices.push_back(v);
        }
        ASSERT_GT(features, 0u);
        ASSERT_EQ(inVertices.size(), outVertices.size());
        std::vector<std::string> args = plainArgs;
        args.insert(args.end(), {"-p", "17"});
        const Result plain = RunConvert(dir_, args, plainInput);
        ASSERT_EQ(plain.Status, 0) << plain.Err;
        std::istringstream lines(plain.Out);
        for (size_t i = 0; i < inVertices.size(); ++i) {
            std::string first, second;
            lines >> first >> second;
            EXPECT_EQ(outVertices[i].X, std::strtod(first.c_str(), nullptr)) << "vertex " << i;
            EXPECT_EQ(outVertices[i].Y, std::strtod(second.c_str(), nullptr)) << "vertex " << i;
            EXPECT_EQ(outVertices[i].Z, inVertices[i].Z) << "vertex " << i;
        }
    }

    std::string dir_;
};

struct ConversionCase {
    const char* Name;
    const char* InputFile;
    const char* Driver;
    int Epsg;  // of the fixture, 0: none
    bool LonLat;
    std::vector<std::string> Args;       // FROM TO and options
    std::vector<std::string> PlainArgs;  // the same conversion for point lines
    const char* OutputFile;
    int OutputEpsg;  // expected, 0: GRS67 with the shift as TOWGS84
    bool SameFids;
};

TEST_F(LayerTest, EveryVertexIsThePlainModesValueAndAttributesStay) {
    const std::vector<ConversionCase> cases = {
        {"gpkg",
         "in.gpkg",
         "GPKG",
         3828,
         false,
         {"grs67", "twd97"},
         {"grs67", "twd97"},
         "out.gpkg",
         3826,
         true},
        {"shapefile",
         "in.shp",
         "ESRI Shapefile",
         3826,
         false,
         {"twd97", "grs67"},
         {"twd97", "grs67"},
         "out.shp",
         0,
         true},
        {"dxf without CRS",
         "in.dxf",
         "DXF",
         0,
         false,
         {"grs67", "wgs84"},
         {"grs67", "wgs84"},
         "out.gpkg",
         4326,
         false},
        {"auto from the layer",
         "in.gpkg",
         "GPKG",
         3825,
         false,
         {"auto", "grs67", "-t", "lonlat"},
         {"twd97", "grs67", "-t", "lonlat", "-m", "119"},
         "out.sqlite",
         0,
         false},
        {"geojson",
         "in.geojson",
         "GeoJSON",
         4326,
         true,
         {"wgs84", "twd97"},
         {"wgs84", "twd97"},
         "out.gpkg",
         3826,
         false},
        {"lonlat source",
         "in.gpkg",
         "GPKG",
         3824,
         true,
         {"twd97", "wgs84"},
         {"twd97", "wgs84", "-i", "lonlat"},
         "out.geojson",
         4326,
         false},
        // Within one datum: TM2 to longitude/latitude, one zone to the other, and a layer whose
        // CRS is TO's datum under FROM auto.
        {"within twd97 to lonlat",
         "in.gpkg",
         "GPKG",
         3826,
         false,
         {"twd97", "twd97", "-t", "lonlat"},
         {"twd97", "twd97", "-t", "lonlat"},
         "out.gpkg",
         3824,
         true},
        {"within twd67 zone 121 to 119",
         "in.gpkg",
         "GPKG",
         3828,
         false,
         {"EPSG:3828", "EPSG:3827"},
         {"grs67", "grs67", "--target-meridian", "119"},
         "out.gpkg",
         0,
         true},
        {"auto within twd97 to zone 119",
         "in.gpkg",
         "GPKG",
         3824,
         true,
         {"auto", "twd97", "--target-meridian", "119"},
         {"twd97", "twd97", "-i", "lonlat", "--target-meridian", "119"},
         "out.gpkg",
         3825,
         true},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string in = dir_ + c.InputFile, out = dir_ + c.OutputFile;
        WriteFixture(in, c.Driver, c.Epsg, c.LonLat ? kLonLatFeatures : kGridFeatures);
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {in, "-o", out});
        const Result r = RunConvert(dir_, args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        ExpectConverted(in, out, c.PlainArgs, c.SameFids);

        Dataset ds = Open(out);
        const OGRSpatialReference* srs = ds->GetLayer(0)->GetSpatialRef();
        ASSERT_NE(srs, nullptr);
        if (c.OutputEpsg) {
            EXPECT_STREQ(srs->GetAuthorityCode(nullptr), std::to_string(c.OutputEpsg).c_str());
        } else {
            ExpectShift(srs, -752, -358, -179);
        }
        ds.reset();
        std::system(("rm -rf '" + dir_ + "'in.* '" + dir_ + "'out.*").c_str());
    }
}

// Esri's File Geodatabase (.gdb) is a folder of files: written in place whole, read back and
// listed, with the vertices of the same layer written as a GeoPackage, on the geodatabase's grid
// of 0.1 mm (ArcGIS's default; the format has its own field and geometry types too).
TEST_F(LayerTest, FileGeodatabaseFolderIsWrittenAndReadAsALayerFile) {
    const std::string in = dir_ + "parcels.shp", gdb = dir_ + "out.gdb", gpkg = dir_ + "out.gpkg";
    WriteFixture(in, "ESRI Shapefile", 3828, kGridFeatures);
    for (const std::string& out : {gdb, gpkg}) {
        const Result r = RunConvert(dir_, {"grs67", "twd97", in, "-o", out});
        ASSERT_EQ(r.Status, 0) << r.Err;
    }
    EXPECT_TRUE(std::filesystem::is_directory(gdb));
    const Result listed = RunConvert(dir_, {"layers", gdb});
    EXPECT_EQ(listed.Out, "parcels\tEPSG:3826 (TWD97 / TM2 zone 121)\t2\n") << listed.Err;
    const Result back = RunConvert(dir_, {"twd97", "wgs84", gdb, "-o", dir_ + "back.gpkg"});
    EXPECT_EQ(back.Status, 0) << back.Err;
    Dataset a = Open(gdb), b = Open(gpkg);
    ASSERT_TRUE(a && b);
    std::vector<Vertex> fromGdb, fromGpkg;
    for (auto [ds, vertices] : {std::pair{&a, &fromGdb}, std::pair{&b, &fromGpkg}})
        for (OGRFeatureUniquePtr f((*ds)->GetLayer(0)->GetNextFeature()); f;
             f.reset((*ds)->GetLayer(0)->GetNextFeature()))
            for (const Vertex& v : VerticesOf(*f->GetGeometryRef())) vertices->push_back(v);
    ASSERT_EQ(fromGdb.size(), fromGpkg.size());
    ASSERT_FALSE(fromGdb.empty());
    for (size_t i = 0; i < fromGdb.size(); ++i) {
        EXPECT_NEAR(fromGdb[i].X, fromGpkg[i].X, 0.51e-4) << "vertex " << i;
        EXPECT_NEAR(fromGdb[i].Y, fromGpkg[i].Y, 0.51e-4) << "vertex " << i;
    }
}

// A Big5 shapefile (as the table above converts): its text is read as such and written as
// UTF-8, to a shapefile too, whichever way it names its encoding: a .cpg of BIG5 (as GDAL
// writes it) or 950, or no .cpg and the DBF's language driver byte (0x78, code page 950).
// Windows builds read Big5 through the system's code pages, which know it by number only.
TEST_F(LayerTest, Big5ShapefileAttributesArriveAsText) {
    const struct {
        const char* Name;
        const char* Cpg;  // nullptr: no .cpg, the language driver byte instead
    } cases[] = {{"cpg BIG5", "BIG5"}, {"cpg 950", "950"}, {"code page byte", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string in = dir_ + "big5.shp", out = dir_ + "out.shp";
        WriteFixture(in, "ESRI Shapefile", 3828, kGridFeatures);
        ASSERT_EQ(ReadFile(dir_ + "big5.cpg").substr(0, 4), "BIG5");
        ASSERT_NE(ReadFile(dir_ + "big5.dbf").find("\xBB\x4F\xA5\x5F"), std::string::npos);  // 臺北
        if (c.Cpg) {
            std::ofstream(dir_ + "big5.cpg", std::ios::binary) << c.Cpg;
        } else {
            std::filesystem::remove(dir_ + "big5.cpg");
            std::fstream dbf(dir_ + "big5.dbf", std::ios::binary | std::ios::in | std::ios::out);
            dbf.seekp(29);
            dbf.put('\x78');
        }
        const Result r = RunConvert(dir_, {"grs67", "twd97", in, "-o", out});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        EXPECT_NE(ReadFile(dir_ + "out.dbf").find("臺北市中正區"), std::string::npos);
        Dataset ds = Open(out);
        OGRFeatureUniquePtr f(ds->GetLayer(0)->GetNextFeature());  // the first polygon
        EXPECT_STREQ(f->GetFieldAsString("name"), "臺北市中正區");
        ds.reset();
        std::system(("rm -f '" + dir_ + "'big5.* '" + dir_ + "'out.*").c_str());
    }
}

// The GRS67 definition written is read back by GDAL/PROJ with the shift, and PROJ's own
// conversion of it to WGS84 lands within centimetres of this program's WGS84 values.
TEST_F(LayerTest, Grs67OutputCrsCarriesTheShiftForOtherPrograms) {
    const std::string in = dir_ + "in.shp";
    WriteFixture(in, "ESRI Shapefile", 3826, kGridFeatures);
    ASSERT_EQ(RunConvert(dir_, {"twd97", "wgs84", in, "-o", dir_ + "wgs84.gpkg"}).Status, 0);
    for (const char* file : {"grs67.gpkg", "grs67.shp"}) {
        SCOPED_TRACE(file);
        const std::string out = dir_ + file;
        ASSERT_EQ(
            RunConvert(dir_, {"twd97", "grs67", "-s", "-750.5,-359,-180.25", in, "-o", out}).Status,
            0);
        Dataset grs67 = Open(out), wgs84 = Open(dir_ + "wgs84.gpkg");
        OGRSpatialReference* srs = grs67->GetLayer(0)->GetSpatialRef();
        ASSERT_NE(srs, nullptr);
        ExpectShift(srs, -750.5, -359, -180.25);
        OGRSpatialReference target;
        target.importFromEPSG(4326);
        target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        std::unique_ptr<OGRCoordinateTransformation> proj(
            OGRCreateCoordinateTransformation(srs, &target));
        ASSERT_TRUE(proj);
        OGRLayer* a = grs67->GetLayer(0);
        OGRLayer* b = wgs84->GetLayer(0);
        for (;;) {
            OGRFeatureUniquePtr fa(a->GetNextFeature()), fb(b->GetNextFeature());
            if (!fa || !fb) break;
            std::unique_ptr<OGRGeometry> g(fa->GetGeometryRef()->clone());
            g->flattenTo2D();  // as the chain: the height leaves the datum shift alone
            ASSERT_EQ(g->transform(proj.get()), OGRERR_NONE);
            const std::vector<Vertex> viaProj = VerticesOf(*g);
            const std::vector<Vertex> own = VerticesOf(*fb->GetGeometryRef());
            ASSERT_EQ(viaProj.size(), own.size());
            for (size_t i = 0; i < own.size(); ++i) {
                const double metresPerDegree = 111000;
                EXPECT_NEAR(viaProj[i].X, own[i].X, 0.05 / metresPerDegree);
                EXPECT_NEAR(viaProj[i].Y, own[i].Y, 0.05 / metresPerDegree);
            }
        }
    }
}

TEST_F(LayerTest, RefusesBeforeWritingAnything) {
    const std::string in = dir_ + "in.gpkg", other = dir_ + "other.gpkg";
    WriteFixture(in, "GPKG", 3826, kGridFeatures);
    WriteFixture(other, "GPKG", 3826, kGridFeatures);
    const struct {
        std::vector<std::string> Args;
        std::vector<std::string> Message;  // parts the message holds
    } cases[] = {
        {{"grs67", "twd97", in, "-o", dir_ + "out.gpkg"}, {"EPSG:3826", "EPSG:3828", "parcels"}},
        {{"twd97", "wgs84", "-m", "119", in, "-o", dir_ + "out.gpkg"}, {"EPSG:3826", "EPSG:3825"}},
        {{"twd97", "wgs84", "-i", "lonlat", in, "-o", dir_ + "out.gpkg"},
         {"EPSG:3826", "EPSG:3824"}},
        {{"twd97", "grs67", in, "-o", dir_ + "out.kml"}, {"KML", "WGS84"}},
        {{"twd97", "grs67", in, "-o", dir_ + "out.geojson"}, {"GeoJSON", "WGS84"}},
        {{"twd97", "wgs84", in, "-o", other}, {"exists", "--overwrite"}},
        {{"twd97", "wgs84", "--overwrite", in, "-o", in}, {"also an input"}},
        {{"twd97", "wgs84", in, "-o", dir_ + "out.xyz"}, {"--format"}},
        // Layers report no progress: refused, as the other options of point files are.
        {{"twd97", "wgs84", "--progress", in, "-o", dir_ + "out.gpkg"},
         {"--progress is for point files, not GIS layers"}},
        {{"auto", "twd97", in, "-o", dir_ + "out.gpkg"}, {"EPSG:3826", "nothing to convert"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.back());
        const Result r = RunConvert(dir_, c.Args);
        EXPECT_EQ(r.Status, 2);
        for (const std::string& part : c.Message) {
            EXPECT_NE(r.Err.find(part), std::string::npos) << r.Err;
        }
        EXPECT_FALSE(Exists(dir_ + "out.gpkg") || Exists(dir_ + "out.kml") ||
                     Exists(dir_ + "out.geojson"));
    }
    // The existing output is replaced only when asked.
    EXPECT_EQ(RunConvert(dir_, {"twd97", "wgs84", "--overwrite", in, "-o", other}).Status, 0);
    ExpectConverted(in, other, {"twd97", "wgs84"}, true);
}

// A feature whose vertex faults: reported as FILE:LAYER:FID, left out or written whole and
// unchanged, never half converted; the others are converted.
TEST_F(LayerTest, FaultingFeatureIsReportedAndNeverHalfConverted) {
    const std::string in = dir_ + "in.gpkg";
    std::vector<FeatureText> features = kGridFeatures;
    features.insert(features.begin() + 1,
                    {"MULTIPOINT (250000 2600000,1e300 1e300)", "faulting", 9, 0});
    WriteFixture(in, "GPKG", 3828, features);
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "--keep-failed" : "left out");
        const std::string out = dir_ + (keep ? "kept.gpkg" : "out.gpkg");
        std::vector<std::string> args = {"grs67", "twd97", in, "-o", out, "-j", "3"};
        if (keep) args.push_back("--keep-failed");
        const Result r = RunConvert(dir_, args);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err.rfind(in + ":parcels:2: ", 0), 0u) << r.Err;
        EXPECT_NE(r.Err.find("1 of 6 features"), std::string::npos) << r.Err;
        Dataset in = Open(dir_ + "in.gpkg"), ds = Open(out);
        ASSERT_TRUE(ds);
        EXPECT_EQ(ds->GetLayer(0)->GetFeatureCount(), keep ? 6 : 5);
        OGRFeatureUniquePtr kept(ds->GetLayer(0)->GetFeature(2));
        OGRFeatureUniquePtr source(in->GetLayer(0)->GetFeature(2));
        EXPECT_EQ(!kept, !keep);
        if (kept) {
            EXPECT_TRUE(kept->GetGeometryRef()->Equals(source->GetGeometryRef()));
        }
        OGRFeatureUniquePtr converted(ds->GetLayer(0)->GetFeature(1));
        ASSERT_TRUE(converted);
        EXPECT_NEAR(converted->GetGeometryRef()->toPoint()->getX(), 249987.543, 0.001);
    }
}

// A write that cannot finish leaves nothing under the output's name: neither when the
// process is killed in the middle of it nor when a write fails.
TEST_F(LayerTest, InterruptedWriteLeavesNoOutput) {
    const std::string in = dir_ + "in.gpkg", out = dir_ + "out.gpkg";
    std::vector<FeatureText> many;
    for (int i = 0; i < 3000; ++i)
        many.insert(many.end(), kGridFeatures.begin(), kGridFeatures.end());
    WriteFixture(in, "GPKG", 3828, many);
    const auto limitFileSize = [](bool killed) {
        return [killed] {
            if (!killed) std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{256 * 1024, 256 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
    };
    const Result killed =
        RunConvert(dir_, {"grs67", "twd97", in, "-o", out}, "", limitFileSize(true));
    EXPECT_EQ(killed.Status, 128 + SIGXFSZ);
    EXPECT_FALSE(Exists(out));
    std::system(("rm -rf '" + dir_ + "'.out.gpkg.kestrome-*").c_str());  // the killed run's

    const Result failed =
        RunConvert(dir_, {"grs67", "twd97", in, "-o", out}, "", limitFileSize(false));
    EXPECT_EQ(failed.Status, 2);
    EXPECT_FALSE(Exists(out));
    // Nor is the temporary output left behind when the run ends by itself.
    if (DIR* d = ::opendir(dir_.c_str())) {
        while (const dirent* e = ::readdir(d))
            EXPECT_EQ(std::string(e->d_name).find(".out.gpkg"), std::string::npos);
        ::closedir(d);
    }
}

// GDAL is loaded only for layers, from the program's own directory: through a link elsewhere
// the layers are converted; a copy without the module beside it refuses a layer file with the
// reason and still converts point files and tables.
TEST_F(LayerTest, LayersModuleIsFoundBesideTheProgramAndOnlyLayersNeedIt) {
    const std::string in = dir_ + "in.gpkg", out = dir_ + "out.gpkg";
    const std::string link = dir_ + "linked-convert", copy = dir_ + "kestrome-convert";
    WriteFixture(in, "GPKG", 3826, kGridFeatures);
    ASSERT_EQ(::symlink(KESTROME_CONVERT, link.c_str()), 0);
    EXPECT_EQ(RunConvert(dir_, {"twd97", "wgs84", in, "-o", out}, "", {}, link).Status, 0);
    ExpectConverted(in, out, {"twd97", "wgs84"}, true);

    std::filesystem::copy_file(KESTROME_CONVERT, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const Result layer =
        RunConvert(dir_, {"twd97", "wgs84", in, "-o", dir_ + "other.gpkg"}, "", {}, copy);
    EXPECT_EQ(layer.Status, 2);
    EXPECT_NE(layer.Err.find("need GDAL"), std::string::npos) << layer.Err;
    EXPECT_NE(layer.Err.find(dir_ + KESTROME_LAYERS_MODULE), std::string::npos) << layer.Err;
    EXPECT_FALSE(Exists(dir_ + "other.gpkg"));

    const struct {
        std::vector<std::string> Args;
        std::string Input;
    } points[] = {
        {{"grs67", "twd97"}, "249158.6432479 2544489.3730125\n"},
        {{"grs67", "twd97", "--columns", "2,3"}, "P1,249158.6432479,2544489.3730125,note\n"},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.Args.back());
        const Result without = RunConvert(dir_, p.Args, p.Input, {}, copy);
        EXPECT_EQ(without.Status, 0) << without.Err;
        EXPECT_EQ(without.Out, RunConvert(dir_, p.Args, p.Input).Out);
        EXPECT_NE(without.Out.find("2544"), std::string::npos);
    }
}

TEST_F(LayerTest, HelpNamesTheLayerOptions) {
    const Result r = RunConvert(dir_, {"--help"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Out.find("--keep-failed"), std::string::npos);
    EXPECT_NE(r.Out.find(".gpkg"), std::string::npos);
}

// The layers job run in this process, as the window's table page runs it: the records of its
// sink, and whether it was cancelled at a record (or before it started).
struct LayerJobRun {
    int Status = -1;
    std::vector<kestrome::jobs::JobMessage> Records;
    kestrome::jobs::JobCounts Counts;
};
LayerJobRun RunLayersInProcess(const std::vector<std::string>& args, size_t cancelAtRecord = 0,
                               bool cancelBefore = false) {
    using namespace kestrome::jobs;
    LayerJobRun run;
    JobContext context;
    context.Cancel = cancelBefore;
    context.Sink = [&](const JobMessage& m) {
        run.Records.push_back(m);
        if (run.Records.size() == cancelAtRecord) context.Cancel = true;
    };
    run.Status = RunJob(ParseOptions(args), context);
    run.Counts = context.Counts;
    return run;
}

// Each feature that cannot be converted is a record of its own, with its layer and FID, in the
// order of the features; printed as the command line prints records, they are its very text.
TEST_F(LayerTest, LayerJobSaysEachFeatureThroughTheSink) {
    const std::string in = dir_ + "in.gpkg";
    std::vector<FeatureText> features = kGridFeatures;
    const FeatureText faulting{"MULTIPOINT (250000 2600000,1e300 1e300)", "faulting", 9, 0};
    features.insert(features.begin() + 1, faulting);
    features.insert(features.begin() + 4, faulting);
    WriteFixture(in, "GPKG", 3828, features);
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        const std::vector<std::string> args = {"grs67",           "twd97",       in,   "-o",
                                               dir_ + "out.gpkg", "--overwrite", "-j", jobs};
        const LayerJobRun run = RunLayersInProcess(args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Counts.Failed, 2u);
        EXPECT_EQ(run.Counts.Converted, 5u);
        ASSERT_EQ(run.Records.size(), 3u);
        for (size_t i = 0; i < 2; ++i) {
            const kestrome::jobs::JobMessage& m = run.Records[i];
            EXPECT_EQ(m.Kind, kestrome::jobs::MessageKind::Error);
            EXPECT_EQ(m.File, in);
            EXPECT_EQ(m.Layer, "parcels");
            EXPECT_EQ(m.Fid, std::optional<int64_t>(i == 0 ? 2 : 5));
            EXPECT_FALSE(m.Text.empty());
        }
        EXPECT_EQ(run.Records[2].Text, "2 of 7 features could not be converted (left out)");
        EXPECT_FALSE(run.Records[2].Fid);

        std::string printed;
        for (const auto& m : run.Records) printed += kestrome::jobs::CommandLineText(m);
        const Result cli = RunConvert(dir_, args);
        EXPECT_EQ(cli.Status, 1);
        EXPECT_EQ(printed, cli.Err);
        EXPECT_EQ(printed.rfind(in + ":parcels:2: ", 0), 0u) << printed;
    }
}

// A cancelled layer job writes nothing: the old output stays byte for byte and no temporary is
// left, whether it is cancelled before it starts or while features are read and written.
TEST_F(LayerTest, CancelledLayerJobKeepsTheOldOutput) {
    const std::string in = dir_ + "in.gpkg", out = dir_ + "out.gpkg";
    std::vector<FeatureText> many;
    many.push_back({"MULTIPOINT (250000 2600000,1e300 1e300)", "faulting", 9, 0});
    for (int i = 0; i < 600; ++i)
        many.insert(many.end(), kGridFeatures.begin(), kGridFeatures.end());
    WriteFixture(in, "GPKG", 3828, many);
    ASSERT_EQ(RunConvert(dir_, {"grs67", "twd97", in, "-o", out, "--keep-failed"}).Status, 1);
    const std::string old = ReadFile(out);
    ASSERT_FALSE(old.empty());
    const struct {
        const char* Name;
        size_t CancelAtRecord;
        bool CancelBefore;
    } cases[] = {
        {"at the first feature's record", 1, false},
        {"before the run", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const LayerJobRun run =
            RunLayersInProcess({"grs67", "twd97", in, "-o", out, "--overwrite", "-j", "2"},
                               c.CancelAtRecord, c.CancelBefore);
        EXPECT_EQ(run.Status, kestrome::jobs::kCancelledStatus);
        ASSERT_FALSE(run.Records.empty());
        EXPECT_EQ(run.Records.back().Text, kestrome::jobs::kCancelledMessage);
        EXPECT_EQ(ReadFile(out), old);
        if (DIR* d = ::opendir(dir_.c_str())) {
            while (const dirent* e = ::readdir(d))
                EXPECT_EQ(std::string(e->d_name).find(".out.gpkg"), std::string::npos) << e->d_name;
            ::closedir(d);
        }
    }
}

}  // namespace

// A layer whose CRS is undefined (a GeoPackage's srs_id 0 or -1) or cannot be read (a
// shapefile's damaged .prj) is taken as FROM says, with a warning for the .prj; FROM auto is
// refused with the reason.
TEST_F(LayerTest, LayerWithoutReadableCrsIsTakenAsFromSays) {
    const struct {
        const char* Name;
        const char* InputFile;
        const char* Driver;
        const char* Sql;  // run on the fixture, or nullptr
        const char* Prj;  // written as the shapefile's .prj, or nullptr
        const char* Warning;
    } cases[] = {
        {"gpkg srs_id 0", "in.gpkg", "GPKG", nullptr, nullptr, nullptr},
        {"gpkg srs_id -1", "in.gpkg", "GPKG",
         "UPDATE gpkg_geometry_columns SET srs_id = -1; UPDATE gpkg_contents SET srs_id = -1",
         nullptr, nullptr},
        {"prj of text", "in.shp", "ESRI Shapefile", nullptr, "TWD67 TM2", "in.prj cannot be read"},
        {"prj cut short", "in.shp", "ESRI Shapefile", nullptr,
         "PROJCS[\"TWD67 / TM2 zone 121\",GEOGCS[", "in.prj cannot be read"},
        {"empty prj", "in.shp", "ESRI Shapefile", nullptr, "", "in.prj cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The output in the input's format, whose FIDs and numbers read back alike.
        const std::string in = dir_ + c.InputFile, out = dir_ + "out" + (c.InputFile + 2);
        WriteFixture(in, c.Driver, 0, kGridFeatures);
        if (c.Sql) {
            Dataset ds(GDALDataset::Open(in.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
            ASSERT_TRUE(ds);
            ds->ReleaseResultSet(ds->ExecuteSQL(c.Sql, nullptr, nullptr));
        }
        if (c.Prj) std::ofstream(dir_ + "in.prj", std::ios::binary) << c.Prj;

        const Result r = RunConvert(dir_, {"grs67", "twd97", in, "-o", out});
        ASSERT_EQ(r.Status, 0) << r.Err;
        if (c.Warning) {
            EXPECT_NE(r.Err.find("warning: layer 'in' of " + in), std::string::npos) << r.Err;
            EXPECT_NE(r.Err.find(c.Warning), std::string::npos) << r.Err;
            EXPECT_NE(r.Err.find("EPSG:3828"), std::string::npos) << r.Err;
        } else {
            EXPECT_EQ(r.Err, "");
        }
        ExpectConverted(in, out, {"grs67", "twd97"}, true);

        const Result automatic = RunConvert(dir_, {"auto", "twd97", in, "-o", dir_ + "auto.gpkg"});
        EXPECT_EQ(automatic.Status, 2);
        EXPECT_NE(automatic.Err.find("FROM must name the CRS"), std::string::npos) << automatic.Err;
        EXPECT_FALSE(Exists(dir_ + "auto.gpkg"));
        std::system(("rm -f '" + dir_ + "'in.* '" + dir_ + "'out.*").c_str());
    }
}

// The files of a folder and their contents, but for RunConvert's own.
std::map<std::string, std::string> FolderContents(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename();
        if (name != "stdin" && name != "stdout" && name != "stderr")
            files[name] = ReadFile(entry.path());
    }
    return files;
}

// An output that would replace an input file under another name (another case of the
// extension, which the shapefile driver folds; a hard link; another spelling of the path) is
// refused before anything is written, as is an existing file the output would replace.
TEST_F(LayerTest, OutputThatWouldReplaceAnInputIsRefused) {
    WriteFixture(dir_ + "in.shp", "ESRI Shapefile", 3828, kGridFeatures);
    WriteFixture(dir_ + "in.gpkg", "GPKG", 3828, kGridFeatures);
    WriteFixture(dir_ + "old.shp", "ESRI Shapefile", 3826, kGridFeatures);
    ASSERT_EQ(::link((dir_ + "in.gpkg").c_str(), (dir_ + "alias.gpkg").c_str()), 0);
    const struct {
        std::string Input, Output;
        bool Overwrite;
        std::string Message;
    } cases[] = {
        {"in.shp", "in.SHP", false,
         "output file " + dir_ + "in.shp (written for " + dir_ + "in.SHP) is also an input file"},
        {"in.shp", "in.SHP", true, "in.shp (written for " + dir_ + "in.SHP) is also an input"},
        {"in.shp", "in.Shp", true, "is also an input"},
        {"in.gpkg", "alias.gpkg", true, "output file " + dir_ + "alias.gpkg is also an input"},
        {"in.gpkg", "./in.gpkg", true, "is also an input"},
        {"in.gpkg", "old.SHP", false,
         "output file " + dir_ + "old.shp (written for " + dir_ +
             "old.SHP) exists; --overwrite replaces it"},
    };
    const std::map<std::string, std::string> before = FolderContents(dir_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Output);
        std::vector<std::string> args = {"grs67", "twd97", dir_ + c.Input, "-o", dir_ + c.Output};
        if (c.Overwrite) args.push_back("--overwrite");
        const Result r = RunConvert(dir_, args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_TRUE(FolderContents(dir_) == before);
    }
}

// A damaged input fails the run with GDAL's own message, leaving nothing under the output's name
// and an old output whole, instead of a part of the layer with exit status 0.
TEST_F(LayerTest, DamagedInputFailsWithGdalsMessageAndNothingWritten) {
    std::vector<FeatureText> many;
    for (int i = 0; i < 1000; ++i)
        many.insert(many.end(), kGridFeatures.begin(), kGridFeatures.end());
    const auto overwrite = [](const std::string& path, double where, size_t size) {
        const auto length = std::filesystem::file_size(path);
        const size_t at = static_cast<size_t>(length * where) / 4096 * 4096;
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(at));
        f << std::string(size, '\xFF');
    };
    const struct {
        const char* Name;
        const char* InputFile;
        const char* Driver;
        std::function<void(const std::string&)> Damage;
        const char* Message;  // part of GDAL's
        const char* Layer;
    } cases[] = {
        {"gpkg page of 0xFF", "in.gpkg", "GPKG",
         [&](const std::string& dir) { overwrite(dir + "in.gpkg", 0.5, 4096); }, "malformed",
         "parcels"},
        {"shp cut short", "in.shp", "ESRI Shapefile",
         [](const std::string& dir) {
             std::filesystem::resize_file(dir + "in.shp",
                                          std::filesystem::file_size(dir + "in.shp") / 2);
         },
         "in.shp", "in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string in = dir_ + c.InputFile, out = dir_ + "out.gpkg";
        CPLStringList options;
        options.SetNameValue("SPATIAL_INDEX", "NO");  // the damage falls on the features
        WriteFixture(in, c.Driver, 3828, many, options.List());
        ASSERT_EQ(RunConvert(dir_, {"grs67", "twd97", in, "-o", out}).Status, 0);
        const std::string old = ReadFile(out);
        c.Damage(dir_);

        const Result r = RunConvert(dir_, {"grs67", "twd97", "--overwrite", in, "-o", out});
        EXPECT_EQ(r.Status, 2) << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("Cannot read layer '" + std::string(c.Layer) + "' of " + in),
                  std::string::npos)
            << r.Err;
        EXPECT_EQ(ReadFile(out), old);
        const Result fresh = RunConvert(dir_, {"grs67", "twd97", in, "-o", dir_ + "new.gpkg"});
        EXPECT_EQ(fresh.Status, 2) << fresh.Err;
        EXPECT_FALSE(Exists(dir_ + "new.gpkg"));
        std::system(("rm -rf '" + dir_ + "'in.* '" + dir_ + "'out.*").c_str());
    }
}

// Features a format cannot hold (FlatGeobuf: none or an empty geometry) are each reported as
// FILE:LAYER:FID and left out, exit status 1; a format that holds them gets them, empty
// geometries as they are.
TEST_F(LayerTest, FeaturesTheFormatCannotHoldAreReported) {
    const std::string in = dir_ + "in.gpkg";
    WriteFixture(in, "GPKG", 3828, kGridFeatures);  // FIDs 1 to 5
    {
        Dataset ds(GDALDataset::Open(in.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
        ASSERT_TRUE(ds);
        OGRLayer* layer = ds->GetLayer(0);
        for (const char* wkt : {"", "POINT EMPTY", "LINESTRING EMPTY", "POLYGON EMPTY"}) {
            OGRFeatureUniquePtr f(OGRFeature::CreateFeature(layer->GetLayerDefn()));
            f->SetField("name", wkt);
            if (*wkt) {
                OGRGeometry* g = nullptr;
                ASSERT_EQ(OGRGeometryFactory::createFromWkt(wkt, nullptr, &g), 0);
                f->SetGeometryDirectly(g);
            }
            ASSERT_EQ(layer->CreateFeature(f.get()), 0);  // FIDs 6 to 9
        }
    }
    const struct {
        const char* OutputFile;
        int Status;
        int Written;
        std::string Err;
    } cases[] = {
        {"out.fgb", 1, 5,
         in + ":parcels:6: FlatGeobuf cannot hold a feature without geometry\n" + in +
             ":parcels:7: FlatGeobuf cannot hold a feature with an empty geometry\n" + in +
             ":parcels:8: FlatGeobuf cannot hold a feature with an empty geometry\n" + in +
             ":parcels:9: FlatGeobuf cannot hold a feature with an empty geometry\n"
             "kestrome-convert: 4 of 9 features cannot be held by the output format (left "
             "out)\n"},
        {"out.gpkg", 0, 9, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.OutputFile);
        const std::string out = dir_ + c.OutputFile;
        const Result r = RunConvert(dir_, {"grs67", "twd97", in, "-o", out, "-j", "2"});
        EXPECT_EQ(r.Status, c.Status) << r.Err;
        EXPECT_EQ(r.Err, c.Err);
        Dataset ds = Open(out);
        ASSERT_TRUE(ds);
        EXPECT_EQ(ds->GetLayer(0)->GetFeatureCount(), c.Written);
        if (c.Written == 9) {
            OGRFeatureUniquePtr empty(ds->GetLayer(0)->GetFeature(7));
            ASSERT_TRUE(empty && empty->GetGeometryRef());
            EXPECT_TRUE(empty->GetGeometryRef()->IsEmpty());
            EXPECT_STREQ(empty->GetGeometryRef()->getGeometryName(), "POINT");
        }
    }
}

// The temporary directories that killed runs left beside an output are removed by the next run
// that writes the same output; those of a live run (it holds a lock on its own) and of other
// outputs stay.
TEST_F(LayerTest, TemporariesOfAKilledRunAreRemovedByTheNextRun) {
    const std::string in = dir_ + "in.gpkg", out = dir_ + "out.gpkg";
    WriteFixture(in, "GPKG", 3828, kGridFeatures);
    const Result killed = RunConvert(dir_, {"grs67", "twd97", in, "-o", out}, "", [] {
        const rlimit limit{16 * 1024, 16 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_EQ(killed.Status, 128 + SIGXFSZ);
    std::vector<std::string> leftByKill;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        const std::string name = entry.path().filename();
        if (name.rfind(".out.gpkg.kestrome-", 0) == 0) leftByKill.push_back(name);
    }
    ASSERT_EQ(leftByKill.size(), 1u);

    const struct {
        std::string Name;
        bool Held;
        bool Removed;
    } cases[] = {
        {leftByKill[0], false, true},
        {".out.gpkg.kestrome-AbC123", false, true},
        {".out.gpkg.kestrome-Held00", true, false},
        {".other.gpkg.kestrome-AbC123", false, false},
        {".out.gpkg.kestrome-notes", false, false},
    };
    std::vector<int> locks;
    for (const auto& c : cases) {
        std::filesystem::create_directories(dir_ + c.Name);
        std::ofstream(dir_ + c.Name + "/out.gpkg") << "part of an output";
        if (c.Held) {
            locks.push_back(::open((dir_ + c.Name).c_str(), O_RDONLY | O_DIRECTORY));
            ASSERT_EQ(::flock(locks.back(), LOCK_EX | LOCK_NB), 0);
        }
    }
    const Result r = RunConvert(dir_, {"grs67", "twd97", in, "-o", out});
    EXPECT_EQ(r.Status, 0) << r.Err;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Exists(dir_ + c.Name), !c.Removed);
    }
    for (int fd : locks) ::close(fd);
    ExpectConverted(in, out, {"grs67", "twd97"}, true);
}

// A Shapefile output named without .shp is a directory with a file set per layer. Written over
// an existing directory, each layer's files go in beside the others there (its stale sidecars
// go), its .prj carries the GRS67 shift, and no run, whether it succeeds or fails, leaves a
// temporary beside the directory.
TEST_F(LayerTest, ShapefileDirectoryOutputLeavesNoTemporary) {
    const std::string in = dir_ + "in.shp", damaged = dir_ + "damaged.shp", out = dir_ + "d";
    WriteFixture(in, "ESRI Shapefile", 3826, kGridFeatures);
    std::vector<FeatureText> many;
    for (int i = 0; i < 1000; ++i)
        many.insert(many.end(), kGridFeatures.begin(), kGridFeatures.end());
    WriteFixture(damaged, "ESRI Shapefile", 3826, many);
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) / 2);
    std::filesystem::create_directories(out);
    std::ofstream(out + "/notes.txt") << "kept";
    std::ofstream(out + "/in.qix") << "a stale index";
    const std::vector<std::string> toDirectory = {"-o", out, "--format", "ESRI Shapefile",
                                                  "--overwrite"};
    const auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), toDirectory.begin(), toDirectory.end());
        return args;
    };
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
    } cases[] = {
        {"into the existing directory", with({"twd97", "grs67", in}), 0},
        {"again, over the layer written", with({"twd97", "grs67", in}), 0},
        {"the input inside the directory", with({"grs67", "twd97", out + "/in.shp"}), 2},
        {"a damaged input", with({"twd97", "grs67", damaged}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string before = ReadFile(out + "/in.shp");
        const Result r = RunConvert(dir_, c.Args);
        EXPECT_EQ(r.Status, c.Status) << r.Err;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            EXPECT_EQ(entry.path().filename().string().find(".kestrome-"), std::string::npos)
                << entry.path();
        }
        EXPECT_EQ(ReadFile(out + "/notes.txt"), "kept");
        EXPECT_FALSE(Exists(out + "/damaged.shp"));
        if (c.Status != 0) {
            EXPECT_EQ(ReadFile(out + "/in.shp"), before);
            continue;
        }
        EXPECT_FALSE(Exists(out + "/in.qix"));
        ExpectConverted(in, out + "/in.shp", {"twd97", "grs67"}, true);
        Dataset written = Open(out + "/in.shp");
        ASSERT_TRUE(written);
        ExpectShift(written->GetLayer(0)->GetSpatialRef(), -752, -358, -179);
    }
}

// A feature kept unchanged with an infinite or NaN coordinate leaves the GeoPackage's layer
// extent that of the others, instead of one it cannot store (which failed the whole output).
TEST_F(LayerTest, KeptFeatureWithoutFiniteCoordinatesLeavesTheExtentAlone) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* Name;
        std::vector<std::pair<double, double>> Points;  // one: a point; more: a line
    } cases[] = {
        {"line to infinity", {{250000, 2600000}, {inf, 2600100}}},
        {"line from minus infinity", {{-inf, -inf}, {250000, 2600000}}},
        {"line starting at NaN", {{nan, 2600000}, {250000, 2600000}}},
        {"point at infinity", {{250000, inf}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string in = dir_ + "in.gpkg", out = dir_ + "out.gpkg";
        WriteFixture(in, "GPKG", 3828, kGridFeatures);  // FIDs 1 to 5
        {
            CPLPushErrorHandler(CPLQuietErrorHandler);  // GDAL cannot store the extent either
            Dataset ds(GDALDataset::Open(in.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
            ASSERT_TRUE(ds);
            OGRLayer* layer = ds->GetLayer(0);
            OGRFeatureUniquePtr f(OGRFeature::CreateFeature(layer->GetLayerDefn()));
            if (c.Points.size() == 1) {
                f->SetGeometryDirectly(new OGRPoint(c.Points[0].first, c.Points[0].second));
            } else {
                auto* line = new OGRLineString;
                for (const auto& [x, y] : c.Points) line->addPoint(x, y);
                f->SetGeometryDirectly(line);
            }
            ASSERT_EQ(layer->CreateFeature(f.get()), 0);  // FID 6
            ds.reset();
            CPLPopErrorHandler();
        }
        const Result r = RunConvert(dir_, {"grs67", "twd97", "--keep-failed", in, "-o", out});
        EXPECT_EQ(r.Status, 1) << r.Err;
        EXPECT_EQ(r.Err.find("Cannot write"), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find(in + ":parcels:6: "), std::string::npos) << r.Err;
        Dataset ds = Open(out);
        ASSERT_TRUE(ds);
        OGRLayer* layer = ds->GetLayer(0);
        EXPECT_EQ(layer->GetFeatureCount(), 6);
        OGREnvelope others;
        for (GIntBig fid = 1; fid <= 5; ++fid) {
            OGRFeatureUniquePtr f(layer->GetFeature(fid));
            ASSERT_TRUE(f);
            OGREnvelope e;
            f->GetGeometryRef()->getEnvelope(&e);
            others.Merge(e);
        }
        OGRLayer* contents = ds->ExecuteSQL("SELECT min_x, min_y, max_x, max_y FROM gpkg_contents",
                                            nullptr, nullptr);
        ASSERT_NE(contents, nullptr);
        OGRFeatureUniquePtr row(contents->GetNextFeature());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->GetFieldAsDouble(0), others.MinX);
        EXPECT_EQ(row->GetFieldAsDouble(1), others.MinY);
        EXPECT_EQ(row->GetFieldAsDouble(2), others.MaxX);
        EXPECT_EQ(row->GetFieldAsDouble(3), others.MaxY);
        ds->ReleaseResultSet(contents);
        ds.reset();
        std::system(("rm -f '" + dir_ + "'in.* '" + dir_ + "'out.*").c_str());
    }
}

namespace {

// Transformations as fit writes them, and TWD67 TM2 zone 121 as other programs write it with
// a TOWGS84: the garmin-taiwan shift, and the fitted helmert7 in TOWGS84's position-vector
// convention (its rotations of the other sign). The datum is not named as EPSG's TWD67, whose
// definition GDAL would put in its place, dropping the TOWGS84.
const char* const kHelmert7 =
    "model helmert7\ntx -752.5\nty -358.25\ntz -179.75\nrx 0.1\nry -0.2\nrz 0.15\nds 0.5\n";
const char* const kShift3 = "model shift3\ndx -685\ndy -470\ndz -237\n";
const char* const kAffine6On119 =
    "model affine6\ncentral-meridian 119\nte 807.5\ntn -248.25\na 1.5e-5\nb 6.5e-6\nc -6e-6\n"
    "d 1.25e-5\n";
std::string Twd67Tm2Wkt(const std::string& towgs84) {
    return "PROJCS[\"TWD67 / TM2 zone 121\",GEOGCS[\"TWD67\",DATUM[\"TWD67_with_shift\","
           "SPHEROID[\"GRS 1967 Modified\",6378160,298.25],TOWGS84[" +
           towgs84 +
           "]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
           "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
           "PARAMETER[\"central_meridian\",121],PARAMETER[\"scale_factor\",0.9999],"
           "PARAMETER[\"false_easting\",250000],PARAMETER[\"false_northing\",0],"
           "UNIT[\"metre\",1]]";
}
const std::string kGarminTaiwanWkt = Twd67Tm2Wkt("-685,-470,-237,0,0,0,0");
// TWD97 TM2 with a TOWGS84, under a datum name that GDAL does not replace with its own.
std::string Twd97Tm2Wkt(const std::string& towgs84) {
    return "PROJCS[\"TWD97 / TM2 zone 121\",GEOGCS[\"TWD97\",DATUM[\"TWD97_with_link\","
           "SPHEROID[\"GRS 1980\",6378137,298.257222101],TOWGS84[" +
           towgs84 +
           "]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
           "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
           "PARAMETER[\"central_meridian\",121],PARAMETER[\"scale_factor\",0.9999],"
           "PARAMETER[\"false_easting\",250000],PARAMETER[\"false_northing\",0],"
           "UNIT[\"metre\",1]]";
}
const std::string kHelmert7Wkt = Twd67Tm2Wkt("-752.5,-358.25,-179.75,-0.1,0.2,-0.15,0.5");

class TransformationTest : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        std::ofstream(dir_ + "h7.txt") << kHelmert7;
        std::ofstream(dir_ + "s3.txt") << kShift3;
        std::ofstream(dir_ + "a6.txt") << kAffine6On119;
    }
    // The arguments with DIR replaced by the test's folder.
    std::vector<std::string> InDir(std::vector<std::string> args) const {
        for (std::string& a : args)
            if (a.rfind("DIR", 0) == 0) a = dir_ + a.substr(3);
        return args;
    }
    // Every vertex of each feature of `a` within `metres` of that of the same FID in `b`.
    void ExpectSameVertices(const std::string& a, const std::string& b, double metres) {
        Dataset da = Open(a), db = Open(b);
        ASSERT_TRUE(da && db);
        OGRLayer* la = da->GetLayer(0);
        size_t features = 0;
        for (OGRFeatureUniquePtr fa(la->GetNextFeature()); fa; fa.reset(la->GetNextFeature())) {
            OGRFeatureUniquePtr fb(db->GetLayer(0)->GetFeature(fa->GetFID()));
            ASSERT_TRUE(fb) << "FID " << fa->GetFID();
            const std::vector<Vertex> va = VerticesOf(*fa->GetGeometryRef());
            const std::vector<Vertex> vb = VerticesOf(*fb->GetGeometryRef());
            ASSERT_EQ(va.size(), vb.size());
            for (size_t i = 0; i < va.size(); ++i) {
                EXPECT_NEAR(va[i].X, vb[i].X, metres) << "FID " << fa->GetFID();
                EXPECT_NEAR(va[i].Y, vb[i].Y, metres) << "FID " << fa->GetFID();
            }
            ++features;
        }
        EXPECT_GT(features, 0u);
    }
};

}  // namespace

// --method plane4, --transform and the layer's own TOWGS84: every vertex is plain mode's -p 17
// value with the options that say the same, and the CRS written for a GRS67 target carries what
// was used (no TOWGS84 after a plane transformation, which links no frame to WGS84).
TEST_F(TransformationTest, EveryVertexIsThePlainModesValueWithTheSameTransformation) {
    const struct {
        const char* Name;
        int Epsg;  // of the fixture; 0: Wkt
        std::string Wkt;
        std::vector<std::string> Args;       // FROM TO and options
        std::vector<std::string> PlainArgs;  // the same conversion for point lines; empty: Args
        int OutputEpsg;                      // 0: GRS67 with Towgs84
        std::vector<double> Towgs84;         // expected; empty: none
    } cases[] = {
        {"plane4", 3828, "", {"grs67", "twd97", "--method", "plane4"}, {}, 3826, {}},
        {"plane4 inverse", 3826, "", {"twd97", "grs67", "--method", "plane4"}, {}, 3828, {}},
        {"fitted affine6 on 119",
         3827,
         "",
         {"grs67", "twd97", "--transform", "DIRa6.txt"},
         {"grs67", "twd97", "--transform", "DIRa6.txt", "-m", "119"},
         3825,
         {}},
        {"helmert7", 3828, "", {"grs67", "twd97", "--transform", "DIRh7.txt"}, {}, 3826, {}},
        {"helmert7 inverse from longitude/latitude",
         3824,
         "",
         {"twd97", "grs67", "--transform", "DIRh7.txt"},
         {"twd97", "grs67", "--transform", "DIRh7.txt", "-i", "lonlat"},
         0,
         {-752.5, -358.25, -179.75, -0.1, 0.2, -0.15, 0.5}},
        {"helmert7 from auto to wgs84",
         3828,
         "",
         {"auto", "wgs84", "--transform", "DIRh7.txt"},
         {"grs67", "wgs84", "--transform", "DIRh7.txt"},
         4326,
         {}},
        {"shift3 file", 3828, "", {"grs67", "twd97", "--transform", "DIRs3.txt"}, {}, 3826, {}},
        {"shift3 file to grs67",
         3826,
         "",
         {"twd97", "grs67", "--transform", "DIRs3.txt"},
         {},
         0,
         {-685, -470, -237, 0, 0, 0, 0}},
        {"-s on a layer without TOWGS84",
         3828,
         "",
         {"grs67", "twd97", "-s", "garmin-taiwan"},
         {},
         3826,
         {}},
        {"the layer's shift",
         0,
         kGarminTaiwanWkt,
         {"grs67", "twd97"},
         {"grs67", "twd97", "-s", "garmin-taiwan"},
         3826,
         {}},
        {"the layer's shift, and -s the same",
         0,
         kGarminTaiwanWkt,
         {"grs67", "twd97", "-s", "-685,-470,-237"},
         {},
         3826,
         {}},
        {"the layer's shift from auto",
         0,
         kGarminTaiwanWkt,
         {"auto", "wgs84"},
         {"grs67", "wgs84", "-s", "garmin-taiwan"},
         4326,
         {}},
        {"the layer's helmert7",
         0,
         kHelmert7Wkt,
         {"grs67", "twd97"},
         {"grs67", "twd97", "--transform", "DIRh7.txt"},
         3826,
         {}},
        {"the layer's helmert7, and --transform the same",
         0,
         kHelmert7Wkt,
         {"grs67", "twd97", "--transform", "DIRh7.txt"},
         {},
         3826,
         {}},
        {"a TWD97 layer with an all-zero TOWGS84",
         0,
         Twd97Tm2Wkt("0,0,0,0,0,0,0"),
         {"twd97", "wgs84"},
         {},
         4326,
         {}},
        {"a TWD97 layer with TWD97's own link, as describe writes it",
         0,
         Twd97Tm2Wkt("0.00670000859,0.00609993803,-0.0184999911,1.0746486068784996e-09,"
                     "8.650650040241835e-12,5.590419898624206e-10,0.00999999993922529"),
         {"auto", "grs67"},
         {"twd97", "grs67"},
         0,
         {-752, -358, -179, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string in = dir_ + "in.gpkg", out = dir_ + "out.gpkg";
        WriteFixture(in, "GPKG", c.Epsg, c.Epsg == 3824 ? kLonLatFeatures : kGridFeatures, nullptr,
                     c.Wkt);
        std::vector<std::string> args = InDir(c.Args);
        args.insert(args.end(), {in, "-o", out});
        const Result r = RunConvert(dir_, args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        ExpectConverted(in, out, InDir(c.PlainArgs.empty() ? c.Args : c.PlainArgs), true);

        Dataset ds = Open(out);
        const OGRSpatialReference* srs = ds->GetLayer(0)->GetSpatialRef();
        ASSERT_NE(srs, nullptr);
        if (c.OutputEpsg) {
            EXPECT_STREQ(srs->GetAuthorityCode(nullptr), std::to_string(c.OutputEpsg).c_str());
        }
        double towgs84[7];
        const bool hasTowgs84 = srs->GetTOWGS84(towgs84, 7) == OGRERR_NONE;
        EXPECT_EQ(hasTowgs84, !c.Towgs84.empty());
        // The scale as ppm from the engine's factor 1 + 0.5e-6, whose double is 7e-11 ppm off.
        for (size_t i = 0; hasTowgs84 && i < c.Towgs84.size(); ++i)
            EXPECT_NEAR(towgs84[i], c.Towgs84[i], 1e-9) << "TOWGS84 parameter " << i;
        ds.reset();
        std::system(("rm -f '" + dir_ + "'in.* '" + dir_ + "'out.*").c_str());
    }
}

// A transformation the layer cannot take, or one that contradicts the layer's own TOWGS84: a
// usage error naming what contradicts what, before anything is written.
TEST_F(TransformationTest, UnsuitedOrContradictingTransformationIsRefused) {
    const struct {
        int Epsg;  // of the fixture; 0: Wkt
        std::string Wkt;
        std::vector<std::string> Args;
        std::vector<std::string> Message;  // parts the message holds
    } cases[] = {
        {3825,
         "",
         {"twd97", "grs67", "--method", "plane4"},
         {"--method plane4 holds on central meridian 121", "EPSG:3825", "'parcels'"}},
        {3828,
         "",
         {"grs67", "twd97", "--method", "plane4", "-t", "lonlat"},
         {"--method plane4 works on TM2", "EPSG:3824"}},
        {3821,
         "",
         {"grs67", "twd97", "--method", "plane4"},
         {"--method plane4 works on TM2", "EPSG:3821"}},
        {4326, "", {"auto", "twd97", "--method", "plane4"}, {"not wgs84", "EPSG:4326"}},
        {3828,
         "",
         {"grs67", "twd97", "--transform", "DIRa6.txt"},
         {"a6.txt (affine6) holds on central meridian 119", "EPSG:3828"}},
        {3826,
         "",
         {"twd97", "wgs84", "--transform", "DIRh7.txt"},
         {"h7.txt (helmert7) links grs67 with wgs84 or twd97", "EPSG:3826"}},
        {3828, "", {"grs67", "twd97", "--transform", "DIRmissing.txt"}, {"missing.txt"}},
        {0,
         kGarminTaiwanWkt,
         {"grs67", "twd97", "-s", "default"},
         {"TOWGS84[-685,-470,-237,0,0,0,0]", "contradicts -s -752,-358,-179"}},
        {0,
         kGarminTaiwanWkt,
         {"grs67", "wgs84", "--transform", "DIRh7.txt"},
         {"TOWGS84[-685,-470,-237,0,0,0,0]", "contradicts", "h7.txt (helmert7)"}},
        {0,
         kGarminTaiwanWkt,
         {"grs67", "twd97", "--method", "plane4"},
         {"TOWGS84[-685,-470,-237,0,0,0,0]", "contradicts --method plane4"}},
        {0,
         kHelmert7Wkt,
         {"grs67", "twd97", "-s", "-752.5,-358.25,-179.75"},
         {"TOWGS84[-752.5,-358.25,-179.75,-0.1,0.2,-0.15,0.5]", "-s -752.5,-358.25,-179.75"}},
        {0,
         kHelmert7Wkt,
         {"grs67", "twd97", "--transform", "DIRs3.txt"},
         {"TOWGS84[-752.5,-358.25,-179.75,-0.1,0.2,-0.15,0.5]", "s3.txt (shift3)"}},
        {0,
         Twd97Tm2Wkt("-752,-358,-179,0,0,0,0"),
         {"twd97", "wgs84"},
         {"EPSG:3826", "TOWGS84[-752,-358,-179,0,0,0,0]", "contradicts TWD97"}},
        {0,
         Twd97Tm2Wkt("0.5,-0.25,1,0.01,0,-0.02,0.3"),
         {"auto", "grs67", "-s", "garmin-taiwan"},
         {"EPSG:3826", "TOWGS84[0.5,-0.25,1,0.01,0,-0.02,0.3]", "contradicts TWD97"}},
        {0,
         Twd97Tm2Wkt("0,0,0.05,0,0,0,0"),
         {"twd97", "twd97", "-t", "lonlat"},
         {"TOWGS84[0,0,0.05,0,0,0,0]", "contradicts TWD97"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message.front());
        const std::string in = dir_ + "in.gpkg", out = dir_ + "out.gpkg";
        const bool lonLat = c.Epsg == 3821 || c.Epsg == 4326;
        WriteFixture(in, "GPKG", c.Epsg, lonLat ? kLonLatFeatures : kGridFeatures, nullptr, c.Wkt);
        std::vector<std::string> args = InDir(c.Args);
        args.insert(args.end(), {in, "-o", out});
        const Result r = RunConvert(dir_, args);
        EXPECT_EQ(r.Status, 2);
        for (const std::string& part : c.Message) {
            EXPECT_NE(r.Err.find(part), std::string::npos) << r.Err;
        }
        EXPECT_FALSE(Exists(out));
        std::system(("rm -f '" + dir_ + "'in.*").c_str());
    }
}

// What a GRS67 target's CRS carries is what reading it back takes: the fitted frame
// transformation agrees with --transform (to the rounding of its decimal TOWGS84), and a plane
// transformation's output, with no TOWGS84, takes --method plane4 back to where it started. The
// published formula warns about a feature west of the main island, where it does not hold.
TEST_F(TransformationTest, Grs67TargetsReadBackWithTheirTransformation) {
    const std::string in = dir_ + "in.gpkg", h7 = dir_ + "h7.txt";
    std::vector<FeatureText> features = kGridFeatures;
    features.push_back({"POINT (110000 2600000)", "penghu", 6, 0});
    WriteFixture(in, "GPKG", 3826, features);
    ASSERT_EQ(
        RunConvert(dir_, {"twd97", "grs67", "--transform", h7, in, "-o", dir_ + "67.gpkg"}).Status,
        0);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--transform", h7}}) {
        SCOPED_TRACE(options.empty() ? "the layer's TOWGS84" : "--transform");
        std::vector<std::string> args = {
            "grs67", "twd97", dir_ + "67.gpkg", "-o", dir_ + "back.gpkg", "--overwrite"};
        args.insert(args.end(), options.begin(), options.end());
        const Result r = RunConvert(dir_, args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        // There and back drops the GRS67 height: millimetres, where a wrong sign gives metres.
        ExpectSameVertices(in, dir_ + "back.gpkg", 0.01);
    }

    const Result there =
        RunConvert(dir_, {"twd97", "grs67", "--method", "plane4", in, "-o", dir_ + "plane67.gpkg"});
    ASSERT_EQ(there.Status, 0) << there.Err;
    EXPECT_EQ(there.Err.rfind(in + ":parcels:6: warning: longitude 119.", 0), 0u) << there.Err;
    EXPECT_NE(there.Err.find("is west of 119.9E"), std::string::npos) << there.Err;
    const Result back = RunConvert(dir_, {"grs67", "twd97", "--method", "plane4",
                                          dir_ + "plane67.gpkg", "-o", dir_ + "plane97.gpkg"});
    ASSERT_EQ(back.Status, 0) << back.Err;
    ExpectSameVertices(in, dir_ + "plane97.gpkg", 1e-6);
}

// `layers FILE` lists each layer with its CRS as FROM auto reads it and its feature count.
TEST(LayerListTest, NamesEachLayersCrsAndFeatureCount) {
    std::string dir = ::testing::TempDir() + "kestrome_list_XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir += '/';
    const struct {
        const char* File;
        const char* Driver;
        int Epsg;
        std::string Out;
    } cases[] = {
        {"a.gpkg", "GPKG", 3828,
         "parcels\tEPSG:3828 (TWD67 / TM2 zone 121)\t" + std::to_string(kGridFeatures.size()) +
             "\n"},
        // GeoPackage's own undefined CRS, by its name.
        {"b.gpkg", "GPKG", 0,
         "parcels\tUndefined geographic SRS\t" + std::to_string(kGridFeatures.size()) + "\n"},
        {"c.shp", "ESRI Shapefile", 3825, "c\tEPSG:3825 (TWD97 / TM2 zone 119)\t2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        WriteFixture(dir + c.File, c.Driver, c.Epsg, kGridFeatures);
        const Result r = RunConvert(dir, {"layers", dir + c.File});
        EXPECT_EQ(r.Out, c.Out);
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(r.Status, 0);
    }
    std::ofstream(dir + "points.gpkg") << "not a data set";
    const Result bad = RunConvert(dir, {"layers", dir + "points.gpkg"});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_NE(bad.Err.find(dir + "points.gpkg is not a GIS layer file"), std::string::npos)
        << bad.Err;
    EXPECT_EQ(bad.Out, "");
    // A name that opens no file says why, listed or converted.
    const std::string missing = dir + "missing.gpkg";
    const std::string why = "Cannot open file " + missing + ": No such file or directory";
    const std::vector<std::string> runs[] = {
        {"layers", missing},
        {"grs67", "twd97", missing, "-o", dir + "out.gpkg"},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args.front());
        const Result r = RunConvert(dir, args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find(why), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find("not a GIS layer file"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}
