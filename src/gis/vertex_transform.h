#pragma once
// Every vertex of a geometry through the engine, as GDAL's geometries ask a coordinate
// transformation to convert them.
#include <ogr_spatialref.h>

#include <string>
#include <utility>

#include "geodesy/transformer.h"

namespace kestrome::gis {

// Converts (x, y) through the conversion's numbers (Transformer::Transform: the values plain
// mode writes with -p 17), z as the height; z itself is left as it is. One object per thread.
// After the first point that faults, every later call fails too, until Reset: a geometry is
// converted whole or not at all.
class VertexTransformation : public OGRCoordinateTransformation {
  public:
    VertexTransformation(const Transformer& transformer, OGRSpatialReference* target);

    void Reset() { fault_.clear(); }
    const std::string& Fault() const { return fault_; }  // empty while every point converted
    // The first warning since the last call; empty when none.
    std::string TakeWarning() { return std::exchange(warning_, {}); }

    OGRSpatialReference* GetSourceCS() override { return nullptr; }
    OGRSpatialReference* GetTargetCS() override { return target_; }
    int Transform(int count, double* x, double* y, double* z, double* t, int* success) override;
    OGRCoordinateTransformation* Clone() const override;
    OGRCoordinateTransformation* GetInverse() const override { return nullptr; }

  private:
    Transformer transformer_;
    OGRSpatialReference* target_;
    std::string fault_, warning_;
};

}  // namespace kestrome::gis
