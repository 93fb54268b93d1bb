#pragma once
// The fit job: least-squares transformation parameters from common points.
#include <stdexcept>
#include <string>
#include <vector>

#include "adjust/transformation.h"
#include "geodesy/conversion.h"
#include "jobs/job_context.h"

namespace kestrome::jobs {

struct FitOptions {
    std::string File;
    Model Kind = Model::Shift3;
    InputFormat Format = InputFormat::Tm2;
    double CentralMeridian = 121.0;
    std::string Output;
    std::vector<std::string> Excluded;  // names of points left out of the fit
};

struct FitUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments after the word fit (without -h); throws FitUsageError.
FitOptions ParseFitOptions(const std::vector<std::string>& args);

// Fits the model to the common points and writes the parameter file (when one is named), then
// the report into `report`. Returns the exit status: 0 fitted, 1 the points cannot be fitted (a
// line that cannot be read, too few points, duplicates, a badly conditioned set), 2 a bad
// request (TM2 values that look like degrees: -i lonlat is missing) or a file that cannot be
// read or written.
int RunFitJob(const FitOptions& options, JobContext& context, std::string& report);

const char* FitUsageText();

}  // namespace kestrome::jobs
