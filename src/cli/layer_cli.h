#pragma once
// kestrome-convert on GIS layer files (through GDAL, when the build has it).
#include <functional>
#include <string>

namespace kestrome::cli {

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

// Runs it; returns the exit status.
int RunLayerJob(const Options& options);

// The address of `symbol` in the layers module; nullptr with the reason in `error`.
void* LayersModuleEntry(const char* symbol, std::string& error);

}  // namespace kestrome::cli
