#include "gis/vertex_transform.h"

#include <charconv>

#include "geodesy/errors.h"
#include "geodesy/plane_rules.h"
#include "text/number_text.h"

namespace kestrome::gis {

double PlainModeDouble(Extended value) {
    char text[kMaxFloatTextLength];
    char* end = FloatToChars(text, value, 17, '.');
    double result = 0;
    std::from_chars(text, end, result);
    return result;
}

VertexTransformation::VertexTransformation(const BatchSettings& settings,
                                           OGRSpatialReference* target, bool mainIslandOnly)
    : settings_(settings), target_(target), mainIslandOnly_(mainIslandOnly) {}

int VertexTransformation::Transform(int count, double* x, double* y, double* z, double*,
                                    int* success) {
    auto fail = [&] {
        if (success)
            for (int i = 0; i < count; ++i) success[i] = FALSE;
        return FALSE;
    };
    if (!fault_.empty()) return fail();
    const Conversion& c = settings_.Parameters;
    const bool plane = c.Transformation.Kind == TransformationKind::Plane;
    const bool fromGrs67 = c.Source.Reference == Datum::Grs67;
    for (int i = 0; i < count; ++i) {
        try {
            if (plane) {
                // The plane's result is the 64-bit value plain mode writes.
                const DatumTransformation& t = c.Transformation;
                const PlaneResult r =
                    ConvertOnPlane(t.Plane, fromGrs67, x[i], y[i], t.PlaneMeridian);
                if (mainIslandOnly_ && warning_.empty())
                    warning_ = PlaneMainIslandWarning(fromGrs67, x[i], y[i], t.PlaneMeridian);
                x[i] = NarrowToDouble(r.Grid.Easting);
                y[i] = NarrowToDouble(r.Grid.Northing);
                if (success) success[i] = TRUE;
                continue;
            }
            const BatchValues values =
                BatchValuesFor(settings_, x[i], y[i], z ? static_cast<Extended>(z[i]) : 0);
            x[i] = PlainModeDouble(values.First);
            y[i] = PlainModeDouble(values.Second);
        } catch (const Error& e) {
            fault_ = e.what();
            return fail();
        }
        if (success) success[i] = TRUE;
    }
    return TRUE;
}

OGRCoordinateTransformation* VertexTransformation::Clone() const {
    return new VertexTransformation(settings_, target_, mainIslandOnly_);
}

}  // namespace kestrome::gis
