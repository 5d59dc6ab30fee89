#pragma once

#include "platform/module.h"
#include "tests/dataaccess/oracle/fakeoci/fakeoci.h"

#include <QtGlobal>

// The control side of the stand-in client library on LD_LIBRARY_PATH: the library that the
// connection under test loads.
inline const FakeOci &fakeOciControl()
{
    static const FakeOci *control = [] {
        const FakeOci *(*entry)() = nullptr;
        return Module::resolve(Module::load("libclntsh.so"), entry, "fakeOci") ? entry() : nullptr;
    }();
    if (!control)
        qFatal("the stand-in client library is not on LD_LIBRARY_PATH");
    return *control;
}
