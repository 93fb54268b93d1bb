#include "gis/layer_listing.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cerrno>
#include <memory>
#include <string>
#include <type_traits>

#include "geodesy/errors.h"
#include "gis/crs.h"
#include "gis/gdal_setup.h"
#include "gis/layers_module.h"
#include "platform/files.h"

namespace {

// A layer's CRS as the conversion reads it: one of ours by its EPSG name, another by its own
// name, or none.
std::string CrsText(OGRLayer& layer) {
    const OGRSpatialReference* srs = layer.GetSpatialRef();
    if (!srs) return "(none)";
    if (const std::optional<kestrome::Crs> spec = kestrome::gis::Recognize(*srs))
        return kestrome::gis::Describe(*spec);
    const char* name = srs->GetName();
    return name && *name ? name : "(unknown)";
}

// Tabs and line ends in a name would break its line.
std::string OneField(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

extern "C" KESTROME_LAYERS_EXPORT int kestrome_list_layers_v1(const char* input, const char** text,
                                                              const char** message) {
    static std::string listing, reason;
    listing.clear();
    reason.clear();
    *text = listing.c_str();
    *message = reason.c_str();
    kestrome::gis::PrepareGdal();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    std::unique_ptr<GDALDataset> dataset(
        GDALDataset::Open(input, GDAL_OF_VECTOR | GDAL_OF_READONLY));
    CPLPopErrorHandler();
    if (!dataset) {
        // A name that opens no file is no layer file either: the system's reason says more.
        if (const int fd = kestrome::OpenForReading(input); fd < 0) {
            const std::string why = kestrome::ErrorText(errno);
            reason = kestrome::FileError(input).what() + (": " + why);
            *message = reason.c_str();
            return 1;
        } else {
            kestrome::CloseFile(fd);
        }
        reason = std::string(input) + " is not a GIS layer file that GDAL can read";
        if (const char* last = CPLGetLastErrorMsg(); last && *last)
            reason += std::string(": ") + last;
        *message = reason.c_str();
        return 1;
    }
    for (int i = 0; i < dataset->GetLayerCount(); ++i) {
        OGRLayer* layer = dataset->GetLayer(i);
        if (!layer) continue;
        listing += OneField(layer->GetName()) + '\t' + OneField(CrsText(*layer)) + '\t' +
                   std::to_string(layer->GetFeatureCount(TRUE)) + '\n';
    }
    *text = listing.c_str();
    return 0;
}

static_assert(std::is_same_v<decltype(&kestrome_list_layers_v1), KestromeListLayers>,
              "the entry point has the type the program calls it with");
