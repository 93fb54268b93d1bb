// kestrome-convert: converts point files between WGS84, GRS67 and TWD97 with the engine and
// the result lines of the window's batch pages.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/fit_command.h"
#include "cli/options.h"
#include "cli/stream_convert.h"
#include "cli/table_convert.h"
#include "cli/transform_setup.h"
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

// One input, opened once: its descriptor is read later (a FIFO cannot be opened twice for the
// same data) and its identity tells whether the output would overwrite it.
struct Input {
    std::string Name;  // "-" for standard input
    int Fd = -1;
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Identified = false;
};

// The input that the output (a regular file with this identity) would overwrite, if any.
const Input* InputOverwrittenBy(const std::vector<Input>& inputs, const struct stat& output) {
    if (!S_ISREG(output.st_mode)) return nullptr;  // a terminal, pipe or /dev/null loses nothing
    for (const Input& in : inputs)
        if (in.Identified && in.Device == output.st_dev && in.Inode == output.st_ino) return &in;
    return nullptr;
}

std::string InputDescription(const Input& in) {
    return in.Name == "-" ? std::string("standard input") : "input file " + in.Name;
}

// Many inputs stay open at once: allow as many descriptors as the system lets this process.
void RaiseDescriptorLimit() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int Run(cli::Options options) {
    cli::PreparedConversion prepared;
    try {
        prepared = cli::PrepareConversion(options);
    } catch (const cli::UsageError& e) {
        return UsageFailure(e.what());
    }

    std::vector<std::string> names = options.Files;
    if (names.empty()) names.push_back("-");

    // Every input opens before anything is written, so that a wrong name costs no partial
    // output and no output can be an input.
    RaiseDescriptorLimit();
    std::vector<Input> inputs;
    for (const std::string& name : names) {
        Input in;
        in.Name = name;
        struct stat info;
        if (name == "-") {
            in.Fd = 0;
            in.Identified = ::fstat(0, &info) == 0;
        } else {
            in.Fd = OpenInput(name, &info);
            if (in.Fd < 0) return UsageFailure(FileError(name).what());
            in.Identified = true;
        }
        if (in.Identified) {
            in.Device = info.st_dev;
            in.Inode = info.st_ino;
        }
        inputs.push_back(std::move(in));
    }

    std::FILE* out = stdout;
    std::string outName = "standard output";
    if (!options.Output.empty()) {
        const std::string& path = options.Output;
        auto refuse = [&](const Input& in) {
            return UsageFailure("output file " + path + " is also " + InputDescription(in));
        };
        // Checked before the file is opened, and again on the opened file (it may have been
        // replaced in between); it is emptied only after both checks.
        struct stat info;
        if (::stat(path.c_str(), &info) == 0)
            if (const Input* in = InputOverwrittenBy(inputs, info)) return refuse(*in);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return UsageFailure("Cannot create file " + path);
        if (::fstat(fd, &info) == 0) {
            if (const Input* in = InputOverwrittenBy(inputs, info)) {
                ::close(fd);
                return refuse(*in);
            }
            if (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
                ::close(fd);
                return UsageFailure("Cannot create file " + path);
            }
        }
        out = ::fdopen(fd, "wb");
        if (!out) {
            ::close(fd);
            return UsageFailure("Cannot create file " + path);
        }
        outName = "file " + path;
    } else {
        // Appending to an input would feed the output back into it until the disk is full.
        struct stat info;
        if (::fstat(1, &info) == 0)
            if (const Input* in = InputOverwrittenBy(inputs, info))
                return UsageFailure("standard output is also " + InputDescription(*in));
    }

    unsigned jobs = options.Jobs;
    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());

    const BatchSettings settings{prepared.Chain, options.Input, options.GridOutput,
                                 options.Precision, prepared.Value};
    PointFormat format;
    format.Batch = settings;
    format.LatitudeFirst = options.Table.LatitudeFirst;
    format.Angles = options.Table.Angles;
    format.AutoZone = options.Table.AutoZone;
    const auto lines = std::make_shared<const cli::LineConverter>(format, options.Stages,
                                                                  prepared.Replacement.get());
    const cli::TableFileReader tables(options, format);
    const bool tableMode = !options.Table.Columns.empty();
    std::string fatal;
    bool lineErrors = false;
    {
        cli::StreamConverter stream(jobs, out, outName);
        for (Input& in : inputs) {
            const bool ok = tableMode
                                 ? tables.ConvertFile(stream, in.Fd, in.Name, &in != &inputs.back())
                                 : stream.ConvertFile(in.Fd, in.Name, lines);
            if (in.Fd != 0) ::close(in.Fd);
            in.Fd = -1;
            if (!ok) break;
        }
        stream.Finish();
        fatal = stream.FatalError();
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
    if (!args.empty() && args[0] == "fit") return cli::RunFit({args.begin() + 1, args.end()});
    cli::Options options;
    try {
        options = cli::ParseOptions(args);
    } catch (const cli::UsageError& e) {
        return UsageFailure(e.what());
    }
    if (options.Help) {
        std::fputs(cli::UsageText(), stdout);
        std::fputs(cli::TransformHelpText().c_str(), stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("kestrome-convert %s\n", KESTROME_VERSION);
        return 0;
    }
    if (cli::IsLayerJob(options)) return cli::RunLayerJob(options);
    if (options.Layers.FromAuto) return UsageFailure("FROM auto is for GIS layer files only");
    return Run(options);
}
