#pragma once

// Shared libraries bound at run time. A module handle is what the load returned: null when
// the library could not be loaded.
namespace Module {

using Handle = void *;

Handle load(const char *fileName);
void *symbol(Handle module, const char *name);
void release(Handle module); // does nothing for a null handle

} // namespace Module
