#pragma once
// Every vertex of a geometry through the engine, as GDAL's geometries ask a coordinate
// transformation to convert them.
#include <ogr_spatialref.h>

#include <string>
#include <utility>

#include "text/batch_line.h"

namespace kestrome::gis {

// The 64-bit float that kestrome-convert's plain mode writes as text for `value` with -p 17.
double PlainModeDouble(Extended value);

// Converts (x, y) with the settings of a batch line, z as the height; z itself is left as it
// is. A plane transformation (Parameters.Transformation) takes the place of the chain, as in
// plain mode; with `mainIslandOnly` (the published formula) a point west of the main island is
// warned about. One object per thread. After the first point that faults, every later call
// fails too, until Reset: a geometry is converted whole or not at all.
class VertexTransformation : public OGRCoordinateTransformation {
  public:
    VertexTransformation(const BatchSettings& settings, OGRSpatialReference* target,
                         bool mainIslandOnly = false);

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
    BatchSettings settings_;
    OGRSpatialReference* target_;
    bool mainIslandOnly_;
    std::string fault_, warning_;
};

}  // namespace kestrome::gis
