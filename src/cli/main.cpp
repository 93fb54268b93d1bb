// kestrome-convert: converts point files between WGS84, GRS67 and TWD97 with the engine and
// the result lines of the window's batch pages.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/describe.h"
#include "cli/layer_list.h"
#include "cli/transform_setup.h"
#include "jobs/convert_job.h"
#include "jobs/fit_job.h"
#include "jobs/layers_job.h"
#include "jobs/options.h"
#include "platform/files.h"
#include "platform/running_marker.h"
#include "text/atomic_output.h"

namespace {

using namespace kestrome;

// The messages as the lines of standard error, and progress as "progress DONE TOTAL bytes".
void PrintTo(jobs::JobContext& context, bool progress) {
    // Captures nothing, so the callback stays valid however long the context keeps it.
    context.Sink = [](const jobs::JobMessage& message) {
        std::fputs(jobs::CommandLineText(message).c_str(), stderr);
    };
    if (progress)
        context.Progress = [](uint64_t done, uint64_t total) {
            std::fprintf(stderr, "progress %llu %llu bytes\n",
                         static_cast<unsigned long long>(done),
                         static_cast<unsigned long long>(total));
        };
    // Signal handling is changed only when the job calls this; until then an interrupt or a file
    // size limit acts as usual.
    context.ReplacingOutput = [] {
    // Writing past a file size limit fails the write instead of ending the process.
#ifdef SIGXFSZ
        std::signal(SIGXFSZ, SIG_IGN);
#endif
        RemoveTemporaryOutputOnInterrupt();
    };
    context.CountRows = false;
}

// kestrome-convert fit ARGS: the report on standard output.
int RunFit(const std::vector<std::string>& args) {
    const std::string program = "kestrome-convert fit";
    // Looked for before parsing, so help is shown wherever it stands, even beside options that
    // would be refused.
    for (const std::string& a : args) {
        if (a == "-h" || a == "--help") {
            std::fputs(jobs::FitUsageText(), stdout);
            return 0;
        }
    }
    jobs::FitOptions options;
    try {
        options = jobs::ParseFitOptions(args);
    } catch (const jobs::FitUsageError& e) {
        std::fputs(jobs::UsageErrorText(e.what(), program).c_str(), stderr);
        return 2;
    }
    jobs::JobContext context;
    // Refers to program by reference, which is fine because both are locals of this function and
    // the job runs within it.
    context.Sink = [&](const jobs::JobMessage& message) {
        std::fputs(jobs::CommandLineText(message, program).c_str(), stderr);
    };
    std::string report;
    const int status = jobs::RunFitJob(options, context, report);
    // A failed fit prints no report, so standard output never carries one that goes with a nonzero
    // status from the job.
    if (status != 0) return status;
    std::fwrite(report.data(), 1, report.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}

}  // namespace

// The first argument alone selects a subcommand, which gets the arguments after it and does its
// own parsing. Anything else is a conversion: "fit" in a later position is left to ParseOptions
// like any other word.
int main(int argc, char** argv) {
    MarkProgramRunning();
    PrepareStandardStreams();
    const std::vector<std::string> args = CommandLineArguments(argc, argv);
    if (!args.empty() && args[0] == "fit") return RunFit({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "describe")
        return cli::RunDescribe({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "layers")
        return cli::RunLayerList({args.begin() + 1, args.end()});
    jobs::JobContext context;
    jobs::Options options;
    try {
        options = jobs::ParseOptions(args);
    } catch (const jobs::UsageError& e) {
        std::fputs(jobs::UsageErrorText(e.what()).c_str(), stderr);
        return 2;
    }
    // Help is answered before the version when both are asked for, and either one ends the program
    // before the job is run.
    if (options.Help) {
        std::fputs(jobs::UsageText(), stdout);
        std::fputs(cli::TransformHelpText().c_str(), stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("kestrome-convert %s\n", KESTROME_VERSION);
        return 0;
    }
    // The callbacks are attached only now because the parsed options decide whether progress is
    // reported.
    PrintTo(context, options.Progress);
    return jobs::RunJob(options, context);
}
