#pragma once
// Least-squares fitting of a TWD67 -> TWD97 transformation from common points: marks with
// surveyed coordinates in both datums.
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "adjust/transformation.h"
#include "geodesy/chains.h"
#include "geodesy/errors.h"

namespace kestrome {

struct CommonPoint {
    std::string Name;
    GeographicPoint Source, Target;    // GRS67 and TWD97 longitude and latitude
    GridPoint SourceGrid, TargetGrid;  // their TM2 about the fit's central meridian
};

// A common point from its two coordinate pairs, TM2 about `centralMeridian` or
// longitude/latitude (height 0).
CommonPoint MakeCommonPoint(std::string name, Extended sourceFirst, Extended sourceSecond,
                            Extended targetFirst, Extended targetSecond, InputFormat format,
                            double centralMeridian = 121.0);

// A set of common points the model cannot be fitted to; the message says why.
class FitError : public Error {
  public:
    using Error::Error;
};

struct PointResidual {
    double E = 0, N = 0, Length = 0;  // fitted minus given TWD97 TM2, metres
    bool HasLeaveOneOut = false;      // false when the other points do not determine the model
    double LooE = 0, LooN = 0, LooLength = 0;  // the same, fitted without this point
};

struct FitResult {
    Transformation Fitted;
    std::vector<double> Values;          // in ParameterKeys order, the file's units
    std::vector<double> StandardErrors;  // the same order and units
    double Sigma0 = 0;  // standard error of one fitted coordinate (metres), from the residuals
    int Redundancy = 0;
    double ConditionNumber = 0;  // of the column-scaled design matrix
    std::vector<PointResidual> Residuals;
};

// A fit whose parameters lie beyond their bounds only because the points do not determine
// them (helmert7 over an area too small to separate its rotations from its translations): not
// a mistake in the points. The fit is kept, to be shown; it cannot be applied.
class UndeterminedFitError : public FitError {
  public:
    UndeterminedFitError(const std::string& message, FitResult result)
        : FitError(message), result_(std::move(result)) {}
    const FitResult& Result() const { return result_; }

  private:
    FitResult result_;
};

// The fewest points that determine the model with one more to check it.
size_t MinimumPoints(Model model);

// Fits `model` by least squares (SVD of the column-scaled design matrix, coordinates centred on
// the points' mean). The frame models (shift3, helmert7) fit the GRS67 triples to the TWD97
// points' WGS84-frame triples, both at height 0, so that the result takes the shift's place in
// the chain; the plane models fit TM2 to TM2. Residuals are in TWD97 TM2 through the whole
// transformation. Throws FitError for too few points, duplicates, a badly conditioned set, or
// a solution beyond the parameters' bounds (ParameterBound); UndeterminedFitError when the
// parameters beyond them are undetermined (IsUndetermined).
FitResult FitTransformation(Model model, std::span<const CommonPoint> points,
                            double centralMeridian);

// Whether a fitted parameter's standard error says the points do not determine it, only its
// combination with others (as helmert7's translations, rotations and scale over an area as
// small as Taiwan): a twentieth of its bounds (ParameterBound) or more, e.g. 500 m for a
// translation.
bool IsUndetermined(Model model, size_t index, double standardError);

// Fitted minus given TWD97 TM2 of a point through `t`, as for a point left out of the fit
// (no leave-one-out values).
PointResidual ResidualOf(const Transformation& t, const CommonPoint& point);

}  // namespace kestrome
