#include "adjust/fit.h"

#include <Eigen/Dense>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "geodesy/cartesian.h"
#include "geodesy/frame_transformation.h"
#include "geodesy/tm2.h"
#include "text/number_text.h"

namespace kestrome {
namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

// Beyond this the scaled design matrix leaves some parameter combination undetermined.
constexpr double kMaxConditionNumber = 1e6;
// The second step works with the parameters as written (translations at the grid's origin, far
// from the points), which correlates them more; whether the points determine the model is
// decided by the first, centred step.
constexpr double kMaxStepConditionNumber = 1e8;

int Dimension(Model m) { return IsPlaneModel(m) ? 2 : 3; }
int ParameterCount(Model m) { return static_cast<int>(ParameterKeys(m).size()); }

// The coordinates the model is fitted in: the source point and the target minus the source.
struct FitPoint {
    Extended Source[3];
    double Difference[3];
};

FitPoint ToFitSpace(Model model, const CommonPoint& p) {
    FitPoint f{};
    if (IsPlaneModel(model)) {
        f.Source[0] = p.SourceGrid.Easting;
        f.Source[1] = p.SourceGrid.Northing;
        f.Difference[0] = static_cast<double>(p.TargetGrid.Easting - p.SourceGrid.Easting);
        f.Difference[1] = static_cast<double>(p.TargetGrid.Northing - p.SourceGrid.Northing);
        return f;
    }
    const CartesianTriple s = Grs67GeodeticToCartesian(p.Source.Longitude, p.Source.Latitude, 0);
    const CartesianTriple t = Twd97GeographicToWgs84Frame(p.Target);
    f.Source[0] = s.X, f.Source[1] = s.Y, f.Source[2] = s.Z;
    f.Difference[0] = static_cast<double>(t.X - s.X);
    f.Difference[1] = static_cast<double>(t.Y - s.Y);
    f.Difference[2] = static_cast<double>(t.Z - s.Z);
    return f;
}

// The design rows of one point: target - source = (M - I)·c + u, with c the source relative to
// the centre, u the translation at the centre, and M - I linear in the unknowns
// (u..., then the model's own: helmert7 m, b, c, d as S-1, S·RZ, S·RY, S·RX).
void DesignRows(Model model, const double* c, double* rows /* dim x count, row-major */) {
    const int n = ParameterCount(model), dim = Dimension(model);
    for (int i = 0; i < dim * n; ++i) rows[i] = 0;
    for (int k = 0; k < dim; ++k) rows[k * n + k] = 1;
    double* x = rows;
    double* y = rows + n;
    double* z = rows + 2 * n;
    switch (model) {
        case Model::Shift3:
            break;
        case Model::Helmert7:
            x[3] = c[0], x[4] = c[1], x[5] = -c[2];
            y[3] = c[1], y[4] = -c[0], y[6] = c[2];
            z[3] = c[2], z[5] = c[0], z[6] = -c[1];
            break;
        case Model::Plane4:
            x[2] = c[0], x[3] = -c[1];
            y[2] = c[1], y[3] = c[0];
            break;
        case Model::Affine6:
            x[2] = c[0], x[3] = c[1];
            y[4] = c[0], y[5] = c[1];
            break;
    }
}

// The file's values (ParameterKeys order) of a solution q about `centre`.
VectorXd FileValues(Model model, const VectorXd& q, const Extended* centre) {
    const int n = ParameterCount(model), dim = Dimension(model);
    // Translation at the origin: u - (M - I)·centre, where (M - I)·centre is the design rows
    // at the centre applied to q, less u.
    double centreRows[3 * 7];
    double centreD[3] = {static_cast<double>(centre[0]), static_cast<double>(centre[1]),
                         dim == 3 ? static_cast<double>(centre[2]) : 0.0};
    DesignRows(model, centreD, centreRows);
    VectorXd v(n);
    for (int k = 0; k < dim; ++k) {
        double moved = 0;
        for (int j = dim; j < n; ++j) moved += centreRows[k * n + j] * q(j);
        v(k) = q(k) - moved;
    }
    if (model == Model::Helmert7) {
        const double scale = 1 + q(3);
        v(3) = q(6) / scale / kArcSecond;  // rx
        v(4) = q(5) / scale / kArcSecond;  // ry
        v(5) = q(4) / scale / kArcSecond;  // rz
        v(6) = q(3) * 1e6;                 // ds, ppm
    } else {
        for (int j = dim; j < n; ++j) v(j) = q(j);
    }
    return v;
}

struct Solution {
    VectorXd X;
    MatrixXd CovarianceFactor;  // (A^T A)^-1
    double ConditionNumber;
};

// Least squares of a·x = l by SVD of the column-scaled design; nullopt when badly conditioned.
std::optional<Solution> Solve(const MatrixXd& a, const VectorXd& l,
                              double maxCondition = kMaxConditionNumber) {
    const VectorXd scale = a.colwise().norm().transpose();
    Solution sol;
    sol.ConditionNumber = INFINITY;
    if ((scale.array() == 0).any()) return std::nullopt;
    const auto unscale = scale.cwiseInverse().asDiagonal();
    Eigen::JacobiSVD<MatrixXd> svd(a * unscale, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const VectorXd& s = svd.singularValues();
    if (s(s.size() - 1) > 0) sol.ConditionNumber = s(0) / s(s.size() - 1);
    if (!(sol.ConditionNumber <= maxCondition)) return std::nullopt;
    sol.X = unscale * svd.solve(l);
    const MatrixXd vs = svd.matrixV() * s.cwiseInverse().asDiagonal();
    sol.CovarianceFactor = unscale * (vs * vs.transpose()) * unscale;
    return sol;
}

struct System {
    MatrixXd A;
    VectorXd L;
};

System BuildSystem(Model model, const std::vector<FitPoint>& fit, const Extended* centre) {
    const int n = ParameterCount(model), dim = Dimension(model);
    System s{MatrixXd(fit.size() * dim, n), VectorXd(fit.size() * dim)};
    size_t row = 0;
    double rows[3 * 7];
    for (size_t i = 0; i < fit.size(); ++i) {
        double c[3] = {};
        for (int k = 0; k < dim; ++k) c[k] = static_cast<double>(fit[i].Source[k] - centre[k]);
        DesignRows(model, c, rows);
        for (int k = 0; k < dim; ++k, ++row) {
            for (int j = 0; j < n; ++j) s.A(row, j) = rows[k * n + j];
            s.L(row) = fit[i].Difference[k];
        }
    }
    return s;
}

// TM2 residuals (fitted minus given, E then N per point) of the file's values `v`.
VectorXd GridResiduals(Model model, const VectorXd& v, std::span<const CommonPoint> points,
                       double centralMeridian) {
    const Transformation t = FromParameterValues(model, v.data(), centralMeridian);
    VectorXd r(2 * points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const GridPoint g = TransformToTwd97Grid(t, points[i].Source, points[i].SourceGrid);
        r(2 * i) = static_cast<double>(g.Easting - points[i].TargetGrid.Easting);
        r(2 * i + 1) = static_cast<double>(g.Northing - points[i].TargetGrid.Northing);
    }
    return r;
}

// d(residuals)/d(values) by central differences, with steps that move a point by centimetres.
MatrixXd GridJacobian(Model model, const VectorXd& v, std::span<const CommonPoint> points,
                      double centralMeridian) {
    const auto units = ParameterUnits(model);
    MatrixXd j(2 * points.size(), v.size());
    for (int k = 0; k < v.size(); ++k) {
        const std::string_view unit = units[k];
        const double h = unit == "m" ? 0.01 : unit == "\"" ? 1e-3 : unit == "ppm" ? 1e-2 : 1e-8;
        VectorXd up = v, down = v;
        up(k) += h;
        down(k) -= h;
        j.col(k) = (GridResiduals(model, up, points, centralMeridian) -
                    GridResiduals(model, down, points, centralMeridian)) /
                   (2 * h);
    }
    return j;
}

void CheckDuplicates(std::span<const CommonPoint> points) {
    std::map<std::string, size_t> names;
    std::map<std::pair<long long, long long>, size_t> sources, targets;
    const auto key = [](const GridPoint& g) {  // to the millimetre
        return std::pair{std::llround(static_cast<double>(g.Easting) * 1000),
                         std::llround(static_cast<double>(g.Northing) * 1000)};
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const CommonPoint& p = points[i];
        if (!names.emplace(p.Name, i).second)
            throw FitError("point name '" + p.Name + "' appears twice");
        const auto check = [&](auto& seen, const GridPoint& g, const char* datum) {
            auto [it, fresh] = seen.emplace(key(g), i);
            if (!fresh)
                throw FitError("points '" + points[it->second].Name + "' and '" + p.Name +
                               "' have the same " + datum + " coordinates");
        };
        check(sources, p.SourceGrid, "TWD67");
        check(targets, p.TargetGrid, "TWD97");
    }
}

}  // namespace

CommonPoint MakeCommonPoint(std::string name, Extended sourceFirst, Extended sourceSecond,
                            Extended targetFirst, Extended targetSecond, InputFormat format,
                            double centralMeridian) {
    CommonPoint p;
    p.Name = std::move(name);
    if (format == InputFormat::Tm2) {
        p.SourceGrid = {sourceFirst, sourceSecond};
        p.TargetGrid = {targetFirst, targetSecond};
        p.Source = Grs67Tm2ToGeographic(sourceFirst, sourceSecond, centralMeridian);
        p.Target = Grs80Tm2ToGeographic(targetFirst, targetSecond, centralMeridian);
    } else {
        p.Source = {sourceFirst, sourceSecond};
        p.Target = {targetFirst, targetSecond};
        p.SourceGrid = Grs67GeodeticToTm2(sourceFirst, sourceSecond, centralMeridian);
        p.TargetGrid = Grs80GeodeticToTm2(targetFirst, targetSecond, centralMeridian);
    }
    return p;
}

size_t MinimumPoints(Model model) {
    switch (model) {
        case Model::Shift3:
            return 2;
        case Model::Plane4:
            return 3;
        case Model::Helmert7:
        case Model::Affine6:
            return 4;
    }
    return 0;
}

namespace {

// Points that do not determine the model on the TM2 grid, in the words of the model: a frame
// model meets the plane only through the horizontal coordinates, a plane model is fixed by the
// spread of the points alone.
FitError UndeterminedOnTheGrid(Model model) {
    const std::string head = "the common points' horizontal coordinates do not determine the " +
                             std::string(ModelName(model)) +
                             " parameters (their heights are not known): ";
    switch (model) {
        case Model::Shift3:
            return FitError(head +
                            "they lie over too small an area; fit plane4, or add points spread "
                            "over a larger area");
        case Model::Helmert7:
            return FitError(head +
                            "they lie on a line or over too small an area; fit plane4, affine6 "
                            "or shift3, or add points spread over a larger area");
        case Model::Plane4:
            return FitError(
                "the common points do not determine the plane4 parameters: they lie too close "
                "together to fix its scale and rotation; add points spread over a larger area");
        case Model::Affine6:
            return FitError(
                "the common points do not determine the affine6 parameters: they lie on a line or "
                "too close together to fix its scales and shear; fit plane4, or add points "
                "spread over a larger area");
    }
    return FitError("the common points do not determine the " + std::string(ModelName(model)) +
                    " parameters");
}

}  // namespace

FitResult FitTransformation(Model model, std::span<const CommonPoint> points,
                            double centralMeridian) {
    const size_t minimum = MinimumPoints(model);
    if (points.size() < minimum)
        throw FitError(std::string(ModelName(model)) + " needs at least " +
                       std::to_string(minimum) + " common points (" + std::to_string(minimum - 1) +
                       " to determine its " + std::to_string(ParameterCount(model)) +
                       " parameters and 1 more to check them); there " +
                       (points.size() == 1 ? "is " : "are ") + std::to_string(points.size()));
    CheckDuplicates(points);

    // First the linear fit in the model's own space: it decides whether the points determine
    // the model, and starts the second step.
    const int dim = Dimension(model);
    std::vector<FitPoint> fit;
    fit.reserve(points.size());
    for (const CommonPoint& p : points) fit.push_back(ToFitSpace(model, p));
    Extended centre[3] = {};
    for (const FitPoint& f : fit)
        for (int k = 0; k < dim; ++k) centre[k] += f.Source[k];
    for (int k = 0; k < dim; ++k) centre[k] /= static_cast<Extended>(fit.size());
    const System system = BuildSystem(model, fit, centre);
    const std::optional<Solution> linear = Solve(system.A, system.L);
    const FitError undetermined("the common points do not determine the " +
                                std::string(ModelName(model)) +
                                " parameters: they lie on a line or too close together; add "
                                "points spread over the area");
    if (!linear) throw undetermined;

    // Then Gauss-Newton on the TWD97 TM2 residuals of the whole transformation, which is what
    // a conversion gives: the frame models pass through the chain, where the height is dropped,
    // so their linear fit (both heights 0) is only nearly the best.
    VectorXd values = FileValues(model, linear->X, centre);
    VectorXd residuals;
    MatrixXd jacobian;
    std::optional<Solution> step;
    for (int iteration = 0; iteration < 10; ++iteration) {
        residuals = GridResiduals(model, values, points, centralMeridian);
        jacobian = GridJacobian(model, values, points, centralMeridian);
        step = Solve(jacobian, residuals, kMaxStepConditionNumber);
        if (!step) break;
        values -= step->X;
        if ((jacobian * step->X).cwiseAbs().maxCoeff() < 1e-7) break;
    }
    residuals = GridResiduals(model, values, points, centralMeridian);
    if (!step) throw UndeterminedOnTheGrid(model);

    FitResult result;
    const int n = ParameterCount(model);
    result.Values.assign(values.data(), values.data() + n);
    result.ConditionNumber = step->ConditionNumber;
    result.Redundancy = static_cast<int>(residuals.size()) - n;
    result.Sigma0 = std::sqrt(residuals.squaredNorm() / result.Redundancy);
    for (int j = 0; j < n; ++j)
        result.StandardErrors.push_back(result.Sigma0 * std::sqrt(step->CovarianceFactor(j, j)));
    // What --transform would refuse to read is no solution either. Beyond the bounds, an
    // undetermined parameter says the points cover too small an area, not that one is wrong:
    // that fit is finished, to be shown, and then refused.
    std::string tooSmallArea;
    for (int j = 0; j < n && tooSmallArea.empty(); ++j) {
        try {
            CheckParameterValue(model, j, result.Values[j]);
        } catch (const Error& e) {
            if (!IsUndetermined(model, j, result.StandardErrors[j]))
                throw FitError("the common points do not determine the " +
                               std::string(ModelName(model)) +
                               " parameters within their bounds: " + e.what() +
                               "; check the points for a mistake, such as the coordinates of "
                               "another mark or another datum");
            tooSmallArea = "the common points spread over too small an area to " +
                           std::string(model == Model::Helmert7
                                           ? "separate helmert7's rotations from its translations: "
                                           : "determine the " + std::string(ModelName(model)) +
                                                 " parameters: ") +
                           e.what() + " with a standard error of " +
                           FloatToStrF(result.StandardErrors[j], 3) +
                           (IsPlaneModel(model) ? "; add points spread over a larger area"
                                                : "; fit plane4 or affine6");
        }
    }
    result.Fitted = FromParameterValues(model, values.data(), centralMeridian);

    // Leave-one-out: the other points' fit, as one Gauss-Newton step from the whole set's
    // solution (exact for the plane models, which are linear). Without point i's rows J_i the
    // step is C J_i^T (I - H_ii)^-1 r_i, with C = (J^T J)^-1 from the decomposition and
    // H_ii = J_i C J_i^T; the other points do not determine the model when I - H_ii is singular.
    const MatrixXd& c = step->CovarianceFactor;
    result.Residuals.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        PointResidual& r = result.Residuals[i];
        r.E = residuals(2 * i);
        r.N = residuals(2 * i + 1);
        r.Length = std::hypot(r.E, r.N);
        const MatrixXd ji = jacobian.middleRows(2 * i, 2);
        const Eigen::Matrix2d keep = Eigen::Matrix2d::Identity() - ji * c * ji.transpose();
        if (std::fabs(keep.determinant()) < 1e-9) continue;
        const VectorXd looValues =
            values + c * ji.transpose() * keep.inverse() * residuals.segment(2 * i, 2);
        const VectorXd own = GridResiduals(model, looValues, points.subspan(i, 1), centralMeridian);
        r.HasLeaveOneOut = true;
        r.LooE = own(0);
        r.LooN = own(1);
        r.LooLength = std::hypot(r.LooE, r.LooN);
    }
    if (!tooSmallArea.empty()) throw UndeterminedFitError(tooSmallArea, std::move(result));
    return result;
}

bool IsUndetermined(Model model, size_t index, double standardError) {
    return !(standardError < ParameterBound(model, index) / 20);
}

PointResidual ResidualOf(const Transformation& t, const CommonPoint& point) {
    const GridPoint g = TransformToTwd97Grid(t, point.Source, point.SourceGrid);
    PointResidual r;
    r.E = static_cast<double>(g.Easting - point.TargetGrid.Easting);
    r.N = static_cast<double>(g.Northing - point.TargetGrid.Northing);
    r.Length = std::hypot(r.E, r.N);
    return r;
}

}  // namespace kestrome
