// kestrome-convert against PROJ's cs2cs on the same jobs: generated files of points across
// Taiwan converted in each of the six directions (TM2 in and out where the datum has a grid,
// longitude/latitude for WGS84). Prints both wall times, their ratio, the peak memory of each
// run and how far the two results lie apart.
//
//   convert_bench [POINTS] [--jobs N] [--only FROM-TO] [--keep]
//
// POINTS defaults to 1000000; --jobs is passed to kestrome-convert (default: all cores);
// --only runs one direction (e.g. grs67-twd97); --keep leaves the files in the temporary
// directory.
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
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct RunResult {
    double Seconds = 0;
    long MaxRssKiB = 0;
    double CpuSeconds = 0;  // user and system time of the process and its threads
    int Status = -1;
};

// Runs a program found on PATH with standard output sent to `outPath`.
RunResult Run(const std::vector<std::string>& args, const std::string& outPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        posix_spawn_file_actions_destroy(&actions);
        return r;
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.MaxRssKiB = usage.ru_maxrss;
    r.CpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                   usage.ru_stime.tv_usec / 1e6;
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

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

// One direction: the datums for kestrome-convert and the two coordinate systems for cs2cs.
struct Direction {
    const char* from;
    const char* to;
    const char* projFrom;
    const char* projTo;
};

const char* const kGrs67Grid =
    "+proj=tmerc +lon_0=121 +k=0.9999 +x_0=250000 +ellps=aust_SA +towgs84=-752,-358,-179";
const char* const kTwd97Grid =
    "+proj=tmerc +lon_0=121 +k=0.9999 +x_0=250000 +ellps=GRS80 +towgs84=0,0,0";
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

}  // namespace

int main(int argc, char** argv) {
    long points = 1000000;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    bool keep = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--jobs" && i + 1 < argc) {
            jobs = static_cast<unsigned>(std::atoi(argv[++i]));
        } else if (arg.rfind("--jobs=", 0) == 0) {
            jobs = static_cast<unsigned>(std::atoi(arg.c_str() + 7));
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--keep") {
            keep = true;
        } else if (!arg.empty() && arg[0] != '-') {
            points = std::atol(arg.c_str());
        } else {
            std::fprintf(stderr, "usage: %s [POINTS] [--jobs N] [--only FROM-TO] [--keep]\n",
                         argv[0]);
            return 2;
        }
    }
    if (points <= 0 || jobs == 0) {
        std::fprintf(stderr, "POINTS and --jobs must be positive\n");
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
    const std::string theirs = dir + "/cs2cs.txt";

    std::printf("generating %ld TM2 and %ld longitude/latitude points in %s\n", points, points,
                dir.c_str());
    Generate(gridInput, points, false);
    Generate(geographicInput, points, true);
    std::printf("%-14s %10s %10s %7s   (kestrome-convert with %u jobs)\n", "direction", "kestrome",
                "cs2cs", "ratio", jobs);

    bool allRan = true;
    for (const Direction& d : kDirections) {
        const std::string name = std::string(d.from) + "-" + d.to;
        if (!only.empty() && only != name) continue;
        const bool fromWgs84 = std::string(d.from) == "wgs84";
        const bool toWgs84 = std::string(d.to) == "wgs84";
        const std::string& input = fromWgs84 ? geographicInput : gridInput;

        const RunResult k =
            Run({KESTROME_CONVERT, d.from, d.to, "-j", std::to_string(jobs), input}, ours);
        std::vector<std::string> cs2cs = Words(d.projFrom);
        cs2cs.insert(cs2cs.begin(), "cs2cs");
        cs2cs.push_back("+to");
        for (const std::string& w : Words(d.projTo)) cs2cs.push_back(w);
        cs2cs.insert(cs2cs.end(), {"-f", toWgs84 ? "%.9f" : "%.3f", input});
        const RunResult c = Run(cs2cs, theirs);

        std::printf(
            "%-14s %8.3f s %8.3f s %7.2f   kestrome %.3f s CPU, %ld KiB; cs2cs %ld KiB; exit "
            "%d/%d\n",
            name.c_str(), k.Seconds, c.Seconds, c.Seconds > 0 ? k.Seconds / c.Seconds : 0,
            k.CpuSeconds, k.MaxRssKiB, c.MaxRssKiB, k.Status, c.Status);
        Compare(ours, theirs, points, toWgs84);
        allRan = allRan && k.Status == 0 && c.Status == 0;
    }

    if (keep) {
        std::printf("files kept in %s\n", dir.c_str());
    } else {
        for (const std::string& f : {gridInput, geographicInput, ours, theirs})
            std::remove(f.c_str());
        rmdir(dir.c_str());
    }
    return allRan ? 0 : 1;
}
