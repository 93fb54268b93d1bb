#pragma once
// The file name extensions that mark GIS layer files, and the OGR driver each is written with.
// Plain C++: the command line knows them also when built without GDAL.
#include <cctype>
#include <string>

#include "platform/module.h"

namespace kestrome::gis {

// The OGR driver for a file name's extension (any case), or nullptr when it marks none.
inline const char* DriverForExtension(const std::string& name) {
    static constexpr struct {
        const char* Extension;
        const char* Driver;
    } kFormats[] = {{".shp", "ESRI Shapefile"},
                    {".gpkg", "GPKG"},
                    {".geojson", "GeoJSON"},
                    {".json", "GeoJSON"},
                    {".kml", "KML"},
                    {".dxf", "DXF"},
                    {".gml", "GML"},
                    {".fgb", "FlatGeobuf"},
                    {".sqlite", "SQLite"},
                    {".gdb", "OpenFileGDB"}};  // a folder: Esri's File Geodatabase
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < FileNameStart(name)) return nullptr;
    std::string extension = name.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& f : kFormats)
        if (extension == f.Extension) return f.Driver;
    return nullptr;
}

}  // namespace kestrome::gis
