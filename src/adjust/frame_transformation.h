#pragma once
// A seven-parameter transformation between the GRS67 frame and the WGS84 frame, in place of the
// three-parameter shift of the chains. Coordinate-frame rotation, written in the order of the
// chains' WGS84-TWD97 transformation:
//   X' = ((X + RZ·Y) - RY·Z)·Scale + TX
//   Y' = ((Y - RZ·X) + RX·Z)·Scale + TY
//   Z' = ((RY·X - RX·Y) + Z)·Scale + TZ
// With no rotation and Scale 1 it is the shift (X + TX, ...) bit for bit.
#include "geodesy/chains.h"

namespace kestrome {

struct FrameTransformation {
    double TX = 0, TY = 0, TZ = 0;  // metres
    double RX = 0, RY = 0, RZ = 0;  // radians
    double Scale = 1;               // factor
};

CartesianTriple ApplyFrame(const FrameTransformation& t, const CartesianTriple& p);
// The exact inverse (the 3x3 system solved), to rounding.
CartesianTriple ApplyFrameInverse(const FrameTransformation& t, const CartesianTriple& p);

// TWD97 TM2 of a GRS67 point through the chain with `t` in place of the shift (height 0).
GridPoint FrameGrs67ToTwd97Grid(const FrameTransformation& t, const GeographicPoint& grs67);

// The WGS84-frame triple of a TWD97 point (height 0), where the shift or `t` leads.
CartesianTriple Twd97GeographicToWgs84Frame(const GeographicPoint& twd97);

// The frame transformation that the chains below use; set before converting.
extern FrameTransformation ActiveFrameTransformation;

// The chain from source to target with ActiveFrameTransformation in place of the shift;
// nullptr when the two datums are the same or neither is GRS67.
const ConversionChain* FrameTransformationChain(Datum source, Datum target);

}  // namespace kestrome
