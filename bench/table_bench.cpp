// Table mode against plain mode on the same points: ROWS rows of "ID,E,N,H,note" converted
// with --columns E,N,H, and the same points as plain "E N H" lines, TWD97 TM2 to GRS67 TM2.
// The two runs alternate ROUNDS times; prints the median wall and CPU times, their ratio and
// the peak memory of each.
//
//   table_bench [ROWS] [--jobs N] [--rounds R]      (defaults 1000000, all cores, 5)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "timed_run.h"

namespace {

// kestrome-convert with `args`, standard output to `outPath`; a failed run ends the bench.
TimedRun RunConvert(std::vector<std::string> args, const std::string& outPath) {
    args.insert(args.begin(), KESTROME_CONVERT);
    const TimedRun t = RunTimed(args, outPath);
    if (t.Status != 0) {
        std::fprintf(stderr, "table_bench: kestrome-convert failed\n");
        std::exit(2);
    }
    return t;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    long rows = 1000000;
    std::string jobs;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--jobs" && i + 1 < argc) {
            jobs = argv[++i];
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            rows = std::atol(argv[i]);
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp ? tmp : "/tmp") + "/kestrome_table_bench_";
    const std::string tablePath = dir + "table.csv", plainPath = dir + "plain.txt";
    std::FILE* table = std::fopen(tablePath.c_str(), "w");
    std::FILE* plain = std::fopen(plainPath.c_str(), "w");
    if (!table || !plain) {
        std::perror("table_bench");
        return 2;
    }
    std::fputs("ID,E,N,H,note\n", table);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    for (long i = 0; i < rows; ++i) {
        const double e = 150000 + (next() % 200000000) / 1000.0;
        const double n = 2420000 + (next() % 380000000) / 1000.0;
        const double h = (next() % 40000) / 10.0;
        std::fprintf(table, "P%06ld,%.3f,%.3f,%.1f,note %ld\n", i, e, n, h, i % 97);
        std::fprintf(plain, "%.3f %.3f %.1f\n", e, n, h);
    }
    std::fclose(table);
    std::fclose(plain);

    std::vector<std::string> common = {"twd97", "grs67"};
    if (!jobs.empty()) common.insert(common.end(), {"-j", jobs});
    std::vector<std::string> tableArgs = common, plainArgs = common;
    tableArgs.insert(tableArgs.end(), {"--columns", "E,N,H", tablePath});
    plainArgs.push_back(plainPath);
    std::vector<double> tableWall, plainWall, tableCpu, plainCpu;
    long tableRss = 0, plainRss = 0;
    for (int r = 0; r < rounds; ++r) {
        const TimedRun p = RunConvert(plainArgs, "/dev/null");
        const TimedRun t = RunConvert(tableArgs, "/dev/null");
        plainWall.push_back(p.Seconds);
        plainCpu.push_back(p.CpuSeconds);
        tableWall.push_back(t.Seconds);
        tableCpu.push_back(t.CpuSeconds);
        plainRss = std::max(plainRss, p.MaxRssKiB);
        tableRss = std::max(tableRss, t.MaxRssKiB);
    }
    std::printf("%ld rows, %d rounds, jobs %s (medians)\n", rows, rounds,
                jobs.empty() ? "all" : jobs.c_str());
    std::printf("plain  wall %.3f s  cpu %.3f s  peak %ld KiB\n", Median(plainWall),
                Median(plainCpu), plainRss);
    std::printf("table  wall %.3f s  cpu %.3f s  peak %ld KiB\n", Median(tableWall),
                Median(tableCpu), tableRss);
    std::printf("table/plain  wall %.2fx  cpu %.2fx  (goal: within 1.3x)\n",
                Median(tableWall) / Median(plainWall), Median(tableCpu) / Median(plainCpu));
    std::remove(tablePath.c_str());
    std::remove(plainPath.c_str());
    return 0;
}
