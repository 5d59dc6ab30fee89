/*
 * Binds shared libraries through dlopen, resolving undefined functions at load time and keeping a
 * library's names out of global lookup.
 */
#include "platform/module.h"

#include <dlfcn.h>

namespace Module {

Handle load(const char *fileName)
{
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

void *symbol(Handle module, const char *name)
{
    if (!module)
        return nullptr;
    return dlsym(module, name);
}

void release(Handle module)
{
    if (module)
        dlclose(module);
}

} // namespace Module
