#include "gis/vertex_transform.h"

#include <charconv>

#include "geodesy/errors.h"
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
                                           OGRSpatialReference* target)
    : settings_(settings), target_(target) {}

int VertexTransformation::Transform(int count, double* x, double* y, double* z, double*,
                                    int* success) {
    auto fail = [&] {
        if (success)
            for (int i = 0; i < count; ++i) success[i] = FALSE;
        return FALSE;
    };
    if (!fault_.empty()) return fail();
    for (int i = 0; i < count; ++i) {
        try {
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
    return new VertexTransformation(settings_, target_);
}

}  // namespace kestrome::gis
