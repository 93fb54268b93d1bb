#pragma once
// One conversion as a value: the source and target coordinate systems and the datum
// transformation between them. Built once per run, per layer or per row where the row says so;
// the window builds it from the parameter bar's record (ParameterBarConversion) at every
// conversion. The engine's stages read their central meridians and shift from it, never from
// process-wide state.
#include "geodesy/coordinates.h"
#include "geodesy/datum_registry.h"
#include "geodesy/plane_formula.h"

namespace kestrome {

// How a coordinate system writes a point: TM2 easting/northing, longitude/latitude in degrees,
// UTM easting/northing (WGS84 only) or geocentric X, Y, Z. Also the input form the command line
// and the pages read; the chains themselves read and write TM2 and longitude/latitude, and the
// Transformer (geodesy/transformer.h) takes UTM and X, Y, Z to and from longitude/latitude.
enum class Form { Tm2, LonLat, Utm, Xyz };
using InputFormat = Form;
inline bool IsFiniteInput(Form) { return true; }
// Whether a form is one the chains do not read or write themselves.
constexpr bool IsOuterForm(Form form) { return form == Form::Utm || form == Form::Xyz; }

// A datum with TM2 about a central meridian, longitude and latitude, UTM or X, Y, Z.
struct Crs {
    Datum Reference = Datum::Twd97;
    kestrome::Form Form = kestrome::Form::Tm2;
    double CentralMeridian = 121.0;  // degrees; the TM2 grid's, also for longitude/latitude;
                                     // UTM: the zone (0: each point's by its longitude)
};

// The three-parameter shift between the GRS67 and WGS84 frames: WGS84 X = GRS67 X + DX.
struct ShiftParameters {
    double DX = kGrs67Facts.DefaultShift[0];  // metres
    double DY = kGrs67Facts.DefaultShift[1];
    double DZ = kGrs67Facts.DefaultShift[2];
};

// A seven-parameter transformation between the GRS67 frame and the WGS84 frame, in place of the
// shift. Coordinate-frame rotation, written in the order of the chains' WGS84-TWD97 one:
//   X' = ((X + RZ·Y) - RY·Z)·Scale + TX
//   Y' = ((Y - RZ·X) + RX·Z)·Scale + TY
//   Z' = ((RY·X - RX·Y) + Z)·Scale + TZ
// With no rotation and Scale 1 it is the shift (X + TX, ...) bit for bit.
struct FrameTransformation {
    double TX = 0, TY = 0, TZ = 0;  // metres
    double RX = 0, RY = 0, RZ = 0;  // radians
    double Scale = 1;               // factor
};

enum class TransformationKind {
    None,   // within one datum
    Shift,  // the three-parameter shift (-s, a named set, or the parameter bar)
    Frame,  // a fitted seven-parameter transformation
    Plane,  // a transformation of the TM2 grid (the published formula or a fitted one)
};

struct DatumTransformation {
    TransformationKind Kind = TransformationKind::Shift;
    ShiftParameters Shift;
    FrameTransformation Frame;
    PlaneTransformation Plane{};
    double PlaneMeridian = 121.0;      // the grid the plane transformation holds on
    bool PlaneMainIslandOnly = false;  // the published formula: a point off the island is warned
};

struct Conversion {
    Crs Source;
    Crs Target;
    DatumTransformation Transformation;
};

// Passed to the watched stages alongside their coordinates (see Watched): always usable.
inline bool IsFiniteInput(const Conversion&) { return true; }

// The conversion from `source` to `target` that the parameter bar's record describes now: its
// central meridian for both grids, its shift.
Conversion ParameterBarConversion(Datum source, Datum target);

}  // namespace kestrome
