#include "geodesy/ellipsoid.h"

namespace kestrome {

ConversionParametersRecord ConversionParameters;

}  // namespace kestrome
