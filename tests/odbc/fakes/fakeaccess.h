#pragma once

#include "tests/odbc/fakes/fakeodbc.h"

#include <QByteArrayList>

#include <cstring>
#include <dlfcn.h>

// The state of the fake library that the process loaded under fileName (null if none).
inline FakeOdbcState *fakeStateOf(const char *fileName)
{
    void *module = dlopen(fileName, RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return nullptr;
    auto get = reinterpret_cast<FakeOdbcState *(*)()>(dlsym(module, "fakeState"));
    dlclose(module);
    return get ? get() : nullptr;
}

// The calls logged since the last take.
inline QByteArrayList takeCalls(FakeOdbcState *state)
{
    QByteArrayList calls = QByteArray(state->log).split('\n');
    calls.removeAll(QByteArray());
    state->log[0] = 0;
    return calls;
}

inline void setText(char *field, size_t size, const QByteArray &text)
{
    std::strncpy(field, text.constData(), size - 1);
    field[size - 1] = 0;
}
