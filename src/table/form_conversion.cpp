/*
 * Converts one point whose source or target may be UTM or geocentric X, Y, Z. Values brings such a
 * source to longitude and latitude, runs the datum chain on it, and then forms the target's two or
 * three numbers from the chain's result. Convert turns those numbers into text. Each call works on
 * its own copy of the stored Conversion, so nothing carries over from one point to the next.
 */
#include "table/form_conversion.h"

#include "geodesy/chains.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/errors.h"
#include "text/number_text.h"

namespace kestrome {
namespace {

// Can ignore the input format because Values has already turned UTM or X, Y, Z into longitude and
// latitude.
GeographicPoint AsGiven(const Conversion&, Extended first, Extended second, InputFormat) {
    return {first, second};
}

}  // namespace

const ConversionChain Wgs84WithinDatumChain{
    "WGS84 within datum", Datum::Wgs84, Datum::Wgs84, nullptr, nullptr, nullptr, AsGiven};

GeocentricEllipsoid GeocentricEllipsoidOf(Datum datum) {
    // The shape of the chains' own Cartesian step, so that X, Y, Z agree with theirs.
    const CartesianShape shape = CartesianShapeOf(datum);
    return {static_cast<double>(shape.a), static_cast<double>(shape.e2)};
}

// The chain is kept by reference and must outlive this object; the Conversion is copied.
FormConversion::FormConversion(const ConversionChain& chain, const Conversion& c, int precision)
    : chain_(chain), c_(c), precision_(precision) {}

int FormConversion::Values(Extended first, Extended second, Extended height, double values[3],
                           GeographicPoint& place) const {
    const Crs& source = c_.Source;
    const Crs& target = c_.Target;
    // The source as the chain reads it: longitude and latitude for an outer form.
    Form chainInput = source.Form;
    Extended a = first, b = second, h = height;
    if (source.Form == Form::Utm) {
        const GeographicPoint g = UtmInverse(static_cast<int>(source.CentralMeridian),
                                             NarrowToDouble(first), NarrowToDouble(second));
        a = g.Longitude, b = g.Latitude;
        chainInput = Form::LonLat;
    } else if (source.Form == Form::Xyz) {
        // The height computed here replaces the third input, which was Z, and is what the chain
        // and a geocentric target receive. A UTM source keeps the height as given.
        const GeodeticPoint g = GeocentricToGeodetic(
            GeocentricEllipsoidOf(source.Reference),
            {NarrowToDouble(first), NarrowToDouble(second), NarrowToDouble(height)});
        a = g.Longitude, b = g.Latitude, h = g.Height;
        chainInput = Form::LonLat;
    }
    // The copy lets the chain see a source form that matches a and b, while `source` and `target`
    // still refer to the stored systems.
    Conversion c = c_;
    c.Source.Form = chainInput;
    CartesianTriple reported{};
    // `place` is set before the target's form is looked at, so it holds the target's longitude and
    // latitude for every form.
    place = chain_.TargetGeographic(c, a, b, h, chainInput, &reported);
    const double lon = NarrowToDouble(place.Longitude), lat = NarrowToDouble(place.Latitude);
    switch (target.Form) {
        case Form::Utm: {
            // The zone is chosen from the longitude after the datum change. With 0 stored, 121.5
            // falls in zone 51, which spans 120 to 126 degrees.
            const int zone = target.CentralMeridian != 0 ? static_cast<int>(target.CentralMeridian)
                                                         : UtmZoneOf(lon);
            const PlanePoint p = UtmForward(zone, lon, lat);
            values[0] = p.Easting, values[1] = p.Northing;
            return 2;
        }
        case Form::Xyz: {
            if (chain_.HasCartesian()) {
                // The chain's own Cartesian triple, in the target's frame: the chains between
                // GRS67 and WGS84 report theirs before the shift, which their next stage applies.
                const ShiftParameters& shift = c.Transformation.Shift;
                // Only these two directions need the shift added; other chains' triples are
                // written as reported.
                if (chain_.Source == Datum::Grs67 && chain_.Target == Datum::Wgs84)
                    reported = Grs67CartesianToWgs84(shift, reported);
                else if (chain_.Source == Datum::Wgs84 && chain_.Target == Datum::Grs67)
                    reported = Wgs84CartesianToGrs67(shift, reported);
                values[0] = NarrowToDouble(reported.X), values[1] = NarrowToDouble(reported.Y);
                values[2] = NarrowToDouble(reported.Z);
            } else {
                // With no Cartesian step to report a triple, it is computed from the chain's
                // longitude and latitude and the source's height, which passes unchanged.
                const GeocentricPoint p = GeodeticToGeocentric(
                    GeocentricEllipsoidOf(target.Reference), {lon, lat, NarrowToDouble(h)});
                values[0] = p.X, values[1] = p.Y, values[2] = p.Z;
            }
            return 3;
        }
        case Form::Tm2: {
            const GridPoint g = chain_.GridStage(c, place);
            values[0] = NarrowToDouble(g.Easting), values[1] = NarrowToDouble(g.Northing);
            return 2;
        }
        case Form::LonLat:
            values[0] = lon, values[1] = lat;
            return 2;
    }
    // With no matching form the count is 0, and Convert appends nothing.
    return 0;
}

GeographicPoint FormConversion::Convert(Extended first, Extended second, Extended height,
                                        std::string& out, std::string&) const {
    double values[3];
    GeographicPoint place;
    // Values runs before anything is appended, so an error thrown there leaves `out` as it was.
    const int count = Values(first, second, height, values, place);
    // The digits are significant ones. A longitude such as 121.123456789 needs 3 + 9 = 12 and a
    // latitude such as 23.123456789 needs 2 + 9 = 11; a northing such as 2655123.456 needs 7 + 3 =
    // 10.
    const bool degrees = c_.Target.Form == Form::LonLat;
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        // Millimetres, or 1e-9 degree (a tenth of a millimetre).
        out += precision_ > 0 ? FloatToStrF(values[i], precision_, '.')
                              : FloatToStrF(values[i], degrees ? (i == 0 ? 12 : 11) : 10, '.');
    }
    return place;
}

GeographicPoint FormConversion::Convert(Extended first, Extended second, std::string& out,
                                        std::string& warning) const {
    return Convert(first, second, 0, out, warning);
}

}  // namespace kestrome
