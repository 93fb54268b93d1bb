#pragma once
// A seven-parameter transformation between the GRS67 frame and the WGS84 frame, in place of the
// three-parameter shift of the chains (FrameTransformation, geodesy/conversion.h).
#include "geodesy/chains.h"

namespace kestrome {

CartesianTriple ApplyFrame(const FrameTransformation& t, const CartesianTriple& p);
// The exact inverse (the 3x3 system solved), to rounding.
CartesianTriple ApplyFrameInverse(const FrameTransformation& t, const CartesianTriple& p);

// TWD97 TM2 about `centralMeridian` of a GRS67 point through the chain with `t` in place of the
// shift (height 0).
GridPoint FrameGrs67ToTwd97Grid(const FrameTransformation& t, const GeographicPoint& grs67,
                                double centralMeridian);

// The WGS84-frame triple of a TWD97 point (height 0), where the shift or `t` leads.
CartesianTriple Twd97GeographicToWgs84Frame(const GeographicPoint& twd97);

// The chain from source to target with the conversion's frame transformation
// (Transformation.Frame) in place of the shift; nullptr when the two datums are the same or
// neither is GRS67.
const ConversionChain* FrameTransformationChain(Datum source, Datum target);

}  // namespace kestrome
