#pragma once
// The transformation a conversion runs: the chain with the shift of -s, the published plane
// formula (--method plane4), or the parameters of a PARAMS file (--transform).
#include <memory>
#include <optional>
#include <string>

#include "geodesy/plane_formula.h"
#include "jobs/options.h"
#include "jobs/stream_convert.h"
#include "text/batch_line.h"

namespace kestrome::cli {

using jobs::Options;
using jobs::UsageError;

// A plane transformation of TM2 coordinates between GRS67 and TWD97, forward from GRS67 or
// inverse from TWD97, written with the digits of the chain's TM2 between those datums.
class PlaneConversion : public PointConversion {
  public:
    // `centralMeridian`: that of the TM2 grids the transformation holds on.
    PlaneConversion(const PlaneTransformation& plane, Datum source, OutputPrecision precision,
                    bool mainIslandOnly, double centralMeridian);
    // A result beyond the TM2 bounds of the engine throws RangeError, as the chain would.
    GeographicPoint Convert(Extended first, Extended second, std::string& out,
                            std::string& warning) const override;

  private:
    PlaneTransformation plane_;
    Datum source_;
    OutputPrecision precision_;
    bool mainIslandOnly_;  // warn for a point west of 119.9 degrees east
    double centralMeridian_;
};

struct PreparedConversion {
    const ConversionChain* Chain = nullptr;  // also sets the digits when Replacement runs
    std::unique_ptr<PointConversion> Replacement;
    Conversion Value;  // what the chain runs with
};

// The transformation that --method plane4 or --transform's file gives, with the name messages
// call it by; nullopt when neither is given. Reads the file; throws UsageError. Whether it suits
// the conversion is for the caller to check: a layer job checks it against each layer's CRS.
struct GivenTransformation {
    DatumTransformation Value;    // Shift (a shift3 file), Frame or Plane
    std::string Name;             // "--method plane4", "PARAMS (helmert7)"
    bool MainIslandOnly = false;  // the published formula: warn west of 119.9 degrees east
};
std::optional<GivenTransformation> TransformationGiven(const Options& options);

// Reads --transform's file and checks that the transformation suits FROM, TO and the formats;
// a shift3 file sets the options' shift. Builds the run's conversion value. Throws UsageError.
PreparedConversion PrepareConversion(Options& options);

// The named shift sets and the transformation options, for --help.
std::string TransformHelpText();

}  // namespace kestrome::cli
