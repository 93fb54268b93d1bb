#pragma once
// A conversion that runs itself: built once from a Conversion, it holds everything that decides
// how a point goes through it (the chain, the fitted frame chain or the plane transformation;
// whether the 64-bit estimates may stand in for the chain; the faults and warnings of a point),
// so that no front end chooses any of it. Three ways in:
//   - numbers: Point, and arrays of doubles through Transform;
//   - stages: CartesianStage, GeographicStage, GridStage (the single-point pages, --stages);
//   - text: the written digits, in text/batch_line.h and table/point_codec.h, which write what
//     Point and Estimate give.
// Copying is cheap: a conversion value, a chain pointer and two flags.
#include <cstddef>
#include <string>

#include "geodesy/chains.h"
#include "geodesy/estimates.h"
#include "geodesy/lanes.h"
#include "geodesy/transverse_mercator.h"

namespace kestrome {

// One point's result as numbers: the two values a line writes (TM2, UTM, else longitude and
// latitude; X, Y, Z has a third) and the target's longitude and latitude. A plane
// transformation's values are the 64-bit values its lines write.
struct TransformedPoint {
    Extended First = 0, Second = 0, Third = 0;
    GeographicPoint Place{};
    std::string Warning;  // about this point (the published plane formula off its island)
};

class Transformer {
  public:
    Transformer() = default;
    explicit Transformer(const Conversion& conversion);
    // Runs `chain` (its stages of one's own, as a test's) in place of the one the conversion
    // names; the estimates never stand in for it.
    Transformer(const Conversion& conversion, const ConversionChain& chain);

    const Conversion& Value() const { return value_; }
    Datum Source() const { return value_.Source.Reference; }
    Datum Target() const { return value_.Target.Reference; }
    // The chain that runs a point, or for a plane transformation the chain between its datums,
    // whose digits its lines keep; within WGS84 (UTM or X, Y, Z on a side) one with no stage
    // but the longitude and latitude given; nullptr only for WGS84 to WGS84 in the chains' forms.
    const ConversionChain* Chain() const { return chain_; }
    // What the chain reads: TM2 for a GRS67 or TWD97 TM2 source, else longitude and latitude
    // (to which a UTM or X, Y, Z source is taken first).
    InputFormat Input() const { return input_; }
    // Whether a side is UTM or X, Y, Z: forms the chains reach through longitude and latitude,
    // whose points go through FormValues.
    bool HasOuterForm() const {
        return IsOuterForm(value_.Source.Form) || IsOuterForm(value_.Target.Form);
    }
    bool IsPlane() const { return value_.Transformation.Kind == TransformationKind::Plane; }
    // Whether the 64-bit estimates may stand in for the chain: for the chains they were made for,
    // with the three-parameter shift or within one datum; never around a fitted frame
    // transformation or for a plane transformation.
    bool UsesEstimates() const { return usesEstimates_; }
    // Whether a point's values are TM2 (otherwise longitude and latitude).
    bool WritesGrid() const;
    // Whether a point runs the chain's grid stage: when it writes TM2, and between GRS67 and
    // TWD97 always (whose pages run the whole chain, so that a grid fault is reported alike).
    bool RunsGridStage() const;

    // The same conversion with both grids about `centralMeridian` (a table's zone column); a
    // UTM side keeps its zone.
    Transformer About(double centralMeridian) const;

    // The stages, each run alone, as the single-point pages show them one after another.
    // CartesianStage needs a chain with a Cartesian stage; within one datum TargetGeographic
    // takes stages 1 and 2 at once.
    CartesianTriple CartesianStage(Extended first, Extended second, Extended height) const;
    GeographicPoint GeographicStage(const CartesianTriple& reported) const;
    GeographicPoint TargetGeographic(Extended first, Extended second, Extended height,
                                     CartesianTriple* reported = nullptr) const;
    // The grid stage about `centralMeridian` (the target's, or the one a point's place picks).
    GridPoint GridStage(const GeographicPoint& target, double centralMeridian) const;
    GridPoint GridStage(const GeographicPoint& target) const {
        return GridStage(target, value_.Target.CentralMeridian);
    }

    // One point through the chain or the plane: throws kestrome::Error for a fault, as the
    // chain reports it. `gridMeridian` is that of the target's grid; a plane transformation
    // holds on its own meridian, and a point on another grid (a zone column's row) fails.
    TransformedPoint Point(Extended first, Extended second, Extended height,
                           double gridMeridian) const;
    TransformedPoint Point(Extended first, Extended second, Extended height) const {
        return Point(first, second, height, value_.Target.CentralMeridian);
    }
    // One point with UTM or X, Y, Z on a side: the source taken to longitude and latitude (and
    // the height), the chain run from there, and the target written in its form (TM2 by the
    // chain's grid stage, UTM by UtmForward, X, Y, Z as the chain's own Cartesian triple between
    // datums). The target's values in `values` (three for X, Y, Z, else two; returns how many)
    // and its longitude and latitude in `place`. Throws kestrome::Error for a fault.
    int FormValues(Extended first, Extended second, Extended height, double values[3],
                   GeographicPoint& place) const;

    // `count` points in place: x and y in, the 64-bit values that 17 written digits give out
    // (what plain mode writes with -p 17); z is the height, or nullptr for 0, and is left as it
    // is. Returns the number converted before the first that faults, whose message goes to
    // `fault`; the first warning goes to `warning` if that is empty. An X, Y, Z target, whose
    // three values do not fit, faults at the first point.
    size_t Transform(size_t count, double* x, double* y, const double* z, std::string& fault,
                     std::string& warning) const;

    // The chain's values estimated in 64-bit arithmetic (EstimateChain): false, with nothing
    // estimated, where UsesEstimates is false or the point lies outside their region.
    // `gridMeridian` is checked when it is not NaN.
    bool Estimate(Extended first, Extended second, Extended height, double gridMeridian,
                  ChainEstimate& out) const;
    bool EstimateGroup(const Extended first[kEstimateLanes], const Extended second[kEstimateLanes],
                       const Extended height[kEstimateLanes], double gridMeridian,
                       ChainEstimate out[kEstimateLanes]) const;

  private:
    Conversion value_{};
    const ConversionChain* chain_ = nullptr;
    InputFormat input_ = InputFormat::Tm2;
    bool usesEstimates_ = false;
};

// The ellipsoid of a datum's Cartesian frame as the geocentric form takes it (for GRS67 that of
// the engine's geodetic-Cartesian step).
GeocentricEllipsoid GeocentricEllipsoidOf(Datum datum);

// A conversion from `source` to `target` with the given forms (TM2 or longitude/latitude; WGS84
// has longitude and latitude only), built on `base` for its meridians and transformation;
// within one datum it has none.
Conversion ConversionBetween(Datum source, bool sourceGrid, Datum target, bool targetGrid,
                             Conversion base = {});

}  // namespace kestrome
