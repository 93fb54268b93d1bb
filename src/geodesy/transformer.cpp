/*
 * Runs points through the conversion that a Conversion value describes. The constructor fixes the
 * chain, the input format and whether the 64-bit estimates may be used. Point then takes one of
 * three paths: a plane transformation goes to ConvertOnPlane, a conversion with UTM or X, Y, Z on
 * a side goes to FormValues, and the rest take TargetGeographic, followed by the grid stage where
 * one is due. Transform loops over Point for arrays and turns a thrown Error into a message and a
 * count. Running a point changes no member, so a different meridian means an altered copy, from
 * About.
 */
#include "geodesy/transformer.h"

#include <charconv>

#include "geodesy/ellipsoid.h"
#include "geodesy/errors.h"
#include "geodesy/frame_transformation.h"
#include "geodesy/plane_formula.h"
#include "geodesy/plane_rules.h"
#include "text/number_text.h"

namespace kestrome {
namespace {

// The pair can pass through untouched because FormValues has already turned a UTM or X, Y, Z
// source into longitude and latitude before this stage is called.
GeographicPoint AsGiven(const Conversion&, Extended first, Extended second, InputFormat) {
    return {first, second};
}

// Within WGS84: longitude and latitude as given.
const ConversionChain Wgs84WithinDatumChain{
    "WGS84 within datum", Datum::Wgs84, Datum::Wgs84, nullptr, nullptr, nullptr, AsGiven};

}  // namespace

GeocentricEllipsoid GeocentricEllipsoidOf(Datum datum) {
    // The shape of the chains' own Cartesian step, so that X, Y, Z agree with theirs.
    const CartesianShape shape = CartesianShapeOf(datum);
    return {static_cast<double>(shape.a), static_cast<double>(shape.e2)};
}

// The forms and datums in `base` are overwritten; its meridians survive. A grid asked of a datum
// without a TM2 grid gives longitude and latitude, with no error.
Conversion ConversionBetween(Datum source, bool sourceGrid, Datum target, bool targetGrid,
                             Conversion base) {
    base.Source.Reference = source;
    base.Source.Form = HasTm2Grid(source) && sourceGrid ? Form::Tm2 : Form::LonLat;
    base.Target.Reference = target;
    base.Target.Form = HasTm2Grid(target) && targetGrid ? Form::Tm2 : Form::LonLat;
    // A base prepared for two datums may still carry a shift or a plane transformation. Left in
    // place, a plane kind would make IsPlane true and send points of a single datum through the
    // plane formula.
    if (source == target) base.Transformation.Kind = TransformationKind::None;
    return base;
}

Transformer::Transformer(const Conversion& conversion) : value_(conversion) {
    const Datum source = Source(), target = Target();
    // UTM and X, Y, Z sources count as longitude and latitude here, since that is what the chain
    // receives once FormValues has converted them.
    input_ = HasTm2Grid(source) && value_.Source.Form == Form::Tm2 ? InputFormat::Tm2
                                                                   : InputFormat::LonLat;
    const TransformationKind kind = value_.Transformation.Kind;
    // A fitted frame transformation replaces the shift's stages; within one datum there is none.
    const bool frame = kind == TransformationKind::Frame && source != target;
    // A plane transformation gets FindChain's chain too, although Point returns from its plane
    // branch without running it.
    chain_ = frame ? FrameTransformationChain(source, target) : FindChain(source, target);
    // FormValues needs a chain to call even within WGS84, so the pass-through one fills the gap.
    // Without an outer form chain_ stays null there, and the stage methods dereference it
    // unchecked, so test Chain() before running a point.
    if (!chain_ && HasOuterForm()) chain_ = &Wgs84WithinDatumChain;
    // The estimates are bounded for the shift's and the within-datum chains only, in their own
    // forms.
    usesEstimates_ = chain_ && !HasOuterForm() &&
                     (kind == TransformationKind::Shift || kind == TransformationKind::None);
}

Transformer::Transformer(const Conversion& conversion, const ConversionChain& chain)
    : Transformer(conversion) {
    // This must come before chain_ is replaced. The delegated constructor has stored the
    // conversion's own chain, and the estimates stay on only if the caller passed that same
    // object; after the assignment the comparison would always hold.
    usesEstimates_ = usesEstimates_ && &chain == chain_;
    chain_ = &chain;
}

bool Transformer::WritesGrid() const {
    // A UTM target gives false: its values come from UtmForward in FormValues, not from the
    // chain's grid stage.
    return value_.Target.Form == Form::Tm2 && chain_->HasGrid();
}

bool Transformer::RunsGridStage() const {
    const bool betweenGrs67AndTwd97 =
        HasTm2Grid(Source()) && HasTm2Grid(Target()) && Source() != Target();
    return chain_->HasGrid() && (WritesGrid() || betweenGrs67AndTwd97);
}

Transformer Transformer::About(double centralMeridian) const {
    Transformer t = *this;
    // On a UTM side CentralMeridian holds the zone number, which FormValues casts to int, so a
    // meridian of 121 written there would be read as zone 121. The chain and the flags can be
    // copied as they are, because the constructor chooses them without looking at a meridian.
    for (Crs* side : {&t.value_.Source, &t.value_.Target})
        if (side->Form != Form::Utm) side->CentralMeridian = centralMeridian;
    return t;
}

CartesianTriple Transformer::CartesianStage(Extended first, Extended second,
                                            Extended height) const {
    return chain_->CartesianStage(value_, first, second, height, input_);
}

GeographicPoint Transformer::GeographicStage(const CartesianTriple& reported) const {
    return chain_->GeographicStage(value_, reported);
}

GeographicPoint Transformer::TargetGeographic(Extended first, Extended second, Extended height,
                                              CartesianTriple* reported) const {
    return chain_->TargetGeographic(value_, first, second, height, input_, reported);
}

GridPoint Transformer::GridStage(const GeographicPoint& target, double centralMeridian) const {
    // The chain's grid stage gets its meridian only through the conversion, so another meridian
    // needs a changed copy. The usual case skips that copy.
    if (centralMeridian == value_.Target.CentralMeridian) return chain_->GridStage(value_, target);
    Conversion about = value_;
    about.Target.CentralMeridian = centralMeridian;
    return chain_->GridStage(about, target);
}

TransformedPoint Transformer::Point(Extended first, Extended second, Extended height,
                                    double gridMeridian) const {
    TransformedPoint out;
    if (IsPlane()) {
        // The plane's values are the 64-bit ones its lines have always been written from.
        const DatumTransformation& t = value_.Transformation;
        const double meridian = value_.Source.CentralMeridian;
        // The source side's meridian is tested, which About sets for a table row; `gridMeridian`
        // plays no part in this branch. A plane that holds on 121 thus rejects a row moved to 119.
        if (meridian != t.PlaneMeridian)
            throw Error("the plane transformation holds on central meridian " +
                        FloatToStrF(t.PlaneMeridian, 15) + ", not on this row's zone " +
                        FloatToStrF(meridian, 15));
        const bool forward = Source() == Datum::Grs67;
        const PlaneResult p = ConvertOnPlane(t.Plane, forward, first, second, meridian);
        if (t.PlaneMainIslandOnly)
            out.Warning = PlaneMainIslandWarning(forward, first, second, meridian);
        // The results are narrowed here although the fields are Extended, so the later cast to
        // double in Transform changes nothing.
        out.First = NarrowToDouble(p.Grid.Easting);
        out.Second = NarrowToDouble(p.Grid.Northing);
        out.Place = p.Place;
        return out;
    }
    if (HasOuterForm()) {
        // The zeros matter for two-valued forms: FormValues leaves values[2] alone, and Third
        // becomes 0.
        double values[3] = {};
        FormValues(first, second, height, values, out.Place);
        out.First = values[0];
        out.Second = values[1];
        out.Third = values[2];
        return out;
    }
    out.Place = TargetGeographic(first, second, height);
    out.First = out.Place.Longitude;
    out.Second = out.Place.Latitude;
    // The stage can run without its values being written. Its grid is then dropped and longitude
    // and latitude stay in place, but an Error it throws still fails the point.
    if (RunsGridStage()) {
        const GridPoint grid = GridStage(out.Place, gridMeridian);
        if (WritesGrid()) {
            out.First = grid.Easting;
            out.Second = grid.Northing;
        }
    }
    return out;
}

// Works in three steps: bring the source to longitude, latitude and height, run the chain to the
// target's longitude and latitude, then write the target's form from `place` or from the Cartesian
// triple the chain reported.
int Transformer::FormValues(Extended first, Extended second, Extended height, double values[3],
                            GeographicPoint& place) const {
    const Crs& source = value_.Source;
    const Crs& target = value_.Target;
    // The source as the chain reads it: longitude and latitude for an outer form.
    Extended a = first, b = second, h = height;
    if (source.Form == Form::Utm) {
        const GeographicPoint g = UtmInverse(static_cast<int>(source.CentralMeridian),
                                             NarrowToDouble(first), NarrowToDouble(second));
        a = g.Longitude, b = g.Latitude;
    } else if (source.Form == Form::Xyz) {
        // Here the `height` argument is Z. The ellipsoidal height recovered from the triple
        // replaces it in h, which the chain and the X, Y, Z target below read.
        const GeodeticPoint g = GeocentricToGeodetic(
            GeocentricEllipsoidOf(source.Reference),
            {NarrowToDouble(first), NarrowToDouble(second), NarrowToDouble(height)});
        a = g.Longitude, b = g.Latitude, h = g.Height;
    }
    CartesianTriple reported{};
    place = chain_->TargetGeographic(value_, a, b, h, input_, &reported);
    const double lon = NarrowToDouble(place.Longitude), lat = NarrowToDouble(place.Latitude);
    switch (target.Form) {
        case Form::Utm: {
            // Zero means that no zone was chosen, so the point's longitude picks one: 121.5 gives
            // floor(301.5 / 6) + 1 = 51.
            const int zone = target.CentralMeridian != 0 ? static_cast<int>(target.CentralMeridian)
                                                         : UtmZoneOf(lon);
            const PlanePoint p = UtmForward(zone, lon, lat);
            values[0] = p.Easting, values[1] = p.Northing;
            return 2;
        }
        case Form::Xyz: {
            if (chain_->HasCartesian()) {
                // The chain's own Cartesian triple, in the target's frame: the chains between
                // GRS67 and WGS84 report theirs before the shift, which their next stage applies.
                const ShiftParameters& shift = value_.Transformation.Shift;
                if (chain_->Source == Datum::Grs67 && chain_->Target == Datum::Wgs84)
                    reported = Grs67CartesianToWgs84(shift, reported);
                else if (chain_->Source == Datum::Wgs84 && chain_->Target == Datum::Grs67)
                    reported = Wgs84CartesianToGrs67(shift, reported);
                values[0] = NarrowToDouble(reported.X), values[1] = NarrowToDouble(reported.Y);
                values[2] = NarrowToDouble(reported.Z);
            } else {
                // With no Cartesian stage there is no reported triple, so X, Y, Z are computed
                // from the target's longitude and latitude and the source's height.
                const GeocentricPoint p = GeodeticToGeocentric(
                    GeocentricEllipsoidOf(target.Reference), {lon, lat, NarrowToDouble(h)});
                values[0] = p.X, values[1] = p.Y, values[2] = p.Z;
            }
            return 3;
        }
        case Form::Tm2: {
            const GridPoint g = chain_->GridStage(value_, place);
            values[0] = NarrowToDouble(g.Easting), values[1] = NarrowToDouble(g.Northing);
            return 2;
        }
        case Form::LonLat:
            values[0] = lon, values[1] = lat;
            return 2;
    }
    return 0;
}

namespace {

// The 64-bit float that 17 significant digits of `value` read back as.
double SeventeenDigitDouble(Extended value) {
    char text[kMaxFloatTextLength];
    // Rounding to 17 digits first and then to a double can differ from a direct cast. Going
    // through the text gives exactly what a reader of the written line would get, and from_chars
    // expects '.' whatever the locale.
    char* end = FloatToChars(text, value, 17, '.');
    double result = 0;
    std::from_chars(text, end, result);
    return result;
}

}  // namespace

size_t Transformer::Transform(size_t count, double* x, double* y, const double* z,
                              std::string& fault, std::string& warning) const {
    if (value_.Target.Form == Form::Xyz && count > 0) {
        fault = "X, Y, Z has three values: write it as lines or table columns";
        return 0;
    }
    // Each point is overwritten only after Point has succeeded. If index 3 faults, 3 is returned,
    // indexes 0 to 2 hold results, and index 3 onwards still holds input.
    for (size_t i = 0; i < count; ++i) {
        try {
            TransformedPoint p = Point(x[i], y[i], z ? static_cast<Extended>(z[i]) : 0);
            // A plane transformation's values are 64-bit already.
            x[i] = IsPlane() ? static_cast<double>(p.First) : SeventeenDigitDouble(p.First);
            y[i] = IsPlane() ? static_cast<double>(p.Second) : SeventeenDigitDouble(p.Second);
            if (warning.empty() && !p.Warning.empty()) warning = std::move(p.Warning);
        } catch (const Error& e) {
            fault = e.what();
            return i;
        }
    }
    return count;
}

bool Transformer::Estimate(Extended first, Extended second, Extended height, double gridMeridian,
                           ChainEstimate& out) const {
    // usesEstimates_ is true only when chain_ is set, so testing it first also guards the
    // dereference.
    return usesEstimates_ && EstimateChain(*chain_, value_, input_, first, second, height,
                                           gridMeridian, WritesGrid(), out);
}

bool Transformer::EstimateGroup(const Extended first[kEstimateLanes],
                                const Extended second[kEstimateLanes],
                                const Extended height[kEstimateLanes], double gridMeridian,
                                ChainEstimate out[kEstimateLanes]) const {
    return usesEstimates_ && EstimateChains(*chain_, value_, input_, first, second, height,
                                            gridMeridian, WritesGrid(), out);
}

}  // namespace kestrome
