#include "jobs/convert_job.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/transform_setup.h"
#include "geodesy/errors.h"
#include "jobs/layers_job.h"
#include "jobs/stream_convert.h"
#include "jobs/table_convert.h"
#include "platform/files.h"
#include "text/atomic_output.h"

namespace kestrome::jobs {
namespace {

using cli::PrepareConversion;

// Opens an input for reading; -1 when it cannot be read as a file, with errno saying why.
int OpenInput(const std::string& name) {
    const int fd = OpenForReading(name);
    if (fd < 0) return -1;
    if (const FileKind kind = KindOf(fd);
        kind == FileKind::Missing || kind == FileKind::Directory) {
        CloseFile(fd);
        errno = kind == FileKind::Directory ? EISDIR : ENOENT;
        return -1;
    }
    return fd;
}

std::string CannotCreate(const std::string& path, const std::string& reason) {
    return "Cannot create file " + path + ": " + reason;
}

MessageParts CannotCreateParts(const std::string& path, const std::string& reason) {
    return {{"cannot-create", {path, reason}}};
}

// One input, opened once: its descriptor is read later (a FIFO cannot be opened twice for the
// same data) and its identity tells whether the output would overwrite it.
struct Input {
    std::string Name;  // "-" for standard input
    int Fd = -1;
    std::string ReadAhead;  // read by the check of a table that cannot be read twice
};

int RunFileJob(Options options, JobContext& context) {
    auto UsageFailure = [&](const std::string& message, MessageParts parts = {}) {
        context.Say({.Kind = MessageKind::Usage, .Text = message, .Parts = std::move(parts)});
        return 2;
    };
    auto Failure = [&](const std::string& message, MessageParts parts = {}) {
        context.Say({.Kind = MessageKind::Error, .Text = message, .Parts = std::move(parts)});
        return 2;
    };
    if (options.Layers.FromAuto) return UsageFailure("FROM auto is for GIS layer files only");
    for (const auto& [given, name] : {std::pair{options.Layers.Overwrite, "--overwrite"},
                                      {options.Layers.KeepFailed, "--keep-failed"},
                                      {!options.Layers.Format.empty(), "--format"}})
        if (given) return UsageFailure(std::string(name) + " is for GIS layers, not point files");
    Transformer transformer;
    try {
        transformer = PrepareConversion(options);
    } catch (const UsageError& e) {
        return UsageFailure(e.what(), e.Parts());
    }

    std::vector<std::string> names = options.Files;
    if (names.empty()) names.push_back("-");

    // Every input opens before anything is written, so that a wrong name costs no partial
    // output and no output can be an input.
    RaiseOpenFileLimit();  // many inputs stay open at once
    std::vector<Input> inputs;
    std::vector<FileId> ids;  // of the inputs that have one
    std::vector<std::string> idNames;
    std::vector<MessagePart> idParts;  // "output file PATH is also ..." by key
    for (const std::string& name : names) {
        Input in;
        in.Name = name;
        if (name == "-") {
            in.Fd = 0;
        } else {
            in.Fd = OpenInput(name);
            if (in.Fd < 0) {
                const std::string why = ErrorText(errno);
                return UsageFailure(FileError(name).what() + (": " + why),
                                    {{"cannot-open-because", {name, why}}});
            }
        }
        if (const std::optional<FileId> id = FileIdOf(in.Fd)) {
            ids.push_back(*id);
            idNames.push_back(name == "-" ? std::string("standard input") : "input file " + name);
            idParts.push_back({name == "-" ? "" : "output-is-input", {name}});
        }
        inputs.push_back(std::move(in));
    }
    if (!options.TransformFile.empty()) {
        if (const std::optional<FileId> id = FileIdOf(options.TransformFile)) {
            ids.push_back(*id);
            idNames.push_back("the --transform file " + options.TransformFile);
            idParts.push_back({"output-is-transform-file", {options.TransformFile}});
        }
    }

    PointFormat format;
    format.Batch = BatchSettings{transformer, options.Precision};
    format.LatitudeFirst = options.Table.LatitudeFirst;
    format.Angles = options.Table.Angles;
    format.AutoZone = options.Table.AutoZone;
    format.TargetZoneChosen = options.TargetMeridianChosen;
    const auto lines = std::make_shared<const LineConverter>(format, options.Stages);
    const TableFileReader tables(options, format);
    const bool tableMode = !options.Table.Columns.empty();
    // Every table is checked before anything is written: a file that lacks a named column leaves
    // an existing output, and standard output, as they were.
    if (tableMode) {
        bool standardInputChecked = false;
        for (Input& in : inputs) {
            // Standard input named again is at its end by then: reading ahead would reorder it.
            if (in.Fd == 0 && std::exchange(standardInputChecked, true)) continue;
            const std::string error = tables.Check(in.Fd, in.Name, in.ReadAhead);
            if (!error.empty()) return Failure(error);
        }
    }

    std::FILE* out = stdout;
    std::string outName = "standard output";
    std::optional<AtomicFile> replacement;  // the output file, written under a temporary name
    const std::string& path = options.Output;
    auto replacedInput = [&]() -> std::optional<std::string> {
        if (const std::optional<size_t> i = InputReplacedBy(path, ids)) return idNames[*i];
        return std::nullopt;
    };
    // "output file PATH is also ..." with what it says by key.
    auto outputIsInput = [&](const std::string& in) {
        const size_t i = size_t(std::find(idNames.begin(), idNames.end(), in) - idNames.begin());
        MessageParts parts;
        if (!idParts[i].Key.empty()) parts = {{idParts[i].Key, {path, idParts[i].Args.front()}}};
        return UsageFailure("output file " + path + " is also " + in, std::move(parts));
    };
    if (!path.empty()) {
        if (const std::optional<std::string> in = replacedInput()) return outputIsInput(*in);
        int fd = -1;
        if (WritesInPlace(path)) {
            // A FIFO or a device cannot be replaced: written as it is.
            fd = OpenForWriting(path);
            if (fd < 0) {
                const std::string reason = ErrorText(errno);
                return UsageFailure(CannotCreate(path, reason), CannotCreateParts(path, reason));
            }
        } else {
            if (context.ReplacingOutput) context.ReplacingOutput();
            try {
                replacement.emplace(path);
                fd = replacement->Descriptor();
            } catch (const OutputError& e) {
                return UsageFailure(CannotCreate(path, e.Reason()),
                                    CannotCreateParts(path, e.Reason()));
            } catch (const std::runtime_error& e) {
                return UsageFailure(CannotCreate(path, e.what()),
                                    CannotCreateParts(path, e.what()));
            }
        }
        out = OpenStream(fd, "wb");
        if (!out) {
            const std::string reason = ErrorText(errno);
            CloseFile(fd);
            return UsageFailure(CannotCreate(path, reason), CannotCreateParts(path, reason));
        }
        outName = "file " + path;
    } else {
        // Appending to an input would feed the output back into it until the disk is full.
        const std::optional<FileId> id =
            KindOf(1) == FileKind::Regular ? FileIdOf(1) : std::nullopt;
        if (id) {
            const auto it = std::find(ids.begin(), ids.end(), *id);
            if (it != ids.end())
                return UsageFailure("standard output is also " + idNames[it - ids.begin()]);
        }
    }

    auto cancelledRun = [&] {
        context.Say({.Kind = MessageKind::Error,
                     .Text = kCancelledMessage,
                     .Parts = {{"cancelled", {}}}});
        return kCancelledStatus;
    };
    if (context.Cancel) return cancelledRun();
    unsigned jobs = options.Jobs;
    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());

    // --progress counts bytes read of the inputs' sizes, so only inputs with a size take part.
    uint64_t progressTotal = 0;
    if (context.Progress) {
        for (const Input& in : inputs) {
            const std::optional<uint64_t> size = RegularFileSize(in.Fd);
            if (!size) {
                progressTotal = 0;
                break;
            }
            progressTotal += *size;
        }
    }

    std::string fatal;
    MessageParts fatalParts;
    bool lineErrors = false;
    bool cancelled = false;
    {
        StreamConverter stream(jobs, out, outName, context);
        stream.ReportProgress(progressTotal);
        uint64_t bytesBefore = 0;
        for (Input& in : inputs) {
            if (progressTotal != 0) {
                stream.InputStarts(in.Fd, bytesBefore);
                bytesBefore += RegularFileSize(in.Fd).value_or(0);
            }
            const bool ok = tableMode
                                ? tables.ConvertFile(stream, in.Fd, in.Name, &in != &inputs.back(),
                                                     std::move(in.ReadAhead))
                                : stream.ConvertFile(in.Fd, in.Name, lines);
            if (in.Fd != 0) CloseFile(in.Fd);
            in.Fd = -1;
            if (!ok) break;
        }
        stream.Finish();
        cancelled = stream.Cancelled();
        fatal = stream.FatalError();
        fatalParts = stream.FatalErrorParts();
        lineErrors = stream.HadLineErrors();
    }
    const bool closed = out == stdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
    if (fatal.empty() && !closed) {
        fatal = "Cannot write " + outName;
        if (!path.empty()) fatalParts = {{"cannot-write-file", {path}}};
    }
    if (cancelled) return cancelledRun();  // the temporary goes, the old output stays
    // The temporary goes, the old output stays.
    if (!fatal.empty()) return Failure(fatal, std::move(fatalParts));
    if (replacement) {
        // The name may have been taken by an input since it was checked.
        if (const std::optional<std::string> in = replacedInput()) return outputIsInput(*in);
        try {
            replacement->Commit();
        } catch (const std::runtime_error& e) {
            return Failure(e.what());
        }
    }
    return lineErrors ? 1 : 0;
}

}  // namespace

int RunPointsJob(Options options, JobContext& context) {
    if (!options.Table.Columns.empty()) {
        context.Say(MessageKind::Usage, "--columns is for tables: run the table job");
        return 2;
    }
    return RunFileJob(std::move(options), context);
}

int RunJob(const Options& options, JobContext& context) {
    for (const std::string& warning : options.Warnings) context.Say(MessageKind::Warning, warning);
    if (IsLayerJob(options)) {
        if (IsOuterForm(options.Input) || IsOuterForm(options.Target)) {
            context.Say(MessageKind::Usage,
                        "utm and xyz are for point files; GIS layers take tm2 and lonlat");
            return 2;
        }
        return RunLayersJob(options, context);
    }
    if (!options.Table.Columns.empty()) return RunTableJob(options, context);
    return RunPointsJob(options, context);
}

int RunTableJob(Options options, JobContext& context) {
    if (options.Table.Columns.empty()) {
        context.Say(MessageKind::Usage, "a table needs --columns");
        return 2;
    }
    return RunFileJob(std::move(options), context);
}

}  // namespace kestrome::jobs
