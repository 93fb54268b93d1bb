#pragma once
// The command line of kestrome-convert.
#include <stdexcept>
#include <string>
#include <vector>

#include "geodesy/chains.h"
#include "geodesy/errors.h"
#include "jobs/layers_job.h"
#include "jobs/table_options.h"

namespace kestrome::jobs {

struct Options {
    bool Help = false;
    bool Version = false;
    Datum From = Datum::Wgs84;
    Datum To = Datum::Wgs84;
    InputFormat Input = InputFormat::Tm2;
    bool GridOutput = true;
    Form Target = Form::Tm2;  // what to write: GridOutput's two, or UTM or X, Y, Z
    // The UTM zone of a UTM source or target (-m or FROM's code; 0: each point's by its
    // longitude), and a UTM target's when TO's code names it (0: as UtmZone says).
    int UtmZone = 0;
    int TargetUtmZone = 0;
    double CentralMeridian = 121.0;        // the source grid's, and the target's by default
    double TargetCentralMeridian = 121.0;  // the target grid's: --target-meridian or TO's code
    bool TargetMeridianChosen = false;     // --target-meridian given
    double DX = kGrs67Facts.DefaultShift[0], DY = kGrs67Facts.DefaultShift[1],
           DZ = kGrs67Facts.DefaultShift[2];
    bool ShiftGiven = false;
    bool Plane4 = false;        // --method plane4: the published plane formula, not the chain
    std::string TransformFile;  // --transform PARAMS
    int Precision = 0;          // 0: the batch pages' precision per value (15 with --stages)
    bool Stages = false;
    unsigned Jobs = 0;               // 0: all cores
    bool Progress = false;           // --progress: how much is done, on stderr
    std::string Output;              // empty: standard output
    std::vector<std::string> Files;  // empty: standard input; "-" also names it
    TableOptions Table;
    LayerOptions Layers;  // for GIS layer files
    // Options given that change nothing or lose digits: said on standard error before the run,
    // which goes on as without them.
    std::vector<std::string> Warnings;
};

// A command line that cannot run: its message is one line, without the program name.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    // A conflict of the library's rules, with what its message says by key.
    explicit UsageError(const Error& conflict)
        : std::runtime_error(conflict.what()), parts_(conflict.Parts()) {}
    const MessageParts& Parts() const { return parts_; }

  private:
    MessageParts parts_;
};

Options ParseOptions(const std::vector<std::string>& args);  // args without the program name

const char* UsageText();

// What a usage error writes: "PROGRAM: MESSAGE", then where help is ("Try 'PROGRAM --help'."),
// with PROGRAM "kestrome-convert" or one of its commands ("kestrome-convert fit").
std::string UsageErrorText(const std::string& message,
                           const std::string& program = "kestrome-convert");

}  // namespace kestrome::jobs
