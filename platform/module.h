#pragma once

#include <type_traits>

// Shared libraries bound at run time. A module handle is what the load returned: null when
// the library could not be loaded.
namespace Module {

using Handle = void *;

Handle load(const char *fileName);
void *symbol(Handle module, const char *name);
void release(Handle module); // does nothing for a null handle

// Points entry at the module's routine of that name; false, with entry null, when the module
// has none (or is null).
template <typename Function>
requires std::is_function_v<std::remove_pointer_t<Function>>
bool resolve(Handle module, Function &entry, const char *name)
{
    entry = reinterpret_cast<Function>(symbol(module, name));
    return entry != nullptr;
}

} // namespace Module
