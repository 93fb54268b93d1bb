#include "cli/layer_cli.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "cli/options.h"
#include "gis/layer_formats.h"
#ifdef KESTROME_HAVE_GDAL
#include "gis/layer_convert.h"
#endif

namespace kestrome::cli {
namespace {

int UsageFailure(const std::string& message) {
    std::fprintf(stderr, "kestrome-convert: %s\n%s", message.c_str(), UsageText());
    return 2;
}

}  // namespace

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
#ifdef KESTROME_HAVE_GDAL
    return "GIS layers: kestrome-convert FROM TO INPUT -o OUTPUT [options], when INPUT or\n"
           "OUTPUT ends in .shp .gpkg .geojson .json .kml .dxf .gml .fgb .sqlite:\n"
           "  FROM                       also auto: each layer's CRS decides\n"
           "      --vector               INPUT and OUTPUT are layer files whatever their names\n"
           "      --format NAME          OGR driver of OUTPUT (default: from its extension)\n"
           "      --overwrite            replace an existing OUTPUT\n"
           "      --keep-failed          write a feature that cannot be converted unchanged\n"
           "                             (it is reported either way)\n";
#else
    return "GIS layers (.shp .gpkg .geojson .json .kml .dxf .gml .fgb .sqlite, --vector):\n"
           "                             not available: this build has no GDAL\n";
#endif
}

bool IsLayerJob(const Options& options) {
    if (options.Layers.Vector || gis::DriverForExtension(options.Output)) return true;
    return std::any_of(options.Files.begin(), options.Files.end(),
                       [](const std::string& f) { return gis::DriverForExtension(f); });
}

int RunLayerJob(const Options& options) {
#ifndef KESTROME_HAVE_GDAL
    (void)options;
    return UsageFailure(
        "GIS layer files need GDAL, and this kestrome-convert was built "
        "without it");
#else
    if (options.Files.size() != 1 || options.Files[0] == "-")
        return UsageFailure("GIS layers: one INPUT file is needed");
    if (options.Output.empty()) return UsageFailure("GIS layers: -o OUTPUT is needed");
    if (options.Stages || options.Precision != 0)
        return UsageFailure("--stages and -p are for point files; layers keep every digit");
    if (options.Plane4 || !options.TransformFile.empty() || !options.Table.Columns.empty() ||
        options.Table.AutoZone || options.Table.LatitudeFirst ||
        options.Table.Angles != AngleStyle::Degrees)
        return UsageFailure(
            "--method plane4, --transform, --columns, -m auto, --angle and "
            "--lat-first are for point files, not GIS layers");
    gis::LayerJob job;
    job.Input = options.Files[0];
    job.Output = options.Output;
    job.Format = options.Layers.Format;
    job.FromAuto = options.Layers.FromAuto;
    job.From = options.From;
    job.To = options.To;
    if (options.Layers.InputGiven) job.SourceFormat = options.Input;
    if (options.Layers.CentralMeridianGiven) job.CentralMeridian = options.CentralMeridian;
    job.GridOutput = options.GridOutput;
    job.DX = options.DX;
    job.DY = options.DY;
    job.DZ = options.DZ;
    job.Overwrite = options.Layers.Overwrite;
    job.KeepFailed = options.Layers.KeepFailed;
    job.Jobs = options.Jobs ? options.Jobs : std::max(1u, std::thread::hardware_concurrency());
    gis::LayerJobResult result;
    try {
        result = gis::ConvertLayers(job);
    } catch (const gis::LayerUsageError& e) {
        return UsageFailure(e.what());
    } catch (const gis::LayerFailure& e) {
        std::fprintf(stderr, "kestrome-convert: %s\n", e.what());
        return 2;
    }
    if (result.Failed == 0) return 0;
    std::fprintf(stderr, "kestrome-convert: %zu of %zu features could not be converted (%s)\n",
                 result.Failed, result.Features, job.KeepFailed ? "written unchanged" : "left out");
    return 1;
#endif
}

}  // namespace kestrome::cli
