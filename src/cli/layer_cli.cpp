/*
 * Recognizes GIS layer jobs on the command line and runs them through a separately loaded module,
 * so that the program itself starts without it. Option parsing fills LayerOptions, IsLayerJob
 * tells layer jobs from point jobs, and RunLayerJob loads the module, refuses options meant for
 * point files, and copies the rest into a plain request struct. The module's counts then become
 * the exit status: 0 when every feature was written converted, 1 when some were not, 2 when the
 * job could not run. A build without the module keeps the same functions, which answer with an
 * error.
 */
#include "cli/layer_cli.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "cli/options.h"
#include "cli/transform_setup.h"
#include "gis/layer_formats.h"
#ifdef KESTROME_LAYERS_MODULE
#include <dlfcn.h>
#include <unistd.h>

#include "gis/layers_module.h"
#endif

namespace kestrome::cli {
namespace {

// Returns the exit status for a bad command line, so that a caller can report and leave in one
// statement.
int UsageFailure(const std::string& message) {
    std::fputs(UsageErrorText(message).c_str(), stderr);
    return 2;
}

#ifdef KESTROME_LAYERS_MODULE
// An entry point of the layers module, loaded by absolute path (never through the current
// directory or the library search path) from this program's own directory, as in the build tree,
// or else from the private directory an installed program keeps it in; nullptr with the reason.
void* LoadLayersEntry(const char* symbol, std::string& error) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
    // readlink cuts a long path without saying so; a completely filled buffer may hold a shortened
    // path and is refused.
    if (length <= 0 || length == static_cast<ssize_t>(sizeof self)) {
        error = "cannot find this program's own directory for " KESTROME_LAYERS_MODULE;
        return nullptr;
    }
    // Built from the length because readlink writes no terminating NUL.
    std::string directory(self, static_cast<size_t>(length));
    // The last slash stays, so "/opt/bin/kestrome-convert" becomes "/opt/bin/" and a file name can
    // be appended directly.
    directory.erase(directory.rfind('/') + 1);
    std::string path = directory + KESTROME_LAYERS_MODULE;
    // RTLD_NOW makes unresolved functions fail here, where the reason can be reported, and not in
    // the middle of a job. RTLD_LOCAL keeps the module's symbols from being used by libraries
    // loaded later.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#ifdef KESTROME_LAYERS_PRIVATE_DIR
    // Only when there is none beside the program: a module there that fails to load is reported.
    if (!module && ::access(path.c_str(), F_OK) != 0) {
        const char* reason = ::dlerror();
        // Copied now, because a later dl call may overwrite the message. It is the one reported
        // when the private directory has no module either.
        const std::string besideError = reason ? reason : path + ": cannot be loaded";
        const std::string installed =
            directory + KESTROME_LAYERS_PRIVATE_DIR "/" KESTROME_LAYERS_MODULE;
        if (::access(installed.c_str(), F_OK) == 0) {
            path = installed;
            module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        } else {
            error = besideError;
            return nullptr;
        }
    }
#endif
    // A null entry covers both a module that did not load and a symbol it lacks; dlerror gives the
    // reason for either. On success the module is left open, since closing it could unmap the code
    // the returned address points to.
    void* entry = module ? ::dlsym(module, symbol) : nullptr;
    if (!entry) {
        const char* reason = ::dlerror();
        error = reason ? reason : path + ": cannot be loaded";
        return nullptr;
    }
    return entry;
}

KestromeRunLayers LoadLayersModule(std::string& error) {
    return reinterpret_cast<KestromeRunLayers>(LoadLayersEntry(KESTROME_LAYERS_ENTRY, error));
}
#endif

}  // namespace

void* LayersModuleEntry(const char* symbol, std::string& error) {
#ifdef KESTROME_LAYERS_MODULE
    return LoadLayersEntry(symbol, error);
#else
    (void)symbol;
    error = "this kestrome-convert was built without GDAL";
    return nullptr;
#endif
}

// Returns false for a name that is not a layer option, with the options untouched and neither
// callback called, so the caller can deal with the name itself.
bool ParseLayerOption(const std::string& name, LayerOptions& options,
                      const std::function<void()>& flag,
                      const std::function<std::string()>& value) {
    if (name == "--vector") {
        flag();
        options.Vector = true;
    } else if (name == "--format") {
        options.Format = value();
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
           "OUTPUT ends in .shp .gpkg .geojson .json .kml .dxf .gml .fgb .sqlite:\n"
           "  FROM                       also auto: each layer's CRS decides\n"
           "      --vector               INPUT and OUTPUT are layer files whatever their names\n"
           "      --format NAME          OGR driver of OUTPUT (default: from its extension)\n"
           "      --overwrite            replace an existing OUTPUT\n"
           "      --keep-failed          write a feature that cannot be converted unchanged\n"
           "                             (it is reported either way)\n"
           "  (--format, --overwrite and --keep-failed are for layers only)\n";
#else
    return "GIS layers (.shp .gpkg .geojson .json .kml .dxf .gml .fgb .sqlite, --vector):\n"
           "                             not available: this build has no GDAL\n";
#endif
}

// One layer file at either end is enough: points.csv with -o points.gpkg is a layer job too, and
// RunLayerJob then checks the rest.
bool IsLayerJob(const Options& options) {
    if (options.Layers.Vector || gis::DriverForExtension(options.Output)) return true;
    return std::any_of(options.Files.begin(), options.Files.end(),
                       [](const std::string& f) { return gis::DriverForExtension(f); });
}

int RunLayerJob(const Options& options) {
#ifndef KESTROME_LAYERS_MODULE
    (void)options;
    return UsageFailure(
        "GIS layer files need GDAL, and this kestrome-convert was built "
        "without it");
#else
    // Loaded before the options are checked, so a module that cannot be loaded is reported ahead
    // of any mistake in the command line.
    std::string loadError;
    const KestromeRunLayers runLayers = LoadLayersModule(loadError);
    if (!runLayers) {
        std::fprintf(stderr,
                     "kestrome-convert: GIS layer files need GDAL, and its module cannot be "
                     "loaded: %s\n",
                     loadError.c_str());
        return 2;
    }
    // "-" is refused along with a missing or second input.
    if (options.Files.size() != 1 || options.Files[0] == "-")
        return UsageFailure("GIS layers: one INPUT file is needed");
    if (options.Output.empty()) return UsageFailure("GIS layers: -o OUTPUT is needed");
    if (options.Stages || options.Precision != 0)
        return UsageFailure("--stages and -p are for point files; layers keep every digit");
    if (options.Progress) return UsageFailure("--progress is for point files, not GIS layers");
    if (!options.Table.Columns.empty() || options.Table.AutoZone || options.Table.LatitudeFirst ||
        options.Table.Angles != AngleStyle::Degrees)
        return UsageFailure(
            "--columns, -m auto, --angle and --lat-first are for point files, not GIS layers");
    // Declared outside the try block because the request will point into its Name; it has to live
    // until runLayers returns.
    std::optional<GivenTransformation> given;
    try {
        given = TransformationGiven(options);
    } catch (const UsageError& e) {
        return UsageFailure(e.what());
    }
    // Zeroed first, so Given, Frame and Plane stay zero when no transformation was given. Strings
    // are passed as borrowed pointers into options and given, and enums as int, so both sides must
    // agree on their numeric values.
    KestromeLayerRequest request{};
    request.Input = options.Files[0].c_str();
    request.Output = options.Output.c_str();
    request.Format = options.Layers.Format.c_str();
    request.FromAuto = options.Layers.FromAuto;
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
        // A given shift replaces the DX, DY and DZ copied from the options above; the other kinds
        // leave those as they are.
        if (t.Kind == TransformationKind::Shift) {
            request.DX = t.Shift.DX;
            request.DY = t.Shift.DY;
            request.DZ = t.Shift.DZ;
        }
        const FrameTransformation& f = t.Frame;
        // The order of these seven values, and of the six plane values below, is part of the
        // agreement with the module: changing it here alone would mix up the parameters. Both
        // arrays are filled whatever the kind, which GivenKind tells.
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
    // Zero jobs means one per hardware thread. hardware_concurrency may itself return 0 when the
    // number is unknown, hence the minimum of 1.
    request.Jobs = options.Jobs ? options.Jobs : std::max(1u, std::thread::hardware_concurrency());
    size_t features = 0, failed = 0, leftOut = 0;
    // Starts as an empty string so that it can be printed even if the module sets no message.
    const char* message = "";
    switch (runLayers(&request, &features, &failed, &leftOut, &message)) {
        case KestromeLayersRan:
            break;
        case KestromeLayersUsageError:
            return UsageFailure(message);
        default:
            std::fprintf(stderr, "kestrome-convert: %s\n", message);
            return 2;
    }
    // With 100 features, 3 failed and 2 left out, both messages are printed and the status is 1.
    // Failed features count even when --keep-failed wrote them unchanged.
    if (failed == 0 && leftOut == 0) return 0;
    if (failed > 0)
        std::fprintf(stderr, "kestrome-convert: %zu of %zu features could not be converted (%s)\n",
                     failed, features,
                     options.Layers.KeepFailed ? "written unchanged" : "left out");
    if (leftOut > 0)
        std::fprintf(stderr,
                     "kestrome-convert: %zu of %zu features cannot be held by the output format "
                     "(left out)\n",
                     leftOut, features);
    return 1;
#endif
}

}  // namespace kestrome::cli
