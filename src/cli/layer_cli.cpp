#include "cli/layer_cli.h"

#include <string>

#ifdef KESTROME_LAYERS_MODULE
#include "gis/layers_module.h"
#include "platform/files.h"
#include "platform/module.h"
#endif

namespace kestrome::cli {
namespace {

#ifdef KESTROME_LAYERS_MODULE
// An entry point of the layers module, loaded by absolute path (never through the current
// directory or the library search path) from this program's own directory, as in the build tree,
// or else from the private directory an installed program keeps it in; nullptr with the reason.
void* LoadLayersEntry(const char* symbol, std::string& error) {
    const std::string directory = ProgramDirectory(error);
    if (directory.empty()) {
        error += " for " KESTROME_LAYERS_MODULE;
        return nullptr;
    }
    std::string path = directory + KESTROME_LAYERS_MODULE;
    void* module = LoadModule(path, error);
#ifdef KESTROME_LAYERS_PRIVATE_DIR
    // Only when there is none beside the program: a module there that fails to load is reported.
    if (!module && KindOf(path) == FileKind::Missing) {
        std::string installed = directory + KESTROME_LAYERS_PRIVATE_DIR + kPathSeparator;
        installed += KESTROME_LAYERS_MODULE;
        if (KindOf(installed) == FileKind::Missing) return nullptr;
        path = installed;
        module = LoadModule(path, error);
    }
#endif
    return module ? ModuleSymbol(module, symbol, error) : nullptr;
}
#endif

}  // namespace

void* LayersModuleEntry(const char* symbol, std::string& error) {
#ifdef KESTROME_LAYERS_MODULE
    return LoadLayersEntry(symbol, error);
#else
    (void)symbol;
    error = "this kestrome-convert was built without GDAL";
    return nullptr;
#endif
}

}  // namespace kestrome::cli
