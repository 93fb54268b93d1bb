#pragma once
// Plain mode's lines with UTM or geocentric X, Y, Z on either side: the point is taken to
// longitude and latitude, through the datum chain where the datums differ, and written in the
// target's form. TM2 and longitude/latitude reach the chain as they always have.
#include "geodesy/transverse_mercator.h"
#include "table/line_converter.h"

namespace kestrome {

// A form's datum facts the geocentric form needs: the ellipsoid of the datum's Cartesian frame
// (for GRS67 that of the engine's geodetic-Cartesian step).
GeocentricEllipsoid GeocentricEllipsoidOf(Datum datum);

// Within WGS84: longitude and latitude as given. The chain a run within WGS84 names (its
// Source and Target); it has no stage but the source's longitude and latitude.
extern const ConversionChain Wgs84WithinDatumChain;

class FormConversion : public PointConversion {
  public:
    // `c` holds the two systems (a UTM system's CentralMeridian is its zone number, 0 for a
    // target whose zone each point's longitude gives) and the datum transformation the chain
    // runs with. `precision` is -p (0: millimetres and 1e-9 degree).
    FormConversion(const ConversionChain& chain, const Conversion& c, int precision);

    GeographicPoint Convert(Extended first, Extended second, std::string& out,
                            std::string& warning) const override;
    GeographicPoint Convert(Extended first, Extended second, Extended height, std::string& out,
                            std::string& warning) const override;

    // The values without their text: the target's two or three numbers, and the target's
    // longitude and latitude.
    int Values(Extended first, Extended second, Extended height, double values[3],
               GeographicPoint& place) const;

  private:
    const ConversionChain& chain_;
    Conversion c_;
    int precision_;
};

}  // namespace kestrome
