#pragma once
// GIS layers converted vertex by vertex with the engine: every layer, feature and vertex of a
// vector data set read through GDAL/OGR, written to a new data set with the target's CRS.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "geodesy/chains.h"

namespace kestrome::gis {

// A message of a run: about one feature of a layer, or about the run as a whole.
struct LayerMessage {
    bool Warning = false;
    const std::string* Layer = nullptr;  // the feature's layer; null: about the run
    long long Fid = 0;
    std::string Text;  // about the run: as the command line prints it after its name
};

struct LayerJob {
    std::string Input;
    std::string Output;
    std::string Format;     // OGR driver name; empty: from Output's extension
    bool FromAuto = false;  // each layer's CRS decides the source
    Datum From = Datum::Grs67;
    Datum To = Datum::Twd97;
    std::optional<InputFormat> SourceFormat;      // as given; otherwise the layer's CRS or TM2
    std::optional<double> CentralMeridian;        // as given; otherwise the layer's CRS or 121
    std::optional<double> TargetCentralMeridian;  // as given; otherwise the source's
    bool GridOutput = true;
    // The shift of -s, or the default.
    double DX = kGrs67Facts.DefaultShift[0], DY = kGrs67Facts.DefaultShift[1],
           DZ = kGrs67Facts.DefaultShift[2];
    bool ShiftGiven = false;  // -s: a layer's own TOWGS84 must agree with it
    // --method plane4 or --transform, in place of the shift: checked against each layer.
    std::optional<DatumTransformation> Given;
    std::string GivenName;  // "--method plane4", "PARAMS (helmert7)"
    bool Overwrite = false;
    bool KeepFailed = false;
    unsigned Jobs = 1;
    // Receives each message, one call at a time; unset: printed on standard error as the
    // command line words them ("FILE:LAYER:FID: TEXT", "kestrome-convert: TEXT").
    std::function<void(const LayerMessage&)> Say;
    // Asked between features; true stops the run (LayerCancelled), and the old output stays.
    std::function<bool()> Cancelled;
    // An interrupt removes the temporary output and ends the process (the command line).
    bool RemoveOutputOnInterrupt = true;
};

// A job that cannot run as given (exit status 2, with the usage).
class LayerUsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// A data set that cannot be read or written (exit status 2).
class LayerFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The job was cancelled: nothing was put in place, and no temporary is left.
class LayerCancelled : public std::runtime_error {
  public:
    LayerCancelled() : std::runtime_error("cancelled") {}
};

struct LayerJobResult {
    size_t Features = 0;  // read
    size_t Failed = 0;    // faulted: reported, and written unchanged only with KeepFailed
    size_t LeftOut = 0;   // converted, but reported and left out: the format cannot hold them
};

// Runs the job; reports each faulting feature, and each the output format cannot hold, through
// the job's Say. Every check that can refuse the job runs before anything is written.
LayerJobResult ConvertLayers(const LayerJob& job);

}  // namespace kestrome::gis
