#pragma once
// GDAL made ready for the layers module, wherever it is installed.
#include <cpl_string.h>

#include <string>

namespace kestrome::gis {

// Registers GDAL's drivers, once. A folder `gdal-data` beside the module becomes GDAL's data and
// a folder `proj` with proj.db beside it PROJ's only database (as the Windows build ships them),
// so that neither needs an environment variable and a PROJ_DATA set for another program does not
// lead PROJ astray; a module without them (a Linux system's) uses the system's.
void PrepareGdal();

// Open options for reading `input`: a Shapefile whose .cpg names Big5 by one of its names is
// read as code page 950 on Windows, where GDAL recodes through the system's code pages and knows
// code pages only by number.
CPLStringList InputOpenOptions(const std::string& input);

}  // namespace kestrome::gis
