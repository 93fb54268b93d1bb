#pragma once
// The layers job: GIS layer files converted through the layers module (when the build has GDAL).
#include <functional>
#include <string>

#include "jobs/job_context.h"

namespace kestrome::jobs {

struct Options;

struct LayerOptions {
    bool Vector = false;  // --vector: INPUT and OUTPUT are layer files whatever their names
    std::string Format;   // --format: OGR driver of OUTPUT
    bool Overwrite = false;
    bool KeepFailed = false;
    bool FromAuto = false;  // FROM auto: each layer's CRS decides
    bool InputGiven = false;
    bool CentralMeridianGiven = false;
    bool TargetMeridianGiven = false;
};

// Parses one of the layer options; false when `name` is none of them. `flag` checks that the
// option has no value, `value` takes it.
bool ParseLayerOption(const std::string& name, LayerOptions& options,
                      const std::function<void()>& flag, const std::function<std::string()>& value);

// The usage lines of the layer options.
const char* LayerUsageText();

// Whether the command line converts GIS layers: --vector, or a layer file's extension on an
// input or the output.
bool IsLayerJob(const Options& options);

// Converts the one layer file of `options` into its output, through the layers module. Returns
// the exit status: 0 every feature converted, 1 some could not be (each a record of the
// context's sink, with its layer and FID, and counted in its counts), 2 the job could not run,
// kCancelledStatus when the context was cancelled between features (the old output kept).
int RunLayersJob(const Options& options, JobContext& context);

// What a layer file holds, one line per layer, "NAME<TAB>CRS<TAB>FEATURES\n", into `text`;
// false with the reason in `error` when the module cannot be loaded or the file read.
bool ListLayers(const std::string& file, std::string& text, std::string& error);

}  // namespace kestrome::jobs
