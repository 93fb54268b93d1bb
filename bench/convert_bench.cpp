// kestrome-convert against PROJ on the same jobs: generated files of points across Taiwan
// converted in each of the six directions (TM2 in and out where the datum has a grid,
// longitude/latitude for WGS84). The programs compared, whole process each (read, parse,
// convert, format, write):
//   - kestrome-convert -j1 and -j2;
//   - two kestrome-convert -j1 processes at once, each on one half of the file: the yardstick
//     for -j2, since the two cores of a shared machine can slow each other down;
//   - PROJ's cs2cs;
//   - proj_convert (bench/peer): PROJ's C API, from_chars, proj_trans_generic, to_chars.
// They run alternately, REPEATS times each; the table shows the median wall times, the ratios
// of kestrome -j1 to each PROJ program, of -j2 to the pair of halves, and below each direction
// the peak memory and how far kestrome's results lie from PROJ's.
//
//   convert_bench [POINTS] [--repeats N] [--only FROM-TO] [--keep]
//
// POINTS defaults to 1000000, REPEATS to 3; --only runs one direction (e.g. grs67-twd97);
// --keep leaves the files in the temporary directory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "timed_run.h"

#ifndef PROJ_CONVERT
#define PROJ_CONVERT "proj_convert"  // built without PROJ: looked up on PATH
#endif

namespace {

// Deterministic points: eastings 150000-350000 m and northings 2420000-2800000 m with 3
// decimals, or longitudes 120-122 and latitudes 21.9-25.3 degrees with 9 decimals.
void Generate(const std::string& path, long points, bool lonLat) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        std::exit(2);
    }
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {  // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    for (long i = 0; i < points; ++i) {
        if (lonLat) {
            const long lon = 120000000000 + static_cast<long>(next() % 2000000001);
            const long lat = 21900000000 + static_cast<long>(next() % 3400000001);
            std::fprintf(f, "%ld.%09ld %ld.%09ld\n", lon / 1000000000, lon % 1000000000,
                         lat / 1000000000, lat % 1000000000);
            continue;
        }
        const long e = 150000000 + static_cast<long>(next() % 200000001);
        const long n = 2420000000 + static_cast<long>(next() % 380000001);
        std::fprintf(f, "%ld.%03ld %ld.%03ld\n", e / 1000, e % 1000, n / 1000, n % 1000);
    }
    std::fclose(f);
}

// Writes the first half of the lines of `path` to `firstHalf` and the rest to `secondHalf`.
void Halve(const std::string& path, long points, const std::string& firstHalf,
           const std::string& secondHalf) {
    std::ifstream in(path);
    std::ofstream first(firstHalf), second(secondHalf);
    std::string line;
    for (long i = 0; std::getline(in, line); ++i) (i < points / 2 ? first : second) << line << '\n';
}

// The largest differences of the first and second numbers between two outputs, line by line.
void Compare(const std::string& ours, const std::string& theirs, long points, bool lonLat) {
    std::ifstream a(ours), b(theirs);
    std::string la, lb;
    double maxE = 0, maxN = 0;
    long lines = 0, unpaired = 0;
    while (std::getline(a, la) && std::getline(b, lb)) {
        ++lines;
        double ea, na, eb, nb;
        if (std::sscanf(la.c_str(), "%lf %lf", &ea, &na) != 2 ||
            std::sscanf(lb.c_str(), "%lf %lf", &eb, &nb) != 2) {
            ++unpaired;
            continue;
        }
        maxE = std::max(maxE, std::fabs(ea - eb));
        maxN = std::max(maxN, std::fabs(na - nb));
    }
    std::printf("  compared %ld of %ld lines (%ld without two numbers); largest difference ", lines,
                points, unpaired);
    if (lonLat)
        std::printf("%.2e / %.2e degree\n", maxE, maxN);
    else
        std::printf("%.3f / %.3f m\n", maxE, maxN);
}

// One direction: the datums for kestrome-convert and proj_convert, the two coordinate systems
// for cs2cs. TWD97 carries a small non-zero shift, so PROJ runs the Cartesian steps as
// kestrome does.
struct Direction {
    const char* from;
    const char* to;
    const char* projFrom;
    const char* projTo;
};

const char* const kGrs67Grid =
    "+proj=tmerc +lon_0=121 +k=0.9999 +x_0=250000 +ellps=aust_SA +towgs84=-752,-358,-179";
const char* const kTwd97Grid =
    "+proj=tmerc +lon_0=121 +k=0.9999 +x_0=250000 +ellps=GRS80 +towgs84=0.0067,0.0061,-0.0185";
const char* const kWgs84Geographic = "+proj=longlat +ellps=WGS84 +towgs84=0,0,0";

const Direction kDirections[] = {
    {"wgs84", "grs67", kWgs84Geographic, kGrs67Grid},
    {"wgs84", "twd97", kWgs84Geographic, kTwd97Grid},
    {"grs67", "wgs84", kGrs67Grid, kWgs84Geographic},
    {"grs67", "twd97", kGrs67Grid, kTwd97Grid},
    {"twd97", "grs67", kTwd97Grid, kGrs67Grid},
    {"twd97", "wgs84", kTwd97Grid, kWgs84Geographic},
};

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    long points = 1000000;
    int repeats = 3;
    bool keep = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeats" && i + 1 < argc) {
            repeats = std::atoi(argv[++i]);
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--keep") {
            keep = true;
        } else if (!arg.empty() && arg[0] != '-') {
            points = std::atol(arg.c_str());
        } else {
            std::fprintf(stderr, "usage: %s [POINTS] [--repeats N] [--only FROM-TO] [--keep]\n",
                         argv[0]);
            return 2;
        }
    }
    if (points <= 0 || repeats <= 0) {
        std::fprintf(stderr, "POINTS and --repeats must be positive\n");
        return 2;
    }

    char pattern[] = "/tmp/kestrome_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string dir = pattern;
    const std::string gridInput = dir + "/tm2.txt";
    const std::string geographicInput = dir + "/lonlat.txt";
    const std::string ours = dir + "/kestrome.txt";
    const std::string theirs = dir + "/proj.txt";

    std::printf("generating %ld TM2 and %ld longitude/latitude points in %s\n", points, points,
                dir.c_str());
    Generate(gridInput, points, false);
    Generate(geographicInput, points, true);
    const std::string halves[2][2] = {{dir + "/tm2.1.txt", dir + "/tm2.2.txt"},
                                      {dir + "/lonlat.1.txt", dir + "/lonlat.2.txt"}};
    Halve(gridInput, points, halves[0][0], halves[0][1]);
    Halve(geographicInput, points, halves[1][0], halves[1][1]);
    std::printf("medians of %d alternated runs, wall seconds per run of %ld points\n", repeats,
                points);
    std::printf("%-12s %8s %8s %8s %8s %8s   %9s %10s %8s\n", "direction", "k -j1", "k -j2",
                "2x half", "cs2cs", "PROJ", "j1/cs2cs", "j1/PROJ", "j2/2x");

    bool allRan = true;
    for (const Direction& d : kDirections) {
        const std::string name = std::string(d.from) + "-" + d.to;
        if (!only.empty() && only != name) continue;
        const bool fromWgs84 = std::string(d.from) == "wgs84";
        const bool toWgs84 = std::string(d.to) == "wgs84";
        const std::string& input = fromWgs84 ? geographicInput : gridInput;
        const std::string(&half)[2] = halves[fromWgs84 ? 1 : 0];

        std::vector<std::string> cs2cs = Words(d.projFrom);
        cs2cs.insert(cs2cs.begin(), "cs2cs");
        cs2cs.push_back("+to");
        for (const std::string& w : Words(d.projTo)) cs2cs.push_back(w);
        cs2cs.insert(cs2cs.end(), {"-f", toWgs84 ? "%.9f" : "%.3f", input});
        const std::vector<std::vector<std::string>> programs = {
            {KESTROME_CONVERT, d.from, d.to, "-j", "1", input},
            {KESTROME_CONVERT, d.from, d.to, "-j", "2", input},
            cs2cs,
            {PROJ_CONVERT, d.from, d.to, input},
        };
        const std::string outputs[] = {ours, ours, dir + "/cs2cs.txt", theirs};
        std::vector<double> seconds[4], pairSeconds;
        TimedRun last[4], pair;
        for (int r = 0; r < repeats; ++r) {
            for (int p = 0; p < 4; ++p) {
                last[p] = RunTimed(programs[p], outputs[p]);
                seconds[p].push_back(last[p].Seconds);
                allRan = allRan && last[p].Status == 0;
            }
            pair = RunTimedTogether({KESTROME_CONVERT, d.from, d.to, "-j", "1", half[0]},
                                    dir + "/half.1.out",
                                    {KESTROME_CONVERT, d.from, d.to, "-j", "1", half[1]},
                                    dir + "/half.2.out");
            pairSeconds.push_back(pair.Seconds);
            allRan = allRan && pair.Status == 0;
        }
        const double j1 = Median(seconds[0]), j2 = Median(seconds[1]), c = Median(seconds[2]),
                     peer = Median(seconds[3]), halves2 = Median(pairSeconds);
        std::printf("%-12s %8.3f %8.3f %8.3f %8.3f %8.3f   %9.2f %10.2f %8.2f\n", name.c_str(), j1,
                    j2, halves2, c, peer, c > 0 ? j1 / c : 0, peer > 0 ? j1 / peer : 0,
                    halves2 > 0 ? j2 / halves2 : 0);
        std::printf("  peak KiB: -j1 %ld, -j2 %ld, cs2cs %ld, PROJ %ld; exit %d/%d/%d/%d/%d\n",
                    last[0].MaxRssKiB, last[1].MaxRssKiB, last[2].MaxRssKiB, last[3].MaxRssKiB,
                    last[0].Status, last[1].Status, last[2].Status, last[3].Status, pair.Status);
        Compare(ours, theirs, points, toWgs84);
    }

    if (keep) {
        std::printf("files kept in %s\n", dir.c_str());
    } else {
        for (const std::string& f :
             {gridInput, geographicInput, ours, theirs, dir + "/cs2cs.txt", halves[0][0],
              halves[0][1], halves[1][0], halves[1][1], dir + "/half.1.out", dir + "/half.2.out"})
            std::remove(f.c_str());
        rmdir(dir.c_str());
    }
    return allRan ? 0 : 1;
}
