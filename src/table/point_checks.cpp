/*
 * Judges points by their input values and by where their results lie, and words the findings as
 * warnings. The input tests run on the values as read; CheckPoint then joins their verdict with
 * the place and zone of the result into one PointCheck. FileChecks tallies those verdicts by line,
 * merges the tallies of later parts of a file, and builds its warnings from the tallies that are
 * not zero. The header test stands apart: it looks at a column's name and the datum alone.
 */
#include "table/point_checks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrome {
namespace {

// Boxes around the land, degrees; the main island in bands of latitude, so that its boxes hold
// little sea. Islets within the margin of a box (Pengjia, Dongding, Qixingyan) need none.
struct Region {
    // The initialisers below follow this order: both longitudes, then both latitudes. OutsideArea
    // counts the edges as inside.
    double West, East, South, North;
};
constexpr Region kRegions[] = {
    {120.65, 122.00, 24.50, 25.31},  // Taiwan: north, with Guishan and the Keelung islets
    {120.15, 121.70, 23.50, 24.50}, {120.10, 121.45, 22.50, 23.50},
    {120.40, 120.95, 21.88, 22.50},  // south, with Liuqiu
    {121.46, 121.51, 22.63, 22.68},  // Green Island
    {121.48, 121.62, 21.93, 22.10},  // Orchid Island
    {119.31, 119.73, 23.18, 23.81},  // Penghu
    {118.13, 118.50, 24.37, 24.55},  // Kinmen, Lieyu, Dadan
    {119.44, 119.47, 24.97, 25.0},   // Wuqiu
    {119.90, 120.52, 25.93, 26.39},  // Matsu
};
// Kilometres in a degree of latitude; for longitude OutsideArea scales it by the cosine of the
// latitude. 0.44 degree north of a box is 48.9 km, within the margin; 0.45 is 50.04 km, beyond it.
constexpr double kKmPerDegree = 111.2;

// Both wordings bring their own leading space, and a count of 0 takes the plural.
std::string Counted(size_t count, const char* one, const char* many) {
    return std::to_string(count) + (count == 1 ? one : many);
}

std::string FirstLine(const LineTally& t) {
    return " (first on line " + std::to_string(t.FirstLine) + ")";
}

std::string ZoneText(double zone) { return std::to_string(static_cast<int>(zone)); }

// Points in a zone area of `zone` converted on another.
std::string AreaZoneWarning(const LineTally& t, double zone) {
    // The two texts differ only in the joining word, so equal texts mean a single group, which
    // takes the singular verb "uses".
    const std::string groups = ZoneAreaGroups(zone, "and"), anyGroup = ZoneAreaGroups(zone, "or");
    const bool oneGroup = groups == anyGroup;  // no join
    return Counted(t.Count, " point lies", " points lie") + " in " + anyGroup +
           (t.Count == 1 ? " but was" : " but were") + " converted on another zone" + FirstLine(t) +
           "; " + groups + (oneGroup ? " uses" : " use") + " -m " + ZoneText(zone) +
           " (or -m auto for longitude/latitude input)";
}

// A count and the first line, the values of most of the file's warnings.
MessageParts CountedPart(const char* key, const LineTally& t) {
    return {{key, {std::to_string(t.Count), std::to_string(t.FirstLine)}}};
}

// ASCII only, whatever the locale: the bytes of other characters in a UTF-8 header count as
// separators between words.
bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string Upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

}  // namespace

// The pair 2771426, 302468 is Swapped and 121.5, 23.5 is Degrees. No pair meets both tests, so
// their order does not matter.
PointCheck Tm2InputCheck(Extended easting, Extended northing) {
    if (easting > 1000000 && northing < 1000000) return PointCheck::Swapped;
    if (std::fabs(easting) <= 180 && std::fabs(northing) <= 180) return PointCheck::Degrees;
    return PointCheck::None;
}

// "12" before 302468 and 2771426 gives PointNumber; "12.5" or "-3" does not, since a point or sign
// is no digit. Somewhat negative eastings pass, as a point far west of its zone's meridian has
// them.
PointCheck PointNumberCheck(std::string_view first, Extended second, Extended third) {
    if (first.empty() || first.find_first_not_of("0123456789") != std::string_view::npos)
        return PointCheck::None;
    // TM2 of Taiwan, Penghu, Kinmen and Matsu on either zone, with a margin.
    const bool grid = second > -200000 && second < 700000 && third > 2300000 && third < 3000000;
    return grid ? PointCheck::PointNumber : PointCheck::None;
}

bool OutsideArea(double longitude, double latitude) {
    // Must come before the distances: std::max({0.0, NaN, NaN}) keeps the 0.0, so a NaN would
    // measure as no distance at all and count as inside.
    if (!(std::isfinite(longitude) && std::isfinite(latitude))) return true;
    // Most points lie in a box: those cost no cosine.
    for (const Region& r : kRegions)
        if (latitude >= r.South && latitude <= r.North && longitude >= r.West &&
            longitude <= r.East)
            return false;
    const double cosLatitude = std::cos(latitude * (M_PI / 180));
    for (const Region& r : kRegions) {
        // Degrees beyond the nearer edge, or 0 within the band. Latitude 21.50 lies 0.38 south of
        // the southern box (21.88), which makes 42.3 km.
        const double dLat = std::max({0.0, r.South - latitude, latitude - r.North});
        const double dLon = std::max({0.0, r.West - longitude, longitude - r.East});
        const double north = dLat * kKmPerDegree;
        const double east = dLon * kKmPerDegree * cosLatitude;
        // Squares are compared to spare the root; a distance of exactly kAreaMargin is still
        // inside.
        if (north * north + east * east <= kAreaMargin * kAreaMargin) return false;
    }
    return true;
}

PointCheck CheckPoint(PointCheck input, double longitude, double latitude, ZoneFit zone) {
    // A suspect input ends the judgement here, before the area test is paid for.
    if (input != PointCheck::None) return input;
    if (OutsideArea(longitude, latitude)) return PointCheck::OutsideArea;
    // There is no default label: a ZoneFit value without a case would end as None.
    switch (zone) {
        case ZoneFit::Fits:
            break;
        case ZoneFit::OutsideZone:
            return PointCheck::OutsideZone;
        case ZoneFit::AreaOfWestZone:
            return PointCheck::AreaOfWestZone;
        case ZoneFit::AreaOfEastZone:
            return PointCheck::AreaOfEastZone;
    }
    return PointCheck::None;
}

// Within this class the names Swapped, Degrees and OutsideArea mean the tallies; they hide the
// free function OutsideArea, and the enumerators need their PointCheck prefix.
void FileChecks::Note(PointCheck check, size_t line) {
    switch (check) {
        case PointCheck::None:
            break;
        case PointCheck::Swapped:
            Swapped.Note(line);
            break;
        case PointCheck::Degrees:
            Degrees.Note(line);
            break;
        case PointCheck::PointNumber:
            PointNumbers.Note(line);
            break;
        case PointCheck::OutsideArea:
            OutsideArea.Note(line);
            break;
        case PointCheck::OutsideZone:
            Zones.Note(line);
            break;
        case PointCheck::AreaOfWestZone:
            AreasOfWestZone.Note(line);
            break;
        case PointCheck::AreaOfEastZone:
            AreasOfEastZone.Note(line);
            break;
    }
}

// An exact comparison: a meridian other than kWestTm2Zone counts as the east zone, so callers must
// pass the zone constant itself, not a computed value.
void FileChecks::NoteAutoZone(double centralMeridian, size_t line) {
    (centralMeridian == kWestTm2Zone ? AutoWestZone : AutoEastZone).Note(line);
}

void FileChecks::Add(const FileChecks& later, size_t lineBase) {
    Swapped.Add(later.Swapped, lineBase);
    Degrees.Add(later.Degrees, lineBase);
    PointNumbers.Add(later.PointNumbers, lineBase);
    OutsideArea.Add(later.OutsideArea, lineBase);
    Zones.Add(later.Zones, lineBase);
    AreasOfWestZone.Add(later.AreasOfWestZone, lineBase);
    AreasOfEastZone.Add(later.AreasOfEastZone, lineBase);
    AutoWestZone.Add(later.AutoWestZone, lineBase);
    AutoEastZone.Add(later.AutoEastZone, lineBase);
}

// Built from WarningList, so the text and the structured list agree in content and order.
std::string FileChecks::Warnings(const std::string& fileName) const {
    std::string text;
    for (const FileWarning& w : WarningList()) text += fileName + ": warning: " + w.Text + "\n";
    return text;
}

// The order of the tests is the order in which warnings appear. Each entry pairs the full English
// text with a key and its values, so a change to the numbers in one must be made in the other.
std::vector<FileWarning> FileChecks::WarningList() const {
    std::vector<FileWarning> list;
    if (Swapped.Count > 0)
        list.push_back({Counted(Swapped.Count, " point has", " points have") +
                            " an easting above 1000000 m and a northing below it" +
                            FirstLine(Swapped) +
                            ": easting and northing look swapped (TM2 lines give the easting "
                            "first)",
                        CountedPart("swapped", Swapped)});
    if (Degrees.Count > 0)
        list.push_back({Counted(Degrees.Count, " point", " points") + " read as TM2 " +
                            (Degrees.Count == 1 ? "has" : "have") +
                            " both values between -180 and 180" + FirstLine(Degrees) +
                            ": they look like longitude and latitude; for those give -i lonlat",
                        CountedPart("degrees-as-tm2", Degrees)});
    if (PointNumbers.Count > 0)
        list.push_back({Counted(PointNumbers.Count, " line starts", " lines start") +
                            " with a whole number and then two values that look like TM2 easting "
                            "and northing" +
                            FirstLine(PointNumbers) +
                            ": read as easting, northing and height; if the first is a point "
                            "number, give --columns 2,3",
                        CountedPart("point-numbers", PointNumbers)});
    if (OutsideArea.Count > 0)
        list.push_back({Counted(OutsideArea.Count, " point lies", " points lie") +
                            " more than 50 km from Taiwan, Penghu, Kinmen and Matsu" +
                            FirstLine(OutsideArea) + "; check FROM, TO, -i and -m",
                        CountedPart("outside-area", OutsideArea)});
    if (Zones.Count > 0) list.push_back({Zones.Warning(), CountedPart("outside-zone", Zones)});
    if (AreasOfWestZone.Count > 0)
        list.push_back({AreaZoneWarning(AreasOfWestZone, kWestTm2Zone),
                        CountedPart("area-of-west-zone", AreasOfWestZone)});
    if (AreasOfEastZone.Count > 0)
        list.push_back({AreaZoneWarning(AreasOfEastZone, kEastTm2Zone),
                        CountedPart("area-of-east-zone", AreasOfEastZone)});
    // Warned about only when both zones were used: with one zone in use, the lines do not differ
    // in zone. The values here are the two counts, without the first line that CountedPart gives.
    if (AutoWestZone.Count > 0 && AutoEastZone.Count > 0)
        list.push_back(
            {"-m auto projected " + Counted(AutoWestZone.Count, " point", " points") + " on zone " +
                 ZoneText(kWestTm2Zone) + " and " + std::to_string(AutoEastZone.Count) +
                 " on zone " + ZoneText(kEastTm2Zone) +
                 ", and plain lines cannot say which is which; give --columns 1,2 --append to "
                 "add each point's zone",
             {{"auto-zones",
               {std::to_string(AutoWestZone.Count), std::to_string(AutoEastZone.Count)}}}});
    return list;
}

// Goes through the name word by word, a word being a run of letters and digits, and returns at the
// first that names the other datum. With FROM TWD67, "TWD97_E" holds the word "TWD97" and warns;
// "X_97" splits into "X" and "97" and does not.
std::string HeaderDatumWarning(std::string_view name, Datum from) {
    if (from == Datum::Wgs84) return {};
    const bool fromTwd67 = from == Datum::Grs67;
    const std::string other = fromTwd67 ? "97" : "67";
    size_t pos = 0;
    // Separators at the end leave an empty last word, which matches none of the tests, and the
    // loop then stops.
    while (pos < name.size()) {
        while (pos < name.size() && !IsAlnum(name[pos])) ++pos;
        size_t end = pos;
        while (end < name.size() && IsAlnum(name[end])) ++end;
        const std::string word = Upper(name.substr(pos, end - pos));
        pos = end;
        // rfind at position 0 is a test for a prefix, so "TWD97E" matches as well. The short form
        // must be exactly three characters, one of X, Y, E, N and then the two digits, so that
        // "EN97" is left alone.
        const bool names =
            word.rfind("TWD" + other, 0) == 0 ||
            (word.size() == 3 && word.find_first_of("XYEN") == 0 && word.substr(1) == other) ||
            (!fromTwd67 && word == "GRS67");
        if (names)
            return "column '" + std::string(name) + "' names " + (fromTwd67 ? "TWD97" : "TWD67") +
                   ", but FROM reads the values as " + (fromTwd67 ? "TWD67" : "TWD97") +
                   "; if they are " +
                   (fromTwd67 ? "TWD97, give FROM twd97" : "TWD67, give FROM twd67");
    }
    return {};
}

}  // namespace kestrome
