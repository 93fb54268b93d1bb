#include "cli/layer_cli.h"

#include <string>

#ifdef KESTROME_LAYERS_MODULE
#include <dlfcn.h>
#include <unistd.h>

#include "gis/layers_module.h"
#include "platform/files.h"
#endif

namespace kestrome::cli {
namespace {

#ifdef KESTROME_LAYERS_MODULE
// An entry point of the layers module, loaded by absolute path (never through the current
// directory or the library search path) from this program's own directory, as in the build tree,
// or else from the private directory an installed program keeps it in; nullptr with the reason.
void* LoadLayersEntry(const char* symbol, std::string& error) {
    std::string directory = ExecutablePath();
    if (directory.empty()) {
        error = "cannot find this program's own directory for " KESTROME_LAYERS_MODULE;
        return nullptr;
    }
    directory.erase(directory.rfind('/') + 1);
    std::string path = directory + KESTROME_LAYERS_MODULE;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#ifdef KESTROME_LAYERS_PRIVATE_DIR
    // Only when there is none beside the program: a module there that fails to load is reported.
    if (!module && ::access(path.c_str(), F_OK) != 0) {
        const char* reason = ::dlerror();
        const std::string besideError = reason ? reason : path + ": cannot be loaded";
        const std::string installed =
            directory + KESTROME_LAYERS_PRIVATE_DIR "/" KESTROME_LAYERS_MODULE;
        if (::access(installed.c_str(), F_OK) == 0) {
            path = installed;
            module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        } else {
            error = besideError;
            return nullptr;
        }
    }
#endif
    void* entry = module ? ::dlsym(module, symbol) : nullptr;
    if (!entry) {
        const char* reason = ::dlerror();
        error = reason ? reason : path + ": cannot be loaded";
        return nullptr;
    }
    return entry;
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
