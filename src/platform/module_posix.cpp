/*
 * Finds directories by cutting a file's path after its last separator, and loads modules and
 * symbols through the dynamic loader, whose own message goes into `error` on failure.
 */
#include <dlfcn.h>
#include <unistd.h>

#include "platform/module.h"

namespace kestrome {

std::string ProgramDirectory(std::string& error) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof self)) {
        error = "cannot find this program's own directory";
        return {};
    }
    std::string path(self, static_cast<size_t>(length));
    path.erase(FileNameStart(path));
    return path;
}

std::string ModuleDirectoryOf(const void* address) {
    Dl_info info;
    if (!::dladdr(address, &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    path.erase(FileNameStart(path));
    return path;
}

void* LoadModule(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the module's symbols from serving modules loaded later.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = ::dlerror();
        error = reason ? reason : path + ": cannot be loaded";
    }
    return module;
}

void* ModuleSymbol(void* module, const char* symbol, std::string& error) {
    ::dlerror();
    // The pending error was cleared just before, so a message read below belongs to this lookup.
    void* address = ::dlsym(module, symbol);
    if (!address) {
        const char* reason = ::dlerror();
        error = reason ? reason : std::string(symbol) + ": not found";
    }
    return address;
}

}  // namespace kestrome
