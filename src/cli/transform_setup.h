#pragma once
// The transformation a conversion runs: the chain with the shift of -s, the published plane
// formula (--method plane4), or the parameters of a PARAMS file (--transform).
#include <memory>
#include <optional>
#include <string>

#include "geodesy/transformer.h"
#include "jobs/options.h"

namespace kestrome::cli {

using jobs::Options;
using jobs::UsageError;

// The transformation that --method plane4 or --transform's file gives, with the name messages
// call it by; nullopt when neither is given. Reads the file; throws UsageError. Whether it suits
// the conversion is for the caller to check: a layer job checks it against each layer's CRS.
struct GivenTransformation {
    DatumTransformation Value;  // Shift (a shift3 file), Frame or Plane
    std::string Name;           // "--method plane4", "PARAMS (helmert7)"
};
std::optional<GivenTransformation> TransformationGiven(const Options& options);

// Reads --transform's file and checks that the transformation suits FROM, TO and the formats;
// a shift3 file sets the options' shift. Builds the run's conversion. Throws UsageError.
Transformer PrepareConversion(Options& options);

// The named shift sets and the transformation options, for --help.
std::string TransformHelpText();

}  // namespace kestrome::cli
