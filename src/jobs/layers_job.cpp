/*
 * Hands a GIS layer conversion to a module that is loaded on demand, and turns its outcome into
 * messages, counts and an exit status. RunLayersJob looks up the entry point, refuses options that
 * only suit point files, then fills a flat request. That request borrows its strings and callback
 * data from the options and from locals, so these must live until the module returns. While the
 * module works it calls back through LayerRun, to report messages and to ask whether to stop.
 * ListLayers uses the same loader with another entry. A build without the module refuses the
 * conversion.
 */
#include "jobs/layers_job.h"

#include <algorithm>
#include <string>
#include <thread>

#include "cli/layer_cli.h"
#include "cli/transform_setup.h"
#include "gis/layer_formats.h"
#include "gis/layer_listing.h"
#include "jobs/options.h"
#ifdef KESTROME_LAYERS_MODULE
#include "gis/layers_module.h"
#endif

namespace kestrome::jobs {
namespace {

using cli::GivenTransformation;
using cli::TransformationGiven;

#ifdef KESTROME_LAYERS_MODULE
// What the module's callbacks reach: the job's context, and the input its features are in.
struct LayerRun {
    // A reference, so that a callback holding a const LayerRun can still raise the context's
    // counts.
    JobContext& Context;
    const std::string& Input;
};

// A message of the module as a record of the sink (the module calls one at a time).
void SayFromModule(void* user, const KestromeLayerMessage* said) {
    const LayerRun& run = *static_cast<const LayerRun*>(user);
    JobMessage message;
    // Whatever is not a warning is passed on as an error.
    message.Kind = said->Kind == KestromeLayerWarning ? MessageKind::Warning : MessageKind::Error;
    // Without a layer the message concerns the whole job: File and Fid stay empty, and the command
    // line then puts the program's name in front.
    if (said->Layer) {
        message.File = run.Input;
        message.Layer = said->Layer;
        message.Fid = said->Fid;
        // Only warnings are counted here. Failed features are added from the module's total once
        // the run ends, so counting them here too would double them.
        if (message.Kind == MessageKind::Warning) ++run.Context.Counts.Warnings;
    }
    message.Text = said->Text;
    if (run.Context.Sink) run.Context.Sink(message);
}

// Cancel is atomic and may be set by another thread during the run; the module gets it as 1 or 0.
int CancelledFromModule(void* user) { return static_cast<const LayerRun*>(user)->Context.Cancel; }
#endif

}  // namespace

bool ParseLayerOption(const std::string& name, LayerOptions& options,
                      const std::function<void()>& flag,
                      const std::function<std::string()>& value) {
    if (name == "--vector") {
        flag();
        options.Vector = true;
    } else if (name == "--format") {
        options.Format = value();
        // An empty name can arrive as "--format=", which counts as a given value. It is refused
        // here because an empty Format means that the option was not used.
        if (options.Format.empty()) throw UsageError(name + " needs a driver name");
    } else if (name == "--overwrite") {
        flag();
        options.Overwrite = true;
    } else if (name == "--keep-failed") {
        flag();
        options.KeepFailed = true;
    } else {
        return false;
    }
    return true;
}

const char* LayerUsageText() {
#ifdef KESTROME_LAYERS_MODULE
    return "GIS layers: kestrome-convert FROM TO INPUT -o OUTPUT [options], when INPUT or\n"
           "OUTPUT ends in .shp .gpkg .geojson .json .kml .dxf .gml .fgb .sqlite .gdb:\n"
           "  FROM                       also auto: each layer's CRS decides\n"
           "      --vector               INPUT and OUTPUT are layer files whatever their names\n"
           "      --format NAME          OGR driver of OUTPUT (default: from its extension)\n"
           "      --overwrite            replace an existing OUTPUT\n"
           "      --keep-failed          write a feature that cannot be converted unchanged\n"
           "                             (it is reported either way)\n"
           "  (--format, --overwrite and --keep-failed are for layers only)\n";
#else
    return "GIS layers (.shp .gpkg .geojson .json .kml .dxf .gml .fgb .sqlite .gdb, --vector):\n"
           "                             not available: this build has no GDAL\n";
#endif
}

// One layer file among several inputs is enough to make the whole run a layers job; RunLayersJob
// then refuses it for having more than one input.
bool IsLayerJob(const Options& options) {
    if (options.Layers.Vector || gis::DriverForExtension(options.Output)) return true;
    return std::any_of(options.Files.begin(), options.Files.end(),
                       [](const std::string& f) { return gis::DriverForExtension(f); });
}

int RunLayersJob(const Options& options, JobContext& context) {
    auto UsageFailure = [&](const std::string& message) {
        context.Say(MessageKind::Usage, message);
        return 2;
    };
#ifndef KESTROME_LAYERS_MODULE
    (void)options;
    (void)context;
    return UsageFailure(
        "GIS layer files need GDAL, and this kestrome-convert was built "
        "without it");
#else
    std::string loadError;
    // The cast is unchecked: the entry's name and the function type must be changed together.
    const KestromeRunLayers runLayers = reinterpret_cast<KestromeRunLayers>(
        cli::LayersModuleEntry(KESTROME_LAYERS_ENTRY, loadError));
    if (!runLayers) {
        // Reported as an Error and not as Usage, so the command line does not add its hint to try
        // --help: the request itself may be fine.
        context.Say(MessageKind::Error,
                    "GIS layer files need GDAL, and its module cannot be loaded: " + loadError);
        return 2;
    }
    if (options.Files.size() != 1 || options.Files[0] == "-")
        return UsageFailure("GIS layers: one INPUT file is needed");
    if (options.Output.empty()) return UsageFailure("GIS layers: -o OUTPUT is needed");
    // Precision 0 means that -p was not given, since the option accepts 1 to 18.
    if (options.Stages || options.Precision != 0)
        return UsageFailure("--stages and -p are for point files; layers keep every digit");
    if (options.Progress) return UsageFailure("--progress is for point files, not GIS layers");
    if (!options.Table.Columns.empty() || options.Table.AutoZone || options.Table.LatitudeFirst ||
        options.Table.Angles != AngleStyle::Degrees)
        return UsageFailure(
            "--columns, -m auto, --angle and --lat-first are for point files, not GIS layers");
    // Declared outside the try block because the request later points into its Name, which has to
    // last through the module's run.
    std::optional<GivenTransformation> given;
    try {
        given = TransformationGiven(options);
    } catch (const UsageError& e) {
        return UsageFailure(e.what());
    }
    // The braces clear every field, so Given stays 0 when no transformation was named.
    KestromeLayerRequest request{};
    request.Input = options.Files[0].c_str();
    request.Output = options.Output.c_str();
    request.Format = options.Layers.Format.c_str();
    request.FromAuto = options.Layers.FromAuto;
    // Enums cross to the module as plain integers, so both sides must agree on their numbering.
    request.From = static_cast<int>(options.From);
    request.To = static_cast<int>(options.To);
    request.SourceFormatGiven = options.Layers.InputGiven;
    request.SourceFormat = static_cast<int>(options.Input);
    request.CentralMeridianGiven = options.Layers.CentralMeridianGiven;
    request.CentralMeridian = options.CentralMeridian;
    request.TargetMeridianGiven = options.Layers.TargetMeridianGiven;
    request.TargetCentralMeridian = options.TargetCentralMeridian;
    request.GridOutput = options.GridOutput;
    request.DX = options.DX;
    request.DY = options.DY;
    request.DZ = options.DZ;
    request.ShiftGiven = options.ShiftGiven;
    if (given) {
        const DatumTransformation& t = given->Value;
        request.Given = 1;
        request.GivenKind = static_cast<int>(t.Kind);
        // Only a shift replaces the DX, DY and DZ copied from the options above. The frame and
        // plane values are copied whatever the kind, and GivenKind tells the module which kind it
        // has.
        if (t.Kind == TransformationKind::Shift) {
            request.DX = t.Shift.DX;
            request.DY = t.Shift.DY;
            request.DZ = t.Shift.DZ;
        }
        const FrameTransformation& f = t.Frame;
        const double frame[7] = {f.TX, f.TY, f.TZ, f.RX, f.RY, f.RZ, f.Scale};
        std::copy(frame, frame + 7, request.Frame);
        const PlaneTransformation& p = t.Plane;
        const double plane[6] = {p.TE, p.TN, p.A, p.B, p.C, p.D};
        std::copy(plane, plane + 6, request.Plane);
        request.PlaneMeridian = t.PlaneMeridian;
        request.MainIslandOnly = t.PlaneMainIslandOnly;
        request.GivenName = given->Name.c_str();
    }
    request.Overwrite = options.Layers.Overwrite;
    request.KeepFailed = options.Layers.KeepFailed;
    // hardware_concurrency may return 0 when the number of cores is unknown; at least one worker
    // is asked for then.
    request.Jobs = options.Jobs ? options.Jobs : std::max(1u, std::thread::hardware_concurrency());
    LayerRun run{context, options.Files[0]};
    request.Say = SayFromModule;
    request.Cancelled = CancelledFromModule;
    request.User = &run;
    // The command line's run, which arranges for interrupts: the module's temporary output is
    // its own to remove.
    request.RemoveOutputOnInterrupt = context.ReplacingOutput != nullptr;
    size_t features = 0, failed = 0, leftOut = 0;
    const char* message = "";
    switch (runLayers(&request, &features, &failed, &leftOut, &message)) {
        case KestromeLayersRan:
            break;
        case KestromeLayersUsageError:
            return UsageFailure(message);
        case KestromeLayersCancelled:
            context.Say(MessageKind::Error, kCancelledMessage);
            return kCancelledStatus;  // the module's temporary went, the old output stays
        default:
            context.Say(MessageKind::Error, message);
            return 2;
    }
    context.Counts.Failed += failed;
    // Of 10 features with 2 failed and 1 left out, 7 are converted. The min keeps the unsigned
    // subtraction from wrapping should the two together exceed the total. A failed feature that
    // was written unchanged still counts as failed.
    context.Counts.Converted += features - std::min(features, failed + leftOut);
    if (failed == 0 && leftOut == 0) return 0;
    const std::string ofFeatures = " of " + std::to_string(features) + " features ";
    if (failed > 0)
        context.Say(MessageKind::Error,
                    std::to_string(failed) + ofFeatures + "could not be converted (" +
                        (options.Layers.KeepFailed ? "written unchanged" : "left out") + ")");
    if (leftOut > 0)
        context.Say(MessageKind::Error, std::to_string(leftOut) + ofFeatures +
                                            "cannot be held by the output format (left out)");
    // The status is 1 even when --keep-failed wrote the failed features, since they are not
    // converted.
    return 1;
#endif
}

bool ListLayers(const std::string& file, std::string& text, std::string& error) {
    std::string loadError;
    const auto list = reinterpret_cast<KestromeListLayers>(
        cli::LayersModuleEntry(KESTROME_LIST_LAYERS_ENTRY, loadError));
    if (!list) {
        error = "GIS layer files need GDAL: " + loadError;
        return false;
    }
    const char* listed = "";
    const char* message = "";
    // Zero is success. On failure only `error` is set, and `text` keeps what it held.
    if (list(file.c_str(), &listed, &message) != 0) {
        error = message;
        return false;
    }
    text = listed;
    return true;
}

}  // namespace kestrome::jobs
