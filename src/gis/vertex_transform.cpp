/*
 * Lets GDAL convert a geometry's points through a Transformer, keeping the first fault so that
 * later calls fail as well.
 */
#include "gis/vertex_transform.h"

namespace kestrome::gis {

VertexTransformation::VertexTransformation(const Transformer& transformer,
                                           OGRSpatialReference* target)
    : transformer_(transformer), target_(target) {}

int VertexTransformation::Transform(int count, double* x, double* y, double* z, double*,
                                    int* success) {
    // A negative count would become a huge size_t, so it counts as no points.
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    const bool converted =
        fault_.empty() && transformer_.Transform(n, x, y, z, fault_, warning_) == n;
    // One fault among five points marks all five as failed.
    if (success)
        for (size_t i = 0; i < n; ++i) success[i] = converted ? TRUE : FALSE;
    return converted ? TRUE : FALSE;
}

OGRCoordinateTransformation* VertexTransformation::Clone() const {
    // The copy starts with no fault and no warning.
    return new VertexTransformation(transformer_, target_);
}

}  // namespace kestrome::gis
