#include "table/point_codec.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "geodesy/errors.h"
#include "geodesy/estimates.h"
#include "geodesy/plane_formula.h"
#include "geodesy/plane_rules.h"
#include "table/zones.h"
#include "text/batch_line.h"
#include "text/number_text.h"

namespace kestrome {
PointCodec::PointCodec(PointFormat format)
    : format_(std::move(format)),
      readsAngles_(format_.Batch.Chain->Source == Datum::Wgs84 ||
                   format_.Batch.Input == InputFormat::LonLat),
      writesGrid_(BatchWritesGrid(format_.Batch)),
      gridInUse_(!readsAngles_ || writesGrid_),
      judgesTargetZone_(readsAngles_ && writesGrid_) {
    for (BatchSettings& zone : zones_) {
        zone = format_.Batch;
        zone.Parameters.Source.CentralMeridian = zone.Parameters.Target.CentralMeridian =
            &zone == zones_ ? 119.0 : 121.0;
    }
}

const BatchSettings& PointCodec::ZoneBatch(std::string_view zone) const {
    if (zone == "119") return zones_[0];
    if (zone == "121") return zones_[1];
    throw Error("zone " + QuotedText(zone) + " is neither 119 nor 121");
}

// The digits of plain mode's plane lines: the result narrowed to 64 bits, then written.
void PointCodec::WritePlanePoint(const BatchSettings& batch, Extended a, Extended b,
                                 PointCheck input, ConvertedPoint& point) const {
    const DatumTransformation& t = batch.Parameters.Transformation;
    const double meridian = batch.Parameters.Source.CentralMeridian;
    if (meridian != t.PlaneMeridian)
        throw Error("the plane transformation holds on central meridian " +
                    FloatToStrF(t.PlaneMeridian, 15) + ", not on this row's zone " +
                    FloatToStrF(meridian, 15));
    const bool forward = batch.Chain->Source == Datum::Grs67;
    const PlaneResult p = ConvertOnPlane(t.Plane, forward, a, b, meridian);
    if (format_.PlaneWarnsOffMainIsland)
        point.Warning = PlaneMainIslandWarning(forward, a, b, meridian);
    const OutputPrecision precision = BatchPrecision(batch);
    WriteCoordinate(NarrowToDouble(p.Grid.Easting), precision.First, AngleAxis::Longitude,
                    point.First);
    WriteCoordinate(NarrowToDouble(p.Grid.Northing), precision.Second, AngleAxis::Latitude,
                    point.Second);
    point.CentralMeridian = meridian;
    point.OutsideZone = false;
    point.Check = CheckPoint(input, static_cast<double>(p.Place.Longitude),
                             static_cast<double>(p.Place.Latitude), false);
}

Extended PointCodec::ReadCoordinate(std::string_view text, AngleAxis axis) const {
    if (readsAngles_ && (format_.AlwaysReadAngles || HoldsAngleMarks(text)))
        return ReadAngle(text, axis);
    return StrToFloat(text, '.');
}

void PointCodec::WriteCoordinate(Extended value, int precision, AngleAxis axis,
                                 std::string& out) const {
    out.clear();
    if ((writesGrid_ || format_.Angles == AngleStyle::Degrees) && format_.Decimals >= 0) {
        char text[128];  // a value of at most 10^9 with 15 decimals
        const std::to_chars_result r = std::to_chars(text, text + sizeof text, value,
                                                     std::chars_format::fixed, format_.Decimals);
        out.append(text, r.ptr);
    } else if (writesGrid_ || format_.Angles == AngleStyle::Degrees) {
        char text[kMaxFloatTextLength];
        out.append(text, FloatToChars(text, value, precision, '.'));
    } else {
        out = WriteAngle(value, format_.Angles, axis, format_.DegreeSign);
    }
}

void PointCodec::Convert(std::string_view first, std::string_view second, std::string_view height,
                         ConvertedPoint& point, std::string_view zone) const {
    const BatchSettings& batch = zone.empty() ? format_.Batch : ZoneBatch(zone);
    const ConversionChain& chain = *batch.Chain;
    const bool swapped = readsAngles_ && format_.LatitudeFirst;
    const Extended a = ReadCoordinate(swapped ? second : first, AngleAxis::Longitude);
    const Extended b = ReadCoordinate(swapped ? first : second, AngleAxis::Latitude);
    const PointCheck input = readsAngles_ ? PointCheck::None : Tm2InputCheck(a, b);
    point.Warning.clear();
    const Conversion& conversion = batch.Parameters;
    if (conversion.Transformation.Kind == TransformationKind::Plane)
        return WritePlanePoint(batch, a, b, input, point);
    const Extended h = height.empty() ? 0 : StrToFloat(height, '.');
    double meridian = conversion.Target.CentralMeridian;
    if (format_.AutoZone && readsAngles_) meridian = AutoCentralMeridian(a);
    const OutputPrecision precision = BatchPrecision(batch);
    const bool swapOut = WritesNorthFirst();

    // Most points are written from the estimates; the zone test, like the digits, must be
    // settled within their bound.
    EstimatedTexts estimated;
    // The estimates settle the general format's digits, not fixed decimals.
    if ((writesGrid_ || format_.Angles == AngleStyle::Degrees) && format_.Decimals < 0 &&
        EstimateBatchTexts(batch, a, b, h, meridian, '.', estimated) &&
        (!judgesTargetZone_ || std::fabs(std::fabs(estimated.Longitude - meridian) -
                                         kZoneHalfWidth) > 2 * kEstimateDegreeBound)) {
        (swapOut ? point.Second : point.First).assign(estimated.First, estimated.FirstEnd);
        (swapOut ? point.First : point.Second).assign(estimated.Second, estimated.SecondEnd);
        point.CentralMeridian = gridInUse_ ? meridian : 0;
        point.OutsideZone =
            readsAngles_ ? judgesTargetZone_ && OutsideZone(estimated.Longitude, meridian)
                         : Tm2OutsideZone(chain.Source, a, b, conversion.Source.CentralMeridian,
                                          estimated.SourceDeltaLongitude);
        point.Check = CheckPoint(input, estimated.Longitude, estimated.Latitude, point.OutsideZone);
        return;
    }

    const GeographicPoint target = chain.TargetGeographic(conversion, a, b, h, batch.Input);
    Extended outA = target.Longitude, outB = target.Latitude;
    if (BatchRunsGridStage(batch)) {
        const GridPoint grid = GridStageAbout(chain, conversion, target, meridian);
        if (writesGrid_) {
            outA = grid.Easting;
            outB = grid.Northing;
        }
    }
    WriteCoordinate(outA, precision.First, AngleAxis::Longitude,
                    swapOut ? point.Second : point.First);
    WriteCoordinate(outB, precision.Second, AngleAxis::Latitude,
                    swapOut ? point.First : point.Second);
    point.CentralMeridian = gridInUse_ ? meridian : 0;
    point.OutsideZone = readsAngles_
                            ? judgesTargetZone_ && OutsideZone(target.Longitude, meridian)
                            : Tm2OutsideZone(chain.Source, a, b, conversion.Source.CentralMeridian);
    point.Check = CheckPoint(input, static_cast<double>(target.Longitude),
                             static_cast<double>(target.Latitude), point.OutsideZone);
}

bool PointCodec::WritesNorthFirst() const {
    return format_.LatitudeFirst && (readsAngles_ || !writesGrid_);
}

std::string PointCodec::FirstName() const {
    const std::string datum = DatumLabel(format_.Batch.Chain->Target);
    const bool north = WritesNorthFirst();
    if (writesGrid_) return datum + (north ? "_N" : "_E");
    return datum + (north ? "_Lat" : "_Lon");
}

std::string PointCodec::ZoneName() const {
    return std::string(DatumLabel(format_.Batch.Chain->Target)) + "_Zone";
}

std::string PointCodec::SecondName() const {
    const std::string datum = DatumLabel(format_.Batch.Chain->Target);
    const bool north = WritesNorthFirst();
    if (writesGrid_) return datum + (north ? "_E" : "_N");
    return datum + (north ? "_Lon" : "_Lat");
}

}  // namespace kestrome
