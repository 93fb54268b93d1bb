#include "cli/transform_setup.h"

#include <fstream>
#include <sstream>

#include "adjust/transformation.h"
#include "geodesy/bounds.h"
#include "geodesy/errors.h"
#include "geodesy/shift_sets.h"
#include "geodesy/tm2.h"
#include "text/number_text.h"

namespace kestrome::cli {

PlaneConversion::PlaneConversion(const PlaneTransformation& plane, Datum source,
                                 OutputPrecision precision, bool mainIslandOnly,
                                 double centralMeridian)
    : plane_(plane),
      source_(source),
      precision_(precision),
      mainIslandOnly_(mainIslandOnly),
      centralMeridian_(centralMeridian) {}

GeographicPoint PlaneConversion::Convert(Extended first, Extended second, std::string& out,
                                         std::string& warning) const {
    const bool forward = source_ == Datum::Grs67;
    const GridPoint p =
        forward ? ApplyPlane(plane_, first, second) : ApplyPlaneInverse(plane_, first, second);
    // The result must mean a place on its own ellipsoid, or the line fails.
    const GeographicPoint result =
        forward ? Grs80Tm2ToGeographic(p.Easting, p.Northing, centralMeridian_)
                : Grs67Tm2ToGeographic(p.Easting, p.Northing, centralMeridian_);
    if (mainIslandOnly_) {
        const Extended longitude = forward ? Grs67Tm2ToLongitude(first, second, centralMeridian_)
                                           : Grs80Tm2ToLongitude(first, second, centralMeridian_);
        if (longitude < 119.9L)
            warning = "longitude " + FloatToStrF(longitude, 7) +
                      " is west of 119.9E, outside the main island, where the plane formula "
                      "does not hold";
    }
    out += FloatToStrF(NarrowToDouble(p.Easting), precision_.First, '.');
    out += ' ';
    out += FloatToStrF(NarrowToDouble(p.Northing), precision_.Second, '.');
    return result;
}

namespace {

Transformation ReadTransformationFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw UsageError(FileError(name).what());
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return ReadTransformationText(text.str(), name);
    } catch (const Error& e) {
        throw UsageError(e.what());
    }
}

// A plane transformation holds between the TM2 grids of GRS67 and TWD97 on one meridian.
void CheckPlaneUse(const Options& o, double centralMeridian, const std::string& what) {
    if (o.From == Datum::Wgs84 || o.To == Datum::Wgs84)
        throw UsageError(what + " converts between grs67 and twd97 only, not wgs84");
    if (o.From == o.To)
        throw UsageError(what + " converts between grs67 and twd97, not within one datum");
    if (o.Input != InputFormat::Tm2 || !o.GridOutput)
        throw UsageError(what + " works on TM2 coordinates: leave out -i lonlat and -t lonlat");
    if (o.CentralMeridian != centralMeridian)
        throw UsageError(what + " holds on central meridian " + FloatToStr(centralMeridian) +
                         " (give -m " + FloatToStr(centralMeridian) + ")");
    if (o.TargetCentralMeridian != centralMeridian)
        throw UsageError(what + " holds on central meridian " + FloatToStr(centralMeridian) +
                         " for both grids (leave out --target-meridian)");
    if (o.Stages) throw UsageError(what + " has no chain stages to write (leave out --stages)");
}

}  // namespace

namespace {

// The run's conversion: FROM and TO with their formats and meridians, and the shift of -s (none
// within one datum).
Conversion ConversionOf(const Options& o) {
    Conversion c;
    c.Source = {o.From, o.From != Datum::Wgs84 && o.Input == InputFormat::Tm2, o.CentralMeridian};
    c.Target = {o.To, o.To != Datum::Wgs84 && o.GridOutput, o.TargetCentralMeridian};
    c.Transformation.Shift = {o.DX, o.DY, o.DZ};
    if (o.From == o.To) c.Transformation.Kind = TransformationKind::None;
    return c;
}

}  // namespace

PreparedConversion PrepareConversion(Options& o) {
    PreparedConversion prepared;
    prepared.Chain = FindChain(o.From, o.To);
    prepared.Value = ConversionOf(o);
    const OutputPrecision precision =
        BatchPrecision(BatchSettings{prepared.Chain, InputFormat::Tm2, true, o.Precision, {}});
    if (o.Plane4) {
        CheckPlaneUse(o, 121.0, "--method plane4");
        prepared.Replacement =
            std::make_unique<PlaneConversion>(PublishedPlane4, o.From, precision, true, 121.0);
        prepared.Value.Transformation.Kind = TransformationKind::Plane;
        prepared.Value.Transformation.Plane = PublishedPlane4;
        return prepared;
    }
    if (o.TransformFile.empty()) return prepared;

    const Transformation t = ReadTransformationFile(o.TransformFile);
    const std::string what = o.TransformFile + " (" + ModelName(t.Kind) + ")";
    if (IsPlaneModel(t.Kind)) {
        CheckPlaneUse(o, t.CentralMeridian, what);
        prepared.Replacement =
            std::make_unique<PlaneConversion>(t.Plane, o.From, precision, false, t.CentralMeridian);
        prepared.Value.Transformation.Kind = TransformationKind::Plane;
        prepared.Value.Transformation.Plane = t.Plane;
        prepared.Value.Transformation.PlaneMeridian = t.CentralMeridian;
        return prepared;
    }
    if (o.From != Datum::Grs67 && o.To != Datum::Grs67)
        throw UsageError(what + " links grs67 with wgs84 or twd97: FROM or TO must be grs67");
    if (o.From == o.To)
        throw UsageError(what + " links grs67 with wgs84 or twd97, not within one datum");
    if (t.Kind == Model::Shift3) {
        try {
            o.DX = CheckedParameter(Parameter::DX, t.Frame.TX);
            o.DY = CheckedParameter(Parameter::DY, t.Frame.TY);
            o.DZ = CheckedParameter(Parameter::DZ, t.Frame.TZ);
        } catch (const Error& e) {
            throw UsageError(what + ": " + e.what());
        }
        prepared.Value.Transformation.Shift = {o.DX, o.DY, o.DZ};
    } else {
        prepared.Value.Transformation.Kind = TransformationKind::Frame;
        prepared.Value.Transformation.Frame = t.Frame;
        prepared.Chain = FrameTransformationChain(o.From, o.To);
    }
    return prepared;
}

std::string TransformHelpText() {
    std::string text =
        "Named shift sets for -s (GRS67 to WGS84, metres), with the accuracy a\n"
        "published comparison on common points found (see the README):\n";
    for (const ShiftSet& set : ShiftSets()) {
        std::string line = "  " + std::string(set.Name);
        line.resize(17, ' ');
        line += std::string(set.DX) + "," + set.DY + "," + set.DZ;
        text += line + "\n    " + set.Use + "; " + set.Accuracy + "\n";
    }
    text +=
        "--method plane4: X97 = X67 + 807.8 + A*X67 + B*Y67, Y97 = Y67 - 248.6 + A*Y67 +\n"
        "  B*X67 (X easting, A 0.00001549, B 0.000006521); published for the main island,\n"
        "  about 1.0 m mean and 1.5 m max there; twd97 to grs67 solves it exactly.\n"
        "fit: least squares from common points (name E67 N67 E97 N97 per line, or\n"
        "  longitudes and latitudes with -i lonlat); writes parameters, standard errors,\n"
        "  residuals and leave-one-out residuals; --output PARAMS for --transform.\n"
        "  See kestrome-convert fit --help.\n";
    return text;
}

}  // namespace kestrome::cli
