// kestrome-convert against ogr2ogr on the same GIS layer: a GeoPackage layer of GRS67 TM2
// parcels (or points) across Taiwan, converted to TWD97 TM2 by both, each run timed (wall and
// CPU time, peak memory), the best of the runs compared, and how far the two results lie apart.
//
//   gis_bench [VERTICES] [--points] [--jobs N] [--runs R] [--keep]
//
// VERTICES defaults to 1000000 (parcels of 50 vertices, or single points with --points);
// --jobs is passed to kestrome-convert (default: all cores); --runs alternates the two
// programs R times (default 3); --keep leaves the files in the temporary directory.
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../timed_run.h"

namespace {

// Lets unique_ptr release a dataset through GDALClose, which also writes out what is still
// pending. WriteLayer relies on this: its file is complete once the function has returned and the
// handle is gone.
struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// Parcels of 49 distinct vertices (a closed ring of 50) or points, spread over Taiwan's TM2
// zone 121, in a GRS67 TM2 layer.
bool WriteLayer(const std::string& path, long vertices, bool points) {
    // The lookup needs the drivers registered, so main calls GDALAllRegister first.
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    // Zero width, height and bands with GDT_Unknown ask for a dataset that holds vector layers
    // only.
    Dataset ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds) return false;
    OGRSpatialReference srs;
    srs.importFromEPSG(3828);
    OGRLayer* layer = ds->CreateLayer("parcels", &srs, points ? wkbPoint : wkbPolygon, nullptr);
    OGRFieldDefn name("name", OFTString), number("number", OFTInteger);
    layer->CreateField(&name);
    layer->CreateField(&number);
    const int ringPoints = 50;
    // Integer division drops an incomplete last parcel: 1000000 vertices give 20000 parcels, 1049
    // give 20, and fewer than 50 give an empty layer.
    const long features = points ? vertices : vertices / ringPoints;
    // One transaction around all the inserts; otherwise SQLite would commit each feature by
    // itself, and writing a large layer would be very slow.
    ds->StartTransaction();
    uint64_t seed = 12345;
    auto random = [&seed] {
        // A linear congruential step modulo 2^64. The top 53 bits divided by 2^53 give a double in
        // [0, 1), and the fixed seed repeats the same layer on every run.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (long i = 0; i < features; ++i) {
        OGRFeature f(layer->GetLayerDefn());
        const double e = 170000 + 160000 * random(), n = 2430000 + 350000 * random();
        if (points) {
            // The feature takes ownership of the geometry, so the plain new needs no delete.
            f.SetGeometryDirectly(new OGRPoint(e, n));
        } else {
            auto* ring = new OGRLinearRing;
            // The 49 vertices go round the centre at steps of 360/49, about 7.35 degrees, each 20
            // to 30 m away. As the angle only grows, the ring cannot cross itself, whatever the
            // radii.
            for (int k = 0; k < ringPoints - 1; ++k) {
                const double angle = 2 * M_PI * k / (ringPoints - 1);
                const double r = 20 + 10 * random();
                ring->addPoint(e + r * std::cos(angle), n + r * std::sin(angle));
            }
            // Appends a copy of the first vertex as the 50th point, which makes the ring closed.
            ring->closeRings();
            auto* polygon = new OGRPolygon;
            // Ownership passes from ring to polygon here, and from polygon to feature on the next
            // line.
            polygon->addRingDirectly(ring);
            f.SetGeometryDirectly(polygon);
        }
        f.SetField("name", ("parcel " + std::to_string(i)).c_str());
        f.SetField("number", static_cast<int>(i));
        if (layer->CreateFeature(&f) != OGRERR_NONE) return false;
    }
    ds->CommitTransaction();
    return true;
}

// The largest distance between corresponding vertices of two outputs, in metres.
double LargestDifference(const std::string& a, const std::string& b) {
    Dataset da(GDALDataset::Open(a.c_str(), GDAL_OF_VECTOR)),
        db(GDALDataset::Open(b.c_str(), GDAL_OF_VECTOR));
    // NAN stands for "not comparable": an output that cannot be opened, or layers with different
    // numbers of features.
    if (!da || !db) return NAN;
    OGRLayer* la = da->GetLayer(0);
    OGRLayer* lb = db->GetLayer(0);
    double largest = 0;
    for (;;) {
        OGRFeatureUniquePtr fa(la->GetNextFeature()), fb(lb->GetNextFeature());
        // Features are paired by reading order, not by name or number, so both programs must keep
        // the order of the input. Both layers ending together is the normal way out.
        if (!fa || !fb) return fa || fb ? NAN : largest;
        const OGRGeometry* ga = fa->GetGeometryRef();
        const OGRGeometry* gb = fb->GetGeometryRef();
        const OGRSimpleCurve* ca = nullptr;
        const OGRSimpleCurve* cb = nullptr;
        // wkbFlatten removes the Z and M flags, so a polygon with heights is recognised too. The
        // exterior ring is the whole parcel, since WriteLayer adds no holes.
        if (wkbFlatten(ga->getGeometryType()) == wkbPolygon) {
            ca = ga->toPolygon()->getExteriorRing();
            cb = gb->toPolygon()->getExteriorRing();
        }
        if (ca && cb) {
            // Vertex i is compared with vertex i, which supposes that neither program reorders or
            // drops vertices.
            for (int i = 0; i < ca->getNumPoints(); ++i)
                largest = std::max(
                    largest, std::hypot(ca->getX(i) - cb->getX(i), ca->getY(i) - cb->getY(i)));
        } else {
            // Reached with both curves null, as in a layer written with --points.
            const OGRPoint* pa = ga->toPoint();
            const OGRPoint* pb = gb->toPoint();
            largest =
                std::max(largest, std::hypot(pa->getX() - pb->getX(), pa->getY() - pb->getY()));
        }
    }
}

void Print(const char* name, const TimedRun& t) {
    std::printf("%-18s %8.2f s wall %8.2f s CPU %8.1f MiB peak  (exit %d)\n", name, t.Seconds,
                t.CpuSeconds, t.MaxRssKiB / 1024.0, t.Status);
}

}  // namespace

int main(int argc, char** argv) {
    long vertices = 1000000;
    bool points = false, keep = false;
    int runs = 3;
    std::string jobs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--points") {
            points = true;
        } else if (arg == "--keep") {
            keep = true;
        } else if (arg == "--jobs" && i + 1 < argc) {
            jobs = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc) {
            // At least one run, also when the text is not a number and atoi gives 0, so that the
            // best times below are always set.
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (!arg.empty() && arg[0] != '-') {
            vertices = std::atol(arg.c_str());
        } else {
            std::fprintf(stderr,
                         "usage: gis_bench [VERTICES] [--points] [--jobs N] [--runs R] "
                         "[--keep]\n");
            return 2;
        }
    }
    GDALAllRegister();
    char dirTemplate[] = "/tmp/kestrome_gis_bench_XXXXXX";
    // mkdtemp fills in the X characters of the array in place, which is why the template is not a
    // const string.
    const std::string dir = std::string(mkdtemp(dirTemplate)) + "/";
    const std::string in = dir + "grs67.gpkg", ours = dir + "kestrome.gpkg",
                      theirs = dir + "ogr2ogr.gpkg";
    std::printf("%ld vertices as %s in %s\n", vertices, points ? "points" : "50-vertex parcels",
                in.c_str());
    if (!WriteLayer(in, vertices, points)) {
        std::fprintf(stderr, "cannot write %s\n", in.c_str());
        return 1;
    }
    // --overwrite is needed from the second run on, when the output of the previous run is already
    // there.
    std::vector<std::string> kestrome = {KESTROME_CONVERT, "grs67", "twd97", in, "-o", ours,
                                         "--overwrite"};
    if (!jobs.empty()) kestrome.insert(kestrome.end(), {"-j", jobs});
    // -s_srs replaces the definition stored in the layer, so the datum shift is the one spelled
    // out here and not one that PROJ would pick for the layer's own system.
    const std::vector<std::string> ogr2ogr = {
        "ogr2ogr",
        "-f",
        "GPKG",
        "-overwrite",
        theirs,
        in,
        "-s_srs",
        "+proj=tmerc +lat_0=0 +lon_0=121 +k=0.9999 +x_0=250000 +y_0=0 +ellps=aust_SA "
        "+towgs84=-752,-358,-179 +units=m",
        "-t_srs",
        "EPSG:3826"};
    TimedRun bestOurs, bestTheirs;
    // The programs take turns, so that a slow spell of the machine does not fall on one of them
    // alone.
    for (int r = 0; r < runs; ++r) {
        const TimedRun a = RunTimed(kestrome);
        const TimedRun b = RunTimed(ogr2ogr);
        Print("kestrome-convert", a);
        Print("ogr2ogr", b);
        // The first run is taken unconditionally, because the record holds no measurement yet;
        // later ones replace it only with a shorter wall time.
        if (r == 0 || a.Seconds < bestOurs.Seconds) bestOurs = a;
        if (r == 0 || b.Seconds < bestTheirs.Seconds) bestTheirs = b;
    }
    std::printf(
        "best of %d: kestrome-convert %.2f s, ogr2ogr %.2f s, ratio %.2f "
        "(below 1: kestrome-convert is faster)\n",
        runs, bestOurs.Seconds, bestTheirs.Seconds, bestOurs.Seconds / bestTheirs.Seconds);
    // Reads the files left by the last round, so it has to come before the directory is removed.
    std::printf("largest distance between the two results: %.3f m\n",
                LargestDifference(ours, theirs));
    if (!keep) std::system(("rm -rf '" + dir + "'").c_str());
    // The status is that of the two fastest runs; the measured distance is printed but does not
    // affect the exit code.
    return bestOurs.Status == 0 && bestTheirs.Status == 0 ? 0 : 1;
}
