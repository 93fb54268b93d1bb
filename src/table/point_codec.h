#pragma once
// One point's coordinate texts read, converted and written again: the values of a row in the
// order of the file (longitude/latitude or latitude/longitude, degrees or degrees-minutes-
// seconds), the zone per point with an automatic central meridian, and the zone check.
#include <string>
#include <string_view>

#include "table/angle.h"
#include "table/point_checks.h"
#include "text/batch_line.h"

namespace kestrome {

struct PointFormat {
    BatchSettings Batch;
    bool LatitudeFirst = false;  // latitude before longitude (see WritesNorthFirst)
    AngleStyle Angles = AngleStyle::Degrees;
    bool AlwaysReadAngles = false;  // otherwise only values with a degree mark or colon
    // Central meridian 119 or 121 by the point's place (AutoCentralMeridian).
    bool AutoZone = false;
    // The target's zone was chosen for itself (--target-meridian), so a longitude/latitude
    // point's zone is not judged.
    bool TargetZoneChosen = false;
    std::string DegreeSign = "\xC2\xB0";
    int Decimals = -1;  // fixed decimals for TM2 and degrees; -1: the batch pages' precision
};

// A number written with one decimal comma, such as "302468,112" or "-0,5": not read, and the
// error for it says why.
bool HasDecimalCommaForm(std::string_view text);

struct ConvertedPoint {
    std::string First, Second;   // in the order of the file
    std::string Third;           // an X, Y, Z target's Z, else empty
    double CentralMeridian = 0;  // the one the point was projected with, if any
    // The TM2 source point (for longitude/latitude input, the TM2 result) lies more than 1.5
    // degrees from its central meridian
    bool OutsideZone = false;
    PointCheck Check = PointCheck::None;  // what the file's warnings count the point as
    std::string Warning;  // about this point (a plane transformation off its island), or empty
    // When Convert throws: the text it could not read (0 first, 1 second in the order of the
    // file, 2 height, 3 zone), or -1 when the values read and the conversion failed.
    int Unread = -1;
    // The result's longitude and latitude in the target's datum (for a map of the points).
    double Longitude = 0, Latitude = 0;
};

class PointCodec {
  public:
    explicit PointCodec(PointFormat format);

    // Reads the two texts (and the height; empty: 0) in the order of the file, converts and
    // writes the results into `point`. A text that is not a value or a fault of the chain
    // throws kestrome::Error. A `zone` text (a TM2 table's zone column) converts the point
    // about that central meridian, source and target grid alike: "119" or "121" (with any
    // number of decimal zeros, "121.0"), else Error.
    // A plane transformation reads no height, as in plain mode.
    void Convert(std::string_view first, std::string_view second, std::string_view height,
                 ConvertedPoint& point, std::string_view zone = {}) const;

    // kEstimateLanes points as Convert converts each (no zone text), their estimates taken
    // together (EstimateChains). False, with nothing read, where that is no faster: a plane
    // transformation, fixed decimals or angles written as text. Throws as Convert does for any
    // of the points; `points` then holds nothing of use.
    bool ConvertGroup(const std::string_view first[kEstimateLanes],
                      const std::string_view second[kEstimateLanes],
                      const std::string_view height[kEstimateLanes],
                      ConvertedPoint points[kEstimateLanes]) const;
    // Whether ConvertGroup can convert points of this format at all.
    bool ConvertsInGroups() const;

    bool ReadsLongitudeLatitude() const { return readsAngles_; }
    bool WritesGrid() const { return writesGrid_; }
    // Whether a point has three values written: an X, Y, Z target.
    bool WritesThree() const;
    // Latitude first, read and written; a TM2 result of a latitude-first pair is written
    // northing first, so that each value takes the place of the one it comes from.
    bool WritesNorthFirst() const;
    const PointFormat& Format() const { return format_; }

    // Names of the two written values in file order, e.g. "TWD97_E" "TWD97_N".
    std::string FirstName() const;
    std::string SecondName() const;
    // Name of an X, Y, Z target's third value, e.g. "TWD97_Z".
    std::string ThirdName() const;
    // Name of the written zone of a TM2 table whose rows name their zone, e.g. "TWD97_Zone".
    std::string ZoneName() const;

  private:
    struct ReadPoint {
        const BatchSettings* Batch;
        Extended A, B, H;
        PointCheck Input;
        double Meridian;  // of the target's grid
    };
    bool Read(const BatchSettings& batch, std::string_view first, std::string_view second,
              std::string_view height, ReadPoint& p, ConvertedPoint& point) const;
    bool WritesEstimates() const;
    bool ZoneSettled(const ReadPoint& p, const EstimatedTexts& estimated) const;
    ZoneFit FitOfPoint(const ReadPoint& p, bool outsideZone, double longitude,
                       double latitude) const;
    bool Estimate(const ReadPoint& p, EstimatedTexts& estimated) const;
    void WriteEstimated(const ReadPoint& p, const EstimatedTexts& estimated,
                        ConvertedPoint& point) const;
    void WriteFromChain(const ReadPoint& p, ConvertedPoint& point) const;
    const BatchSettings& ZoneBatch(std::string_view zone) const;
    void WritePlanePoint(const BatchSettings& batch, Extended a, Extended b, PointCheck input,
                         ConvertedPoint& point) const;
    void ConvertForms(std::string_view first, std::string_view second, std::string_view height,
                      ConvertedPoint& point) const;
    Extended ReadCoordinate(std::string_view text, AngleAxis axis) const;
    void WriteCoordinate(Extended value, int precision, AngleAxis axis, std::string& out) const;

    PointFormat format_;
    bool readsAngles_;
    bool writesGrid_;
    bool gridInUse_;  // a TM2 value is read or written, so its zone matters
    // The zone judged is the TM2 source's; the target's only when the source has none, since a
    // target zone other than the source's is a choice (and so is one given for the target).
    bool judgesTargetZone_;
    bool outerForms_;         // UTM or X, Y, Z on a side (Transformer::FormValues)
    BatchSettings zones_[2];  // the conversion about 119 and about 121, for a zone column
};

}  // namespace kestrome
