#include "gis/gdal_setup.h"

#include <gdal_priv.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

#include "platform/files.h"
#include "platform/module.h"

namespace kestrome::gis {
namespace {

// The Windows code page a .cpg file's text names as Big5 ("CP950"), or "" for any other text.
std::string Big5CodePage(const std::string& cpg) {
    std::string name;
    for (const char c : cpg)
        if (!std::isspace(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static constexpr const char* kBig5Names[] = {"BIG5",    "BIG-5",       "CN-BIG5",
                                                 "BIGFIVE", "BIG-FIVE",    "MS950",
                                                 "CP950",   "WINDOWS-950", "X-WINDOWS-950"};
    const bool big5 =
        std::find(std::begin(kBig5Names), std::end(kBig5Names), name) != std::end(kBig5Names);
    return big5 ? "CP950" : "";
}

}  // namespace

void PrepareGdal() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string directory =
            ModuleDirectoryOf(reinterpret_cast<const void*>(&PrepareGdal));
        // GDAL reads GDAL_DATA once, when its drivers are registered.
        const std::string data = directory + "gdal-data";
        if (!directory.empty() && KindOf(data) == FileKind::Directory)
            CPLSetConfigOption("GDAL_DATA", data.c_str());
        // SQLite's own page cache (2 MB) is far smaller than a GeoPackage's spatial index
        // grows to: the pages then go to and fro through the file, one system call each.
        // Cheap on Linux, that made a 100,000-point GeoPackage 2.5 times as slow on Windows.
        // A setting the user made for GDAL stays.
        if (!CPLGetConfigOption("OGR_SQLITE_CACHE", nullptr))
            CPLSetConfigOption("OGR_SQLITE_CACHE", "32");  // megabytes
        GDALAllRegister();
        const std::string proj = directory + "proj";
        if (!directory.empty() && KindOf(proj + kPathSeparator + "proj.db") == FileKind::Regular) {
            const char* const paths[] = {proj.c_str(), nullptr};
            OSRSetPROJSearchPaths(paths);
        }
    });
}

CPLStringList InputOpenOptions(const std::string& input) {
    CPLStringList options;
#ifdef _WIN32
    const size_t dot = input.rfind('.');
    if (dot == std::string::npos || dot < FileNameStart(input)) return options;
    std::string extension = input.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".shp") return options;
    for (const char* cpgExtension : {".cpg", ".CPG"}) {
        std::FILE* f = OpenStream(input.substr(0, dot) + cpgExtension, "rb");
        if (!f) continue;
        char text[64] = {};
        const size_t n = std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
        if (const std::string codePage = Big5CodePage(std::string(text, n)); !codePage.empty())
            options.SetNameValue("ENCODING", codePage.c_str());
        break;
    }
#else
    (void)input;  // GDAL reads Big5 by that name through iconv
#endif
    return options;
}

}  // namespace kestrome::gis
