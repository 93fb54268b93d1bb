// kestrome-convert against PROJ's cs2cs on the same job: a generated file of GRS67 TM2 points
// across Taiwan converted to TWD97 TM2. Prints both wall times, their ratio, the peak memory of
// each run and how far the two results lie apart.
//
//   convert_bench [POINTS] [--jobs N] [--keep]
//
// POINTS defaults to 1000000; --jobs is passed to kestrome-convert (default: all cores);
// --keep leaves the generated and converted files in the temporary directory.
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

// Deterministic points: eastings 150000-350000 m, northings 2420000-2800000 m, 3 decimals.
void Generate(const std::string& path, long points) {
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
        const long e = 150000000 + static_cast<long>(next() % 200000001);
        const long n = 2420000000 + static_cast<long>(next() % 380000001);
        std::fprintf(f, "%ld.%03ld %ld.%03ld\n", e / 1000, e % 1000, n / 1000, n % 1000);
    }
    std::fclose(f);
}

// The largest easting and northing differences between two outputs, line by line.
void Compare(const std::string& ours, const std::string& theirs, long points) {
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
    std::printf("results compared:   %ld of %ld lines (%ld without two numbers)\n", lines, points,
                unpaired);
    std::printf(
        "largest difference: easting %.3f m, northing %.3f m (GRS67 here is not PROJ's "
        "aust_SA to the last digit)\n",
        maxE, maxN);
}

}  // namespace

int main(int argc, char** argv) {
    long points = 1000000;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--jobs" && i + 1 < argc) {
            jobs = static_cast<unsigned>(std::atoi(argv[++i]));
        } else if (arg.rfind("--jobs=", 0) == 0) {
            jobs = static_cast<unsigned>(std::atoi(arg.c_str() + 7));
        } else if (arg == "--keep") {
            keep = true;
        } else if (!arg.empty() && arg[0] != '-') {
            points = std::atol(arg.c_str());
        } else {
            std::fprintf(stderr, "usage: %s [POINTS] [--jobs N] [--keep]\n", argv[0]);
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
    const std::string input = dir + "/grs67_tm2.txt";
    const std::string ours = dir + "/kestrome.txt";
    const std::string theirs = dir + "/cs2cs.txt";

    std::printf("generating %ld GRS67 TM2 points in %s\n", points, input.c_str());
    Generate(input, points);

    const RunResult k =
        Run({KESTROME_CONVERT, "grs67", "twd97", "-j", std::to_string(jobs), input}, ours);
    const RunResult c =
        Run({"cs2cs", "+proj=tmerc", "+lon_0=121", "+k=0.9999", "+x_0=250000", "+ellps=aust_SA",
             "+towgs84=-752,-358,-179", "+to", "+proj=tmerc", "+lon_0=121", "+k=0.9999",
             "+x_0=250000", "+ellps=GRS80", "+towgs84=0,0,0", "-f", "%.3f", input},
            theirs);

    std::printf(
        "kestrome-convert: %8.3f s wall, %8.3f s CPU (%u jobs, exit %d, peak memory %ld KiB)\n",
        k.Seconds, k.CpuSeconds, jobs, k.Status, k.MaxRssKiB);
    std::printf(
        "cs2cs:            %8.3f s wall, %8.3f s CPU (1 thread, exit %d, peak memory %ld KiB)\n",
        c.Seconds, c.CpuSeconds, c.Status, c.MaxRssKiB);
    if (c.Seconds > 0)
        std::printf("ratio:            %8.2f  (kestrome-convert wall time / cs2cs wall time)\n",
                    k.Seconds / c.Seconds);
    std::printf("throughput:       %8.0f points/s kestrome-convert, %.0f points/s cs2cs\n",
                points / k.Seconds, points / c.Seconds);
    Compare(ours, theirs, points);

    if (keep) {
        std::printf("files kept in %s\n", dir.c_str());
    } else {
        std::remove(input.c_str());
        std::remove(ours.c_str());
        std::remove(theirs.c_str());
        rmdir(dir.c_str());
    }
    return k.Status == 0 && c.Status == 0 ? 0 : 1;
}
