/*
 * Copies the shared parameter record into a Conversion, so later edits to the record leave a value
 * already built unchanged; both ends get the same central meridian.
 */
#include "geodesy/ellipsoid.h"

#include "geodesy/conversion.h"

namespace kestrome {

ConversionParametersRecord ConversionParameters;

Conversion ParameterBarConversion(Datum source, Datum target) {
    const ConversionParametersRecord p = ConversionParameters;
    Conversion c;
    c.Source = {source, Form::Tm2, p.CentralMeridian};
    c.Target = {target, Form::Tm2, p.CentralMeridian};
    c.Transformation.Shift = {p.DX, p.DY, p.DZ};
    return c;
}

}  // namespace kestrome
