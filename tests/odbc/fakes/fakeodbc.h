#pragma once

#include <sql.h>

// What a fake driver manager or installer does, set by the test through the library's
// fakeState(), and the calls it received, one line each.
struct FakeOdbcState
{
    bool allocFails = false; // SQLAllocHandle writes the null handle
    SQLRETURN setEnvAttrResult = SQL_SUCCESS;
    int sourceCount = 0;
    char names[8][700] = {};
    char descriptions[8][700] = {};
    int failAtFetch = -1; // SQLDataSources returns SQL_ERROR at this call
    int diagCount = 0;
    char diag[4][1300] = {};
    void *lastWindow = nullptr; // what SQLManageDataSources was given
    char log[16384] = {};

    // The fake's own bookkeeping, reset with the rest.
    int environments[16] = {};
    bool live[16] = {};
    int fetchIndex = 0;
    int fetchCalls = 0;
};

extern "C" FakeOdbcState *fakeState();
