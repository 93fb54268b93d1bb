#pragma once
// The six datum conversions, and the two within one datum, whole or stage by stage. The WGS84
// Cartesian frame is the hub: GRS67 reaches it by the three-parameter shift of the conversion
// (geodesy/conversion.h), TWD97 by the seven-parameter transformation Twd97FrameParameters.
#include "geodesy/conversion.h"

namespace kestrome {

struct ChainResult {
    Extended CartesianX = 0, CartesianY = 0, CartesianZ = 0;  // reported; 0 within one datum
    Extended Longitude = 0, Latitude = 0;                     // target geodetic coordinates
    Extended Easting = 0, Northing = 0;                       // target TM2; only when HasGrid
    bool HasGrid = false;
};

// WGS84 frame to TWD97 (geodesy/datum_registry.h).
using Twd97FrameParametersRecord = FrameParameters;
inline constexpr Twd97FrameParametersRecord Twd97FrameParameters = kTwd97Facts.Frame;

// The shift of the parameter bar's record (ConversionParameters), and of a given one.
CartesianTriple Grs67CartesianToWgs84(const CartesianTriple& p);
CartesianTriple Wgs84CartesianToGrs67(const CartesianTriple& p);
CartesianTriple Grs67CartesianToWgs84(const ShiftParameters& shift, const CartesianTriple& p);
CartesianTriple Wgs84CartesianToGrs67(const ShiftParameters& shift, const CartesianTriple& p);
CartesianTriple Wgs84CartesianToTwd97(const CartesianTriple& p);
CartesianTriple Twd97CartesianToWgs84(const CartesianTriple& p);

// One conversion as three stages; a caller gets each stage's result before the next runs.
// For a chain from WGS84, first and second are longitude and latitude and format is ignored.
// Each stage reads what it needs of the conversion value: the source's central meridian (stage
// 1), the shift or frame transformation (stages 1 and 2), the target's central meridian (stage 3).
// A chain within one datum has no Cartesian stage: stages 1 and 2 are one, the source's longitude
// and latitude (SourceGeographicStage), since a datum's own frame adds nothing but the engine's
// latitude iteration, whose one pass leaves an error that grows with the height.
struct ConversionChain {
    const char* Name;
    Datum Source;
    Datum Target;
    // nullptr within one datum
    CartesianTriple (*CartesianStage)(const Conversion& c, Extended first, Extended second,
                                      Extended height, InputFormat format);
    GeographicPoint (*GeographicStage)(const Conversion& c, const CartesianTriple& reported);
    // nullptr for a WGS84 target
    GridPoint (*GridStage)(const Conversion& c, const GeographicPoint& target);
    // Only within one datum
    GeographicPoint (*SourceGeographicStage)(const Conversion& c, Extended first, Extended second,
                                             InputFormat format) = nullptr;

    bool HasGrid() const { return GridStage != nullptr; }
    bool HasCartesian() const { return CartesianStage != nullptr; }
    // Stages 1 and 2: the target's longitude and latitude; `reported` receives the Cartesian
    // triple when the chain has one.
    GeographicPoint TargetGeographic(const Conversion& c, Extended first, Extended second,
                                     Extended height, InputFormat format,
                                     CartesianTriple* reported = nullptr) const;
    ChainResult Run(const Conversion& c, Extended first, Extended second, Extended height,
                    InputFormat format) const;
};

extern const ConversionChain Wgs84ToGrs67Chain;
extern const ConversionChain Wgs84ToTwd97Chain;
extern const ConversionChain Grs67ToWgs84Chain;
extern const ConversionChain Grs67ToTwd97Chain;
extern const ConversionChain Twd97ToGrs67Chain;
extern const ConversionChain Twd97ToWgs84Chain;
// Within one datum: TM2 and longitude/latitude, one TM2 zone to another.
extern const ConversionChain Grs67WithinDatumChain;
extern const ConversionChain Twd97WithinDatumChain;

// The chain from one datum to another, or within GRS67 or TWD97; nullptr for WGS84 to WGS84,
// which has nothing to convert.
const ConversionChain* FindChain(Datum source, Datum target);

// The six chains with the parameter bar's record (ConversionParameters), as the window runs them.
ChainResult Wgs84ToGrs67(Extended longitude, Extended latitude, Extended height);
ChainResult Wgs84ToTwd97(Extended longitude, Extended latitude, Extended height);
ChainResult Grs67ToWgs84(Extended first, Extended second, Extended height, InputFormat format);
ChainResult Grs67ToTwd97(Extended first, Extended second, Extended height, InputFormat format);
ChainResult Twd97ToGrs67(Extended first, Extended second, Extended height, InputFormat format);
ChainResult Twd97ToWgs84(Extended first, Extended second, Extended height, InputFormat format);

}  // namespace kestrome
