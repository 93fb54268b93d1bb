#pragma once
// One timed run of a program, for the benches that compare whole processes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

struct TimedRun {
    double Seconds = 0;     // wall time
    double CpuSeconds = 0;  // user and system time of the process and its threads
    long MaxRssKiB = 0;
    int Status = -1;  // exit status, 128 + the signal that ended it, or -1: it did not start
};

namespace timed_run_detail {

inline pid_t Spawn(const std::vector<std::string>& args, const std::string& outPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline void Reap(pid_t pid, TimedRun& r) {
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.CpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                   usage.ru_stime.tv_usec / 1e6;
    r.MaxRssKiB = usage.ru_maxrss;
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace timed_run_detail

// Runs args[0] (looked up on PATH unless it names a path) with standard output sent to
// `outPath`, or left as it is when `outPath` is empty.
inline TimedRun RunTimed(const std::vector<std::string>& args, const std::string& outPath = "") {
    TimedRun r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = timed_run_detail::Spawn(args, outPath);
    if (pid < 0) return r;
    timed_run_detail::Reap(pid, r);
    r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

// Starts both programs at once and waits for both: Seconds is the wall time until the later
// one ends, CpuSeconds their sum, MaxRssKiB the larger, Status the first non-zero one. The fair
// yardstick for a program on two threads, on machines whose two cores slow each other down.
inline TimedRun RunTimedTogether(const std::vector<std::string>& first, const std::string& firstOut,
                                 const std::vector<std::string>& second,
                                 const std::string& secondOut) {
    TimedRun both;
    const auto start = std::chrono::steady_clock::now();
    const pid_t a = timed_run_detail::Spawn(first, firstOut);
    const pid_t b = timed_run_detail::Spawn(second, secondOut);
    TimedRun ra, rb;
    if (a >= 0) timed_run_detail::Reap(a, ra);
    if (b >= 0) timed_run_detail::Reap(b, rb);
    both.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (a < 0 || b < 0) return both;
    both.CpuSeconds = ra.CpuSeconds + rb.CpuSeconds;
    both.MaxRssKiB = ra.MaxRssKiB > rb.MaxRssKiB ? ra.MaxRssKiB : rb.MaxRssKiB;
    both.Status = ra.Status != 0 ? ra.Status : rb.Status;
    return both;
}
