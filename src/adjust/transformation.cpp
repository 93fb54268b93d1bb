/*
 * Describes the four transformation models in one table of keys and units, converts a model
 * between its stored form and a flat array of file values, writes and reads that array as text,
 * and applies the model to a point. The array index ties these together: a parameter's key, unit,
 * bound and value share it. Writing goes through ParameterValues. Reading first collects the
 * number lines, then looks up, checks and removes the model's keys, and builds the result with
 * FromParameterValues. Stored rotations are radians and the stored scale is a factor, while the
 * array holds arc-seconds and parts per million.
 */
#include "adjust/transformation.h"

#include <cmath>
#include <map>
#include <vector>

#include "geodesy/bounds.h"
#include "geodesy/errors.h"
#include "text/number_text.h"
#include "text/point_file.h"

namespace kestrome {
namespace {

// These are the words of the parameter file as well as the names in error messages, so renaming
// one makes files written with the old word unreadable. Their order fixes the indices used in
// ParameterValues and FromParameterValues.
constexpr const char* kShift3Keys[] = {"dx", "dy", "dz"};
constexpr const char* kHelmert7Keys[] = {"tx", "ty", "tz", "rx", "ry", "rz", "ds"};
constexpr const char* kPlane4Keys[] = {"te", "tn", "a", "b"};
constexpr const char* kAffine6Keys[] = {"te", "tn", "a", "b", "c", "d"};
// Each list runs parallel to its keys. ParameterBound compares these strings, so a unit also
// selects the bound: the empty unit stands for a plane model's linear term.
constexpr const char* kShift3Units[] = {"m", "m", "m"};
constexpr const char* kHelmert7Units[] = {"m", "m", "m", "\"", "\"", "\"", "ppm"};
constexpr const char* kPlane4Units[] = {"m", "m", "", ""};
constexpr const char* kAffine6Units[] = {"m", "m", "", "", "", ""};

struct ModelInfo {
    Model Kind;
    const char* Name;
    std::span<const char*const> Keys, Units;
};
// In the order of Model.
constexpr ModelInfo kModels[] = {
    {Model::Shift3, "shift3", kShift3Keys, kShift3Units},
    {Model::Helmert7, "helmert7", kHelmert7Keys, kHelmert7Units},
    {Model::Plane4, "plane4", kPlane4Keys, kPlane4Units},
    {Model::Affine6, "affine6", kAffine6Keys, kAffine6Units},
};

// Indexes by the enum's value, so a new model needs its row at the same position in kModels as in
// Model.
const ModelInfo& Info(Model model) { return kModels[static_cast<int>(model)]; }

std::string Number17(double v) { return FloatToStrF(v, 17, '.'); }

}  // namespace

const char* ModelName(Model model) { return Info(model).Name; }

Model ParseModel(std::string_view name) {
    // The match is exact, case included: "Shift3" is refused.
    for (const ModelInfo& m : kModels)
        if (name == m.Name) return m.Kind;
    throw Error("unknown model '" + std::string(name) + "' (shift3, helmert7, plane4 or affine6)");
}

bool IsPlaneModel(Model model) { return model == Model::Plane4 || model == Model::Affine6; }

std::span<const char* const> ParameterKeys(Model model) { return Info(model).Keys; }
std::span<const char* const> ParameterUnits(Model model) { return Info(model).Units; }

// The caller provides room for the model's keys, seven at most. For plane4 only A and C are given
// out, because FromParameterValues rebuilds the other two terms from them.
void ParameterValues(const Transformation& t, double* v) {
    const FrameTransformation& f = t.Frame;
    const PlaneTransformation& p = t.Plane;
    switch (t.Kind) {
        case Model::Shift3:
            v[0] = f.TX, v[1] = f.TY, v[2] = f.TZ;
            break;
        case Model::Helmert7:
            v[0] = f.TX, v[1] = f.TY, v[2] = f.TZ;
            v[3] = f.RX / kArcSecond, v[4] = f.RY / kArcSecond, v[5] = f.RZ / kArcSecond;
            // The factor less one, in millionths: Scale 1.000025 gives 25.
            v[6] = (f.Scale - 1) * 1e6;
            break;
        case Model::Plane4:
            v[0] = p.TE, v[1] = p.TN, v[2] = p.A, v[3] = p.C;
            break;
        case Model::Affine6:
            v[0] = p.TE, v[1] = p.TN, v[2] = p.A, v[3] = p.B, v[4] = p.C, v[5] = p.D;
            break;
    }
}

Transformation FromParameterValues(Model model, const double* v, double centralMeridian) {
    Transformation t;
    t.Kind = model;
    t.CentralMeridian = centralMeridian;
    switch (model) {
        case Model::Shift3:
            t.Frame = {v[0], v[1], v[2], 0, 0, 0, 1};
            break;
        case Model::Helmert7:
            t.Frame = {
                v[0],           v[1], v[2], v[3] * kArcSecond, v[4] * kArcSecond, v[5] * kArcSecond,
                1 + v[6] * 1e-6};
            break;
        case Model::Plane4:
            // The pair a, b fills all four linear terms: a = 0.00002 and b = 0.00001 give 0.00002,
            // -0.00001, 0.00001, 0.00002, which turns and scales the plane without shearing it.
            t.Plane = {v[0], v[1], v[2], -v[3], v[3], v[2]};
            break;
        case Model::Affine6:
            t.Plane = {v[0], v[1], v[2], v[3], v[4], v[5]};
            break;
    }
    return t;
}

double ParameterBound(Model model, size_t index) {
    const std::string_view unit = ParameterUnits(model)[index];
    if (unit == "m") return kMaxShift;  // 10 km, the bounds of -s
    if (unit == "\"") return 60;
    if (unit == "ppm") return 1000;
    return 1e-3;
}

void CheckParameterValue(Model model, size_t index, double value) {
    const double bound = ParameterBound(model, index);
    // The bounds themselves pass: for ry, 60 is accepted and 60.5 is not. A NaN fails both
    // comparisons and so reaches the throw.
    if (value >= -bound && value <= bound) return;
    const std::string_view unit = ParameterUnits(model)[index];
    const std::string unitText = unit == "m"     ? " m"
                                 : unit == "\""  ? "\""
                                 : unit == "ppm" ? " ppm"
                                                 : "";
    throw RangeError("'" + std::string(ParameterKeys(model)[index]) + "' " + FloatToStr(value) +
                     " is out of range (" + FloatToStr(-bound) + unitText + " to " +
                     FloatToStr(bound) + unitText + ")");
}

// `comment` must be a single line: only its start gets the "# ", so text after a line break would
// be read back as a key and value.
std::string WriteTransformationText(const Transformation& t, std::string_view comment) {
    std::string text = "# Kestrome transformation parameters, TWD67 (GRS67) to TWD97\n";
    if (!comment.empty()) text += "# " + std::string(comment) + "\n";
    text += "model " + std::string(ModelName(t.Kind)) + "\n";
    if (IsPlaneModel(t.Kind)) text += "central-meridian " + Number17(t.CentralMeridian) + "\n";
    // Seven is the count of helmert7, the largest model.
    double values[7];
    ParameterValues(t, values);
    const auto keys = ParameterKeys(t.Kind);
    for (size_t i = 0; i < keys.size(); ++i)
        text += std::string(keys[i]) + " " + Number17(values[i]) + "\n";
    return text;
}

Transformation ReadTransformationText(std::string_view text, const std::string& name) {
    struct Number {
        double Value;
        size_t Line;
    };
    // Keys are gathered without judging them, since the model line may come after the numbers.
    // Each keeps its line number so that a bounds error found later can still point to it.
    std::map<std::string, Number> numbers;
    std::string modelName;
    size_t lineNumber = 0, lastNumberLine = 0;
    const auto failAt = [&](size_t line, const std::string& message) {
        throw Error(name + ":" + std::to_string(line) + ": " + message);
    };
    // Notepad starts the UTF-8 files it saves with a byte order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    for (const std::string& line : SplitLines(text)) {
        ++lineNumber;
        const auto fail = [&](const std::string& message) { failAt(lineNumber, message); };
        const std::vector<std::string> items = SplitItems(line);
        if (items.empty() || items[0].empty() || items[0][0] == '#') continue;
        if (items.size() != 2) fail("expected \"key value\"");
        const std::string& key = items[0];
        if (key == "model") {
            if (!modelName.empty()) fail("a second model line");
            try {
                // Called only for its throw, so that an unknown name is reported with its line;
                // the model itself is resolved after the loop.
                ParseModel(items[1]);
            } catch (const Error& e) {
                fail(e.what());
            }
            modelName = items[1];
            continue;
        }
        double value = 0;
        try {
            value = static_cast<double>(StrToFloat(items[1], '.'));
        } catch (const Error& e) {
            fail(e.what());
        }
        // Tested after narrowing to double, so a number too large for a double is refused here
        // too.
        if (!std::isfinite(value)) fail("'" + items[1] + "' is out of range");
        if (!numbers.emplace(key, Number{value, lineNumber}).second)
            fail("a second '" + key + "' line");
        lastNumberLine = lineNumber;
    }
    // fit writes every line with its line end; a number at the very end without one may have
    // lost digits when the file was cut short.
    if (lastNumberLine != 0 && lastNumberLine == lineNumber && !text.empty() &&
        text.back() != '\n' && text.back() != '\r')
        failAt(lastNumberLine,
               "the file ends inside this line, without a line end: it may have been cut "
               "short; end the line if its number is whole");
    if (modelName.empty()) throw Error(name + ": no model line (model shift3, helmert7, ...)");
    const Model model = ParseModel(modelName);
    std::vector<std::string> wanted(ParameterKeys(model).begin(), ParameterKeys(model).end());
    // The meridian goes last, which keeps the indices before it equal to those of ParameterKeys. A
    // frame model does not ask for one, so a central-meridian line in its file is refused below.
    if (IsPlaneModel(model)) wanted.push_back("central-meridian");
    double values[8] = {};  // the parameters, then the central meridian
    for (size_t i = 0; i < wanted.size(); ++i) {
        auto it = numbers.find(wanted[i]);
        if (it == numbers.end())
            throw Error(name + ": " + modelName + " needs a '" + wanted[i] + "' line");
        values[i] = it->second.Value;
        try {
            if (i < ParameterKeys(model).size())
                CheckParameterValue(model, i, values[i]);
            else
                CheckedParameter(Parameter::CentralMeridian, values[i]);
        } catch (const Error& e) {
            failAt(it->second.Line, e.what());
        }
        // Removing each key once used leaves only those the model does not know, such as a dx line
        // in an affine6 file. The map is sorted, so the error names the first of them by spelling,
        // not by line.
        numbers.erase(it);
    }
    if (!numbers.empty())
        throw Error(name + ": '" + numbers.begin()->first + "' is not a parameter of " + modelName);
    // The meridian's index is the parameter count: 4 for plane4, 6 for affine6. The frame models'
    // files hold none, so those come back with 121.
    const double centralMeridian = IsPlaneModel(model) ? values[wanted.size() - 1] : 121.0;
    return FromParameterValues(model, values, centralMeridian);
}

// Only one of the two points is used: the plane models read grs67Grid, which must be about
// t.CentralMeridian, and the frame models read grs67.
GridPoint TransformToTwd97Grid(const Transformation& t, const GeographicPoint& grs67,
                               const GridPoint& grs67Grid) {
    if (IsPlaneModel(t.Kind)) return ApplyPlane(t.Plane, grs67Grid.Easting, grs67Grid.Northing);
    return FrameGrs67ToTwd97Grid(t.Frame, grs67, t.CentralMeridian);
}

}  // namespace kestrome
