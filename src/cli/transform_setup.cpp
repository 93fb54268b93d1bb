/*
 * Turns the parsed options into the Transformer that a run uses. PrepareConversion first builds a
 * Conversion from the datums, formats, meridians and the -s shift, then asks TransformationGiven
 * for a plane, shift or frame to use in place of that shift. What it gets is checked against FROM
 * and TO before the Transformer is built. The file, range and compatibility failures caught or
 * found here leave as UsageError.
 */
#include "cli/transform_setup.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include "adjust/transformation.h"
#include "geodesy/bounds.h"
#include "geodesy/errors.h"
#include "geodesy/plane_rules.h"
#include "geodesy/shift_sets.h"
#include "platform/files.h"
#include "text/number_text.h"

namespace kestrome::cli {

namespace {

Transformation ReadTransformationFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        // Read before FileError is built, since a library call in between may overwrite errno.
        const std::string why = ErrorText(errno);
        throw UsageError(FileError(name).what() + (": " + why));
    }
    std::ostringstream text;
    // An empty file inserts nothing, which sets the failbit of this stream only; str() then gives
    // an empty string and the parser decides what that means.
    text << in.rdbuf();
    try {
        return ReadTransformationText(text.str(), name);
    } catch (const Error& e) {
        throw UsageError(e.what());
    }
}

// The run's conversion: FROM and TO with their formats and meridians, and the shift of -s (none
// within one datum).
Conversion ConversionOf(const Options& o) {
    Conversion c;
    c.Source.CentralMeridian = o.CentralMeridian;
    c.Target.CentralMeridian = o.TargetCentralMeridian;
    c.Transformation.Shift = {o.DX, o.DY, o.DZ};
    // The result overwrites c, so the outer forms and the UTM zones have to be set after this
    // call, which learns of such an input only that it is not TM2.
    c = ConversionBetween(o.From, o.Input == InputFormat::Tm2, o.To, o.GridOutput, c);
    // UTM and X, Y, Z: a UTM system's CentralMeridian is its zone; a UTM source's -m is its own,
    // so a UTM target's comes from TO's code or else from each point's longitude.
    if (IsOuterForm(o.Input)) c.Source.Form = o.Input;
    if (IsOuterForm(o.Target)) c.Target.Form = o.Target;
    // With 51 in UtmZone and no TargetUtmZone, a UTM source gets 51 and its UTM target 0, while a
    // source in another form hands the 51 to the UTM target.
    if (o.Input == Form::Utm) c.Source.CentralMeridian = o.UtmZone;
    if (o.Target == Form::Utm)
        c.Target.CentralMeridian = o.TargetUtmZone        ? o.TargetUtmZone
                                   : o.Input == Form::Utm ? 0
                                                          : o.UtmZone;
    return c;
}

}  // namespace

// Plane4 is tested first, so with it set the file of --transform is not opened.
std::optional<GivenTransformation> TransformationGiven(const Options& o) {
    GivenTransformation given;
    DatumTransformation& value = given.Value;
    if (o.Plane4) {
        given.Name = "--method plane4";
        // Set only for the published formula; a plane read from a file keeps the field's default.
        value.PlaneMainIslandOnly = true;
        value.Kind = TransformationKind::Plane;
        value.Plane = PublishedPlane4;
        value.PlaneMeridian = 121.0;
        return given;
    }
    if (o.TransformFile.empty()) return std::nullopt;
    const Transformation t = ReadTransformationFile(o.TransformFile);
    // Composed before the shift is checked, so that the range error below can begin with the file
    // and its model.
    given.Name = o.TransformFile + " (" + ModelName(t.Kind) + ")";
    if (IsPlaneModel(t.Kind)) {
        value.Kind = TransformationKind::Plane;
        value.Plane = t.Plane;
        value.PlaneMeridian = t.CentralMeridian;
    } else if (t.Kind == Model::Shift3) {
        value.Kind = TransformationKind::Shift;
        try {
            value.Shift = {CheckedParameter(Parameter::DX, t.Frame.TX),
                           CheckedParameter(Parameter::DY, t.Frame.TY),
                           CheckedParameter(Parameter::DZ, t.Frame.TZ)};
        } catch (const Error& e) {
            throw UsageError(given.Name + ": " + e.what());
        }
    } else {
        value.Kind = TransformationKind::Frame;
        value.Frame = t.Frame;
    }
    return given;
}

Transformer PrepareConversion(Options& o) {
    Conversion conversion = ConversionOf(o);
    const std::optional<GivenTransformation> given = TransformationGiven(o);
    if (!given) return Transformer(conversion);
    const DatumTransformation& t = given->Value;
    if (t.Kind == TransformationKind::Plane) {
        try {
            CheckPlaneUse(conversion, t.PlaneMeridian, !o.Table.ZoneColumn.empty(), o.Stages,
                          given->Name);
        } catch (const UsageConflict& e) {
            throw UsageError(e);
        }
        // Replaces the whole transformation, the -s shift included, and so carries the plane's
        // meridian and its main-island mark along.
        conversion.Transformation = t;
        return Transformer(conversion);
    }
    // Together with the next test this leaves exactly one side on grs67: wgs84 to twd97 stops
    // here, while grs67 to grs67 passes here and stops there.
    if (o.From != Datum::Grs67 && o.To != Datum::Grs67)
        throw UsageError(UsageConflict(
            given->Name + " links grs67 with wgs84 or twd97: FROM or TO must be grs67",
            {{"transformation-needs-grs67", {given->Name}}}));
    if (o.From == o.To)
        throw UsageError(
            UsageConflict(given->Name + " links grs67 with wgs84 or twd97, not within one datum",
                          {{"transformation-within-datum", {given->Name}}}));
    if (t.Kind == TransformationKind::Shift) {
        // ConversionOf has already copied the old shift, so changing the options alone would not
        // reach the conversion; both are set to keep them equal.
        o.DX = t.Shift.DX;
        o.DY = t.Shift.DY;
        o.DZ = t.Shift.DZ;
        conversion.Transformation.Shift = t.Shift;
    } else {
        conversion.Transformation.Kind = TransformationKind::Frame;
        conversion.Transformation.Frame = t.Frame;
    }
    return Transformer(conversion);
}

std::string TransformHelpText() {
    std::string text =
        "Named shift sets for -s (GRS67 to WGS84, metres), with the accuracy a\n"
        "published comparison on common points found (see docs/accuracy.md):\n";
    for (const ShiftSet& set : ShiftSets()) {
        std::string line = "  " + std::string(set.Name);
        // Pads to column 17 so that the shifts line up: a 6-letter name after its indent of 2 gets
        // 9 spaces. A name longer than 15 characters would be cut.
        line.resize(17, ' ');
        line += std::string(set.DX) + "," + set.DY + "," + set.DZ;
        text += line + "\n    " + set.Use + "; " + set.Accuracy + "\n";
    }
    // Fixed text that does not follow PublishedPlane4, so a change of the coefficients there has
    // to be repeated here.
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
