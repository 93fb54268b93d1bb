/*
 * Converts one point from its text values to output texts, together with its zone, place and
 * check. Convert takes one of several paths: UTM and X, Y, Z go through ConvertForms, a plane
 * transformation is finished within Read, and other points are written from fast estimates when
 * these settle both the digits and the zone, else from the full chain. ConvertGroup does the same
 * for kEstimateLanes points at once. The estimate and chain writers fill the same fields by the
 * same rules, so a change to one belongs in the other. The column names follow the same order rule
 * as the values.
 */
#include "table/point_codec.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "geodesy/bounds.h"
#include "geodesy/errors.h"
#include "geodesy/estimates.h"
#include "geodesy/plane_formula.h"
#include "geodesy/plane_rules.h"
#include "table/zones.h"
#include "text/batch_line.h"
#include "text/number_text.h"

namespace kestrome {

// An optional sign, then digits with exactly one comma that has digits on both sides: "302468,112"
// and "-1,5" pass, ",5", "5," and "1,234,567" do not. A second comma fails in the loop, being
// neither the first comma nor a digit.
bool HasDecimalCommaForm(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != comma && (text[i] < '0' || text[i] > '9')) return false;
    return true;
}

namespace {

// Reads a value with `read`; the error of a value with a decimal comma says so.
template <class Read>
Extended ReadValue(std::string_view text, Read read) {
    try {
        return read(text);
    } catch (const Error& e) {
        // Other errors go on unchanged, with their own type; only a value in decimal comma form
        // gets the longer message.
        if (!HasDecimalCommaForm(text)) throw;
        MessageParts parts = e.Parts();
        // An error without parts stays without them, as the added part alone would not say which
        // error it belongs to.
        if (!parts.empty()) parts.push_back({"decimal-comma", {}});
        throw Error(
            std::string(e.what()) + ": decimal commas are not read; the decimal point is '.'",
            std::move(parts));
    }
}

Extended ReadNumber(std::string_view text) {
    return ReadValue(text, [](std::string_view t) { return StrToFloat(t, '.'); });
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order written here:
// format_ must be declared before the flags, and readsAngles_ and writesGrid_ before the flags
// built on them. The parameter is moved from, so the flags read format_.
PointCodec::PointCodec(PointFormat format)
    : format_(std::move(format)),
      readsAngles_(format_.Batch.Transform.Input() == InputFormat::LonLat),
      writesGrid_(BatchWritesGrid(format_.Batch)),
      gridInUse_(!readsAngles_ || writesGrid_),
      judgesTargetZone_(readsAngles_ && writesGrid_ && !format_.TargetZoneChosen),
      outerForms_(format_.Batch.Transform.HasOuterForm()) {
    // Both zones' settings are prepared once, so that a zone given per point costs no new set-up.
    // The first element is about 119 and the next about 121, the order ZoneBatch relies on.
    for (BatchSettings& zone : zones_) {
        zone = format_.Batch;
        zone.Transform = format_.Batch.Transform.About(&zone == zones_ ? 119.0 : 121.0);
    }
}

// Returns a reference into this codec, and Read keeps its address in ReadPoint, so nothing is
// copied per point.
const BatchSettings& PointCodec::ZoneBatch(std::string_view zone) const {
    // A whole number written with decimals, as a column with a blank comes out of pandas:
    // "121.0", "119.00".
    std::string_view whole = zone;
    // In "121.0" only zeros follow the point, so "121" is left; "121." passes too. "121.5" stays
    // whole and ends in the error, which quotes the zone as given.
    if (const size_t point = zone.find('.');
        point != std::string_view::npos &&
        zone.find_first_not_of('0', point + 1) == std::string_view::npos)
        whole = zone.substr(0, point);
    if (whole == "119") return zones_[0];
    if (whole == "121") return zones_[1];
    throw Error("zone " + QuotedText(zone) + " is neither 119 nor 121",
                {{"zone-not-119-121", {QuotedText(zone)}}});
}

// A plane transformation's point: its 64-bit values written (Transformer::Point).
void PointCodec::WritePlanePoint(const BatchSettings& batch, Extended a, Extended b,
                                 PointCheck input, ConvertedPoint& point) const {
    // The height is passed as 0, since a plane transformation takes none.
    TransformedPoint p = batch.Transform.Point(a, b, 0);
    point.Warning = std::move(p.Warning);
    const OutputPrecision precision = BatchPrecision(batch);
    WriteCoordinate(p.First, precision.First, AngleAxis::Longitude, point.First);
    WriteCoordinate(p.Second, precision.Second, AngleAxis::Latitude, point.Second);
    point.CentralMeridian = batch.Transform.Value().Source.CentralMeridian;
    point.OutsideZone = false;
    point.Longitude = static_cast<double>(p.Place.Longitude);
    point.Latitude = static_cast<double>(p.Place.Latitude);
    // No zone test is made on this path, so Fits is passed and only the input and the area can
    // raise a check.
    point.Check = CheckPoint(input, point.Longitude, point.Latitude, ZoneFit::Fits);
}

// Angle notation is tried only for longitude/latitude input, and then when the format asks for it
// or the text holds angle marks; other values are plain numbers.
Extended PointCodec::ReadCoordinate(std::string_view text, AngleAxis axis) const {
    if (readsAngles_ && (format_.AlwaysReadAngles || HoldsAngleMarks(text)))
        return ReadValue(text, [axis](std::string_view t) { return ReadAngle(t, axis); });
    return ReadNumber(text);
}

void PointCodec::WriteCoordinate(Extended value, int precision, AngleAxis axis,
                                 std::string& out) const {
    out.clear();
    // Fixed decimals win over the precision, and the angle style applies only to longitude and
    // latitude: grid values skip it whatever format_.Angles says.
    if ((writesGrid_ || format_.Angles == AngleStyle::Degrees) && format_.Decimals >= 0) {
        char text[128];  // a value of at most 10^9 with 15 decimals
        // At the stated limits a sign, 10 digits, the point and 15 decimals take 27 characters.
        // The text has no terminating null, so its end is r.ptr.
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

// Reads a point's values and settles what converts it. False when the point is written
// already: a plane transformation's, which reads no height.
bool PointCodec::Read(const BatchSettings& batch, std::string_view first, std::string_view second,
                      std::string_view height, ReadPoint& p, ConvertedPoint& point) const {
    const bool swapped = readsAngles_ && format_.LatitudeFirst;
    p.Batch = &batch;
    // Unread tells a caller that catches an error which argument was being read: 0 first, 1
    // second, 2 height, 3 zone, -1 none. It counts the arguments as given, so with latitude first
    // the longitude is number 1.
    point.Unread = swapped ? 1 : 0;
    p.A = ReadCoordinate(swapped ? second : first, AngleAxis::Longitude);
    point.Unread = swapped ? 0 : 1;
    p.B = ReadCoordinate(swapped ? first : second, AngleAxis::Latitude);
    point.Unread = -1;
    p.Input = readsAngles_ ? PointCheck::None : Tm2InputCheck(p.A, p.B);
    // The point may hold an earlier result, so a warning left in it is cleared.
    point.Warning.clear();
    // Returns before the height is looked at, so a malformed height raises no error for a plane
    // transformation.
    if (batch.Transform.IsPlane()) {
        WritePlanePoint(batch, p.A, p.B, p.Input, point);
        return false;
    }
    point.Unread = 2;
    // A blank height counts as 0.
    p.H = height.empty() ? 0 : ReadNumber(height);
    point.Unread = -1;
    p.Meridian = batch.Transform.Value().Target.CentralMeridian;
    // The automatic zone goes by the longitude and latitude as read, before the datum change, and
    // replaces the target's own meridian.
    if (format_.AutoZone && readsAngles_) p.Meridian = AutoCentralMeridian(p.A, p.B);
    return true;
}

// The estimates settle the general format's digits, not fixed decimals.
bool PointCodec::WritesEstimates() const {
    return (writesGrid_ || format_.Angles == AngleStyle::Degrees) && format_.Decimals < 0;
}

// The zone test, like the digits, must be settled within the estimates' bound: the edge of the
// zone, and for TM2 input those of the zone areas (FitOfPoint).
bool PointCodec::ZoneSettled(const ReadPoint& p, const EstimatedTexts& estimated) const {
    // An estimate may be off by the bound, so a point within twice that of an edge could fall on
    // either side of it. Answering false costs only time, since the point then goes through the
    // chain.
    if (!readsAngles_)
        return !NearZoneAreaEdge(estimated.Longitude, estimated.Latitude, 2 * kEstimateDegreeBound);
    // The difference is the distance to the zone's edge, measured alike from inside and outside
    // and on both sides of the meridian.
    return !judgesTargetZone_ || std::fabs(std::fabs(estimated.Longitude - p.Meridian) -
                                           kZoneHalfWidth) > 2 * kEstimateDegreeBound;
}

// A longitude/latitude point is placed in the zone areas by its input, as -m auto places it,
// the same on every path; a TM2 point by its result (`longitude`, `latitude`), judged on its own
// zone.
ZoneFit PointCodec::FitOfPoint(const ReadPoint& p, bool outsideZone, double longitude,
                               double latitude) const {
    if (!readsAngles_)
        return FitOfZone(ZoneAreaAt(longitude, latitude), outsideZone,
                         p.Batch->Transform.Value().Source.CentralMeridian);
    // Without a grid output, or with a zone the user chose, there is no zone advice to give.
    if (!judgesTargetZone_) return ZoneFit::Fits;
    return FitOfZone(ZoneAreaAt(static_cast<double>(p.A), static_cast<double>(p.B)), outsideZone,
                     p.Meridian);
}

// The order matters: the cheap test of the format comes first, and ZoneSettled reads what
// EstimateBatchTexts has just filled in. After false, the contents of `estimated` are not to be
// used.
bool PointCodec::Estimate(const ReadPoint& p, EstimatedTexts& estimated) const {
    return WritesEstimates() &&
           EstimateBatchTexts(*p.Batch, p.A, p.B, p.H, p.Meridian, '.', estimated) &&
           ZoneSettled(p, estimated);
}

void PointCodec::WriteEstimated(const ReadPoint& p, const EstimatedTexts& estimated,
                                ConvertedPoint& point) const {
    // The estimates come in the order east, north; with the north value first in the output they
    // change places here.
    const bool swapOut = WritesNorthFirst();
    (swapOut ? point.Second : point.First)
        .assign(estimated.First, estimated.FirstEnd - estimated.First);
    (swapOut ? point.First : point.Second)
        .assign(estimated.Second, estimated.SecondEnd - estimated.Second);
    // A meridian of 0 stands for a conversion with no TM2 grid on either side.
    point.CentralMeridian = gridInUse_ ? p.Meridian : 0;
    const Transformer& transformer = p.Batch->Transform;
    point.OutsideZone = readsAngles_
                            ? judgesTargetZone_ && OutsideZone(estimated.Longitude, p.Meridian)
                            : Tm2OutsideZone(transformer.Source(), p.A, p.B,
                                             transformer.Value().Source.CentralMeridian,
                                             estimated.SourceDeltaLongitude);
    point.Longitude = estimated.Longitude;
    point.Latitude = estimated.Latitude;
    point.Check =
        CheckPoint(p.Input, estimated.Longitude, estimated.Latitude,
                   FitOfPoint(p, point.OutsideZone, estimated.Longitude, estimated.Latitude));
}

// The full computation, for points whose digits or zone the estimates leave open. The longitude
// and latitude on the target datum come first; the grid is projected from them, and they also give
// the point's place and check.
void PointCodec::WriteFromChain(const ReadPoint& p, ConvertedPoint& point) const {
    const BatchSettings& batch = *p.Batch;
    const Transformer& transformer = batch.Transform;
    const GeographicPoint target = transformer.TargetGeographic(p.A, p.B, p.H);
    Extended outA = target.Longitude, outB = target.Latitude;
    // The stage can run even when its grid values are not written; a point beyond its range still
    // throws then.
    if (transformer.RunsGridStage()) {
        GridPoint grid;
        try {
            grid = transformer.GridStage(target, p.Meridian);
        } catch (const RangeError&) {
            // Named by the longitude as given where that lies beyond too: the datum change
            // turns 300 into -59.99, which the user never wrote.
            if (readsAngles_) CheckGridLongitude(p.A, p.Meridian);
            // Reached when the longitude as given is within range, or the input is TM2: the
            // stage's own error goes on.
            throw;
        }
        if (writesGrid_) {
            outA = grid.Easting;
            outB = grid.Northing;
        }
    }
    const OutputPrecision precision = BatchPrecision(batch);
    const bool swapOut = WritesNorthFirst();
    WriteCoordinate(outA, precision.First, AngleAxis::Longitude,
                    swapOut ? point.Second : point.First);
    WriteCoordinate(outB, precision.Second, AngleAxis::Latitude,
                    swapOut ? point.First : point.Second);
    point.CentralMeridian = gridInUse_ ? p.Meridian : 0;
    // For longitude/latitude input the zone is judged by the converted longitude, for TM2 input by
    // the source point on its own zone.
    point.OutsideZone = readsAngles_
                            ? judgesTargetZone_ && OutsideZone(target.Longitude, p.Meridian)
                            : Tm2OutsideZone(transformer.Source(), p.A, p.B,
                                             transformer.Value().Source.CentralMeridian);
    const double longitude = static_cast<double>(target.Longitude);
    const double latitude = static_cast<double>(target.Latitude);
    point.Longitude = longitude;
    point.Latitude = latitude;
    point.Check = CheckPoint(p.Input, longitude, latitude,
                             FitOfPoint(p, point.OutsideZone, longitude, latitude));
}

// A point with UTM or X, Y, Z on a side: read as numbers (longitude/latitude as angles too), its
// values written as plain lines write them (millimetres and 1e-9 degree, or -p), or with fixed
// decimals.
void PointCodec::ConvertForms(std::string_view first, std::string_view second,
                              std::string_view height, ConvertedPoint& point) const {
    const Transformer& transformer = format_.Batch.Transform;
    const Form source = transformer.Value().Source.Form;
    const Form target = transformer.Value().Target.Form;
    // Only a longitude/latitude source is read with latitude first; UTM and X, Y, Z keep their
    // order.
    const bool swapIn = source == Form::LonLat && format_.LatitudeFirst;
    const std::string_view a = swapIn ? second : first, b = swapIn ? first : second;
    const Extended x =
        source == Form::LonLat ? ReadCoordinate(a, AngleAxis::Longitude) : ReadNumber(a);
    const Extended y =
        source == Form::LonLat ? ReadCoordinate(b, AngleAxis::Latitude) : ReadNumber(b);
    // Tested after the first two values are read, so their errors come first. For other sources a
    // blank third value is a height of 0.
    if (source == Form::Xyz && height.empty()) throw Error("no Z value: X, Y, Z has three");
    const Extended h = height.empty() ? 0 : ReadNumber(height);
    double values[3];
    GeographicPoint place;
    // Returns how many values there are to write and sets `place`, the position the area check
    // needs.
    const int count = transformer.FormValues(x, y, h, values, place);
    const int precision = format_.Batch.Precision;
    std::string* const texts[3] = {&point.First, &point.Second, &point.Third};
    for (int i = 0; i < 3; ++i) {
        std::string& out = *texts[i];
        // Cleared before the count is tested, so that a third text left from an earlier point does
        // not stay when there are only two values.
        out.clear();
        if (i >= count) continue;
        if (target == Form::LonLat) {
            // Significant digits: 121.123456789 has 12 and 23.123456789 has 11, both ending at
            // 1e-9 degree. They have no effect when fixed decimals or another angle style is set.
            const int digits = precision > 0 ? precision : i == 0 ? 12 : 11;
            WriteCoordinate(values[i], digits, i == 0 ? AngleAxis::Longitude : AngleAxis::Latitude,
                            out);
        } else if (format_.Decimals >= 0) {
            char text[128];
            const std::to_chars_result r = std::to_chars(
                text, text + sizeof text, values[i], std::chars_format::fixed, format_.Decimals);
            out.append(text, r.ptr);
        } else {
            // Ten significant digits show a seven-digit northing such as 2771426.870 to the
            // millimetre.
            out = FloatToStrF(values[i], precision > 0 ? precision : 10, '.');
        }
    }
    // The values were written in the order longitude or easting first, so a pair is turned round
    // only now.
    if (count == 2 && WritesNorthFirst()) std::swap(point.First, point.Second);
    point.Warning.clear();
    point.CentralMeridian = 0;
    point.OutsideZone = false;
    const PointCheck input = source == Form::Tm2 ? Tm2InputCheck(x, y) : PointCheck::None;
    // The zone tests do not apply on this path, hence Fits and the meridian of 0 above.
    point.Check = CheckPoint(input, static_cast<double>(place.Longitude),
                             static_cast<double>(place.Latitude), ZoneFit::Fits);
}

void PointCodec::Convert(std::string_view first, std::string_view second, std::string_view height,
                         ConvertedPoint& point, std::string_view zone) const {
    if (outerForms_) return ConvertForms(first, second, height, point);
    ReadPoint p;
    // Names the zone as the value being read while ZoneBatch looks it up; Read then sets its own
    // numbers.
    point.Unread = 3;
    if (!Read(zone.empty() ? format_.Batch : ZoneBatch(zone), first, second, height, p, point))
        return;
    // Most points are written from the estimates.
    EstimatedTexts estimated;
    if (Estimate(p, estimated))
        WriteEstimated(p, estimated, point);
    else
        WriteFromChain(p, point);
}

// Group conversion rests on the estimates, so a format that cannot use them is ruled out here, as
// are plane transformations and outer forms, which have their own paths.
bool PointCodec::ConvertsInGroups() const {
    return WritesEstimates() && !format_.Batch.Transform.IsPlane() && !outerForms_;
}

bool PointCodec::ConvertGroup(const std::string_view first[kEstimateLanes],
                              const std::string_view second[kEstimateLanes],
                              const std::string_view height[kEstimateLanes],
                              ConvertedPoint points[kEstimateLanes]) const {
    const BatchSettings& batch = format_.Batch;
    if (!ConvertsInGroups()) return false;
    ReadPoint p[kEstimateLanes];
    Extended a[kEstimateLanes], b[kEstimateLanes], h[kEstimateLanes];
    bool oneMeridian = true;
    for (int i = 0; i < kEstimateLanes; ++i) {
        // The result can be dropped: Read returns false only for a plane transformation, which
        // ConvertsInGroups has excluded. An error in one lane leaves the function with the lanes
        // before it already read.
        Read(batch, first[i], second[i], height[i], p[i], points[i]);
        a[i] = p[i].A;
        b[i] = p[i].B;
        h[i] = p[i].H;
        // With automatic zones the lanes may fall on both 119 and 121, while the group estimate
        // takes a single meridian.
        oneMeridian = oneMeridian && p[i].Meridian == p[0].Meridian;
    }
    EstimatedTexts estimated[kEstimateLanes];
    bool settled[kEstimateLanes] = {};
    const bool together = oneMeridian && EstimateBatchTextGroup(batch, a, b, h, p[0].Meridian, '.',
                                                                estimated, settled);
    for (int i = 0; i < kEstimateLanes; ++i) {
        // After a group estimate, an unsettled lane goes straight to the chain. If the group could
        // not be estimated together, each lane first tries an estimate of its own.
        if (together ? settled[i] && ZoneSettled(p[i], estimated[i]) : Estimate(p[i], estimated[i]))
            WriteEstimated(p[i], estimated[i], points[i]);
        else
            WriteFromChain(p[i], points[i]);
    }
    return true;
}

bool PointCodec::WritesNorthFirst() const {
    if (outerForms_) {
        // A longitude/latitude side keeps latitude first; X, Y, Z keeps its order.
        const Conversion& c = format_.Batch.Transform.Value();
        return format_.LatitudeFirst && c.Target.Form != Form::Xyz &&
               (c.Source.Form == Form::LonLat || c.Target.Form == Form::LonLat);
    }
    // Applies when at least one side is longitude/latitude: TM2 to TM2 keeps easting first even
    // with LatitudeFirst set.
    return format_.LatitudeFirst && (readsAngles_ || !writesGrid_);
}

bool PointCodec::WritesThree() const {
    return format_.Batch.Transform.Value().Target.Form == Form::Xyz;
}

// Of use only when WritesThree is true; other targets have no third value.
std::string PointCodec::ThirdName() const {
    return std::string(DatumLabel(format_.Batch.Transform.Target())) + "_Z";
}

// Must match the order in which the values are written, so it asks the same WritesNorthFirst.
// Longitude/latitude to TM2 with latitude first gives a name ending in "_N" here and "_E" from
// SecondName.
std::string PointCodec::FirstName() const {
    const std::string datum = DatumLabel(format_.Batch.Transform.Target());
    const bool north = WritesNorthFirst();
    const Form target = format_.Batch.Transform.Value().Target.Form;
    if (target == Form::Utm) return datum + (north ? "_UTM_N" : "_UTM_E");
    if (target == Form::Xyz) return datum + "_X";
    if (writesGrid_) return datum + (north ? "_N" : "_E");
    return datum + (north ? "_Lat" : "_Lon");
}

std::string PointCodec::ZoneName() const {
    return std::string(DatumLabel(format_.Batch.Transform.Target())) + "_Zone";
}

// The mirror of FirstName: a change to one name needs its counterpart here, or a header would
// label both columns alike.
std::string PointCodec::SecondName() const {
    const std::string datum = DatumLabel(format_.Batch.Transform.Target());
    const bool north = WritesNorthFirst();
    const Form target = format_.Batch.Transform.Value().Target.Form;
    if (target == Form::Utm) return datum + (north ? "_UTM_E" : "_UTM_N");
    if (target == Form::Xyz) return datum + "_Y";
    if (writesGrid_) return datum + (north ? "_E" : "_N");
    return datum + (north ? "_Lon" : "_Lat");
}

}  // namespace kestrome
