#pragma once
// The usual mistakes a point file shows, caught as it converts: easting and northing swapped,
// longitude and latitude read as TM2, results far from Taiwan and its islands, and a header
// naming the other datum. Each kind is counted per file and warned about once, on standard
// error; the results are written as always.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/chains.h"
#include "geodesy/errors.h"
#include "table/zones.h"

namespace kestrome {

// What a converted point is counted as: the first that applies, in this order. A point whose
// input looks mistaken lands anywhere, so the place of its result tells nothing more, and the
// zone advice holds only for the islands. The last three are the ZoneFit of the same names.
enum class PointCheck {
    None,
    Swapped,
    Degrees,
    PointNumber,
    OutsideArea,
    OutsideZone,
    AreaOfWestZone,
    AreaOfEastZone
};

// A TM2 pair as read: Swapped for an "easting" above 1,000,000 m with a "northing" below it
// (TM2 northings in Taiwan lie near 2.4 to 2.9 million); Degrees for both values within ±180,
// which no TM2 point near Taiwan has; None otherwise.
PointCheck Tm2InputCheck(Extended easting, Extended northing);

// For a plain line of at least three values read as TM2: PointNumber when the first is a whole
// number (digits only) and the second and third look like TM2 easting and northing of Taiwan and
// its islands, so that the line most likely starts with a point number; None otherwise.
PointCheck PointNumberCheck(std::string_view first, Extended second, Extended third);

// Whether a point lies more than kAreaMargin from Taiwan, Penghu, Kinmen and Matsu.
inline constexpr double kAreaMargin = 50;  // km
bool OutsideArea(double longitude, double latitude);

// The check a converted point counts under: `input` (from Tm2InputCheck, or None for
// longitude/latitude input), else the place of its result, else its zone.
PointCheck CheckPoint(PointCheck input, double longitude, double latitude, ZoneFit zone);

// One of a file's warnings: its text without "FILE: warning: " and the line end, and what it
// says for a front end that words it itself.
struct FileWarning {
    std::string Text;
    MessageParts Parts;
};

// A file's points by check.
struct FileChecks {
    LineTally Swapped, Degrees, PointNumbers, OutsideArea;
    ZoneTally Zones;
    LineTally AreasOfWestZone, AreasOfEastZone;
    // Plain lines that -m auto projected on each zone, which they cannot say.
    LineTally AutoWestZone, AutoEastZone;

    void Note(PointCheck check, size_t line);
    void NoteAutoZone(double centralMeridian, size_t line);
    // Adds a later part whose lines are counted from `lineBase` + 1.
    void Add(const FileChecks& later, size_t lineBase);
    // One "FILE: warning: ..." line for each kind counted, each with its line end.
    std::string Warnings(const std::string& fileName) const;
    // The same warnings, in the same order.
    std::vector<FileWarning> WarningList() const;
};

// For a header field naming a coordinate column: the warning (without "warning: ") when the
// name says the other of TWD67 and TWD97 than `from` ("X97", "Y97", "E97", "N97" or a word
// starting with "TWD97" when FROM is TWD67; the same with 67, or "GRS67", when FROM is TWD97);
// empty otherwise.
std::string HeaderDatumWarning(std::string_view name, Datum from);

}  // namespace kestrome
