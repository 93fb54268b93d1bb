#include "geodesy/arithmetic.h"

namespace kestrome {

void RaiseFloatFault(FloatFault fault) { throw FloatingPointError(fault); }

Ext Sin(Ext x) { return Ext(sinl(NarrowToDouble(x.v))); }
Ext Cos(Ext x) { return Ext(cosl(NarrowToDouble(x.v))); }
Ext Tan(Ext x) { return CheckedResult(tanl(NarrowToDouble(x.v))); }
Ext ArcTan(Ext x) { return Ext(atanl(NarrowToDouble(x.v))); }

}  // namespace kestrome
