// kestrome-convert: converts point files between WGS84, GRS67 and TWD97 with the engine and
// the result lines of the window's batch pages.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "cli/stream_convert.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/errors.h"

namespace {

using namespace kestrome;

int UsageFailure(const std::string& message) {
    std::fprintf(stderr, "kestrome-convert: %s\n%s", message.c_str(), cli::UsageText());
    return 2;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "kestrome-convert: %s\n", message.c_str());
    return 2;
}

// Opens an input for reading; -1 when it cannot be read as a file.
int OpenInput(const std::string& name, struct stat* info) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, info) != 0 || S_ISDIR(info->st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int Run(const cli::Options& options) {
    ConversionParameters.CentralMeridian = options.CentralMeridian;
    ConversionParameters.DX = options.DX;
    ConversionParameters.DY = options.DY;
    ConversionParameters.DZ = options.DZ;

    std::vector<std::string> inputs = options.Files;
    if (inputs.empty()) inputs.push_back("-");

    // Every input must open before anything is converted, so that a wrong name costs no
    // partial output.
    std::vector<std::pair<dev_t, ino_t>> inputIds;
    for (const std::string& name : inputs) {
        if (name == "-") continue;
        struct stat info;
        const int fd = OpenInput(name, &info);
        if (fd < 0) return UsageFailure(FileError(name).what());
        inputIds.emplace_back(info.st_dev, info.st_ino);
        ::close(fd);
    }

    std::FILE* out = stdout;
    std::string outName = "standard output";
    if (!options.Output.empty()) {
        struct stat info;
        if (::stat(options.Output.c_str(), &info) == 0) {
            for (const auto& id : inputIds) {
                if (id.first == info.st_dev && id.second == info.st_ino)
                    return UsageFailure("output file " + options.Output + " is also an input file");
            }
        }
        out = std::fopen(options.Output.c_str(), "wb");
        if (!out) return UsageFailure("Cannot create file " + options.Output);
        outName = "file " + options.Output;
    }

    unsigned jobs = options.Jobs;
    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());

    const BatchSettings settings{FindChain(options.From, options.To), options.Input,
                                 options.GridOutput, options.Precision};
    const cli::LineConverter converter(settings, options.Stages);
    std::string fatal;
    bool lineErrors = false;
    {
        cli::StreamConverter stream(converter, jobs, out, outName);
        for (const std::string& name : inputs) {
            int fd = 0;
            if (name != "-") {
                struct stat info;
                fd = OpenInput(name, &info);
                if (fd < 0) {
                    fatal = FileError(name).what();
                    break;
                }
            }
            const bool ok = stream.ConvertFile(fd, name);
            if (fd != 0) ::close(fd);
            if (!ok) break;
        }
        stream.Finish();
        fatal = fatal.empty() ? stream.FatalError() : fatal;
        lineErrors = stream.HadLineErrors();
    }
    const bool closed = out == stdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
    if (fatal.empty() && !closed) fatal = "Cannot write " + outName;
    if (!fatal.empty()) return Failure(fatal);
    return lineErrors ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    cli::Options options;
    try {
        options = cli::ParseOptions(args);
    } catch (const cli::UsageError& e) {
        return UsageFailure(e.what());
    }
    if (options.Help) {
        std::fputs(cli::UsageText(), stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("kestrome-convert %s\n", KESTROME_VERSION);
        return 0;
    }
    return Run(options);
}
