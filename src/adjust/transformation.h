#pragma once
// A fitted TWD67 -> TWD97 transformation: its model, its parameters, and its text file (the
// PARAMS file that `kestrome-convert fit --output` writes and `--transform` reads).
//
// The file is plain text, one "key value" per line; "#" starts a comment line:
//   model shift3     dx dy dz                  metres, geocentric GRS67 -> WGS84 frame (-s)
//   model helmert7   tx ty tz                  metres
//                    rx ry rz                  arc-seconds, coordinate-frame rotation
//                    ds                        scale difference, parts per million
//   model plane4     te tn a b                 E' = E + te + a·E - b·N, N' = N + tn + b·E + a·N
//   model affine6    te tn a b c d             E' = E + te + a·E + b·N, N' = N + tn + c·E + d·N
//   central-meridian DEG                       plane4 and affine6: the TM2 grid of E and N
// Numbers are written with 17 significant digits, so reading gives back the same values.
#include <span>
#include <string>
#include <string_view>

#include "geodesy/frame_transformation.h"
#include "geodesy/plane_formula.h"

namespace kestrome {

inline constexpr double kArcSecond = 3.14159265358979323846 / (180.0 * 3600.0);  // radians

enum class Model { Shift3, Helmert7, Plane4, Affine6 };

const char* ModelName(Model model);
// The model of that name; throws Error naming the models when there is none.
Model ParseModel(std::string_view name);
// Whether the model works on the TM2 plane (otherwise between the Cartesian frames).
bool IsPlaneModel(Model model);

struct Transformation {
    Model Kind = Model::Shift3;
    FrameTransformation Frame;       // shift3, helmert7
    PlaneTransformation Plane{};     // plane4, affine6
    double CentralMeridian = 121.0;  // plane4, affine6
};

// The values of the model as the file holds them (rotations in arc-seconds, scale in ppm),
// and back.
std::span<const char* const> ParameterKeys(Model model);
std::span<const char* const> ParameterUnits(Model model);       // "m", "\"", "ppm" or ""
void ParameterValues(const Transformation& t, double* values);  // in ParameterKeys order
Transformation FromParameterValues(Model model, const double* values, double centralMeridian);

// The bounds of a parameter as the file holds it, in its unit: translations within 10 km (for
// shift3, the bounds of -s), rotations within 60", the scale within 1000 ppm, and the plane
// models' linear terms within 0.001. Values beyond them come from a damaged file or a failed
// fit, and would turn every point into a plausible-looking absurd number.
double ParameterBound(Model model, size_t index);
// Throws RangeError "'KEY' VALUE is out of range (-BOUND to BOUND UNIT)" beyond the bounds.
void CheckParameterValue(Model model, size_t index, double value);

std::string WriteTransformationText(const Transformation& t, std::string_view comment);
// Throws Error "NAME:LINE: message" (or "NAME: message") for a file that does not hold one
// complete transformation within the bounds above, or whose last number line has no line end
// (the file may have been cut short inside the number).
Transformation ReadTransformationText(std::string_view text, const std::string& name);

// TWD97 TM2 of a GRS67 point: the frame models through the chain (height 0), projected about
// t.CentralMeridian, the plane models on the grid.
GridPoint TransformToTwd97Grid(const Transformation& t, const GeographicPoint& grs67,
                               const GridPoint& grs67Grid);

}  // namespace kestrome
