#pragma once

// The control side of the fake Oracle client library that the Oracle tests load in place of
// the real one. The test reaches it through the loaded library's "fakeOci" entry point.
extern "C" {

struct FakeOciColumn
{
    const char *name;
    unsigned short type; // SQLT_* as the server describes the column
    unsigned short size;
    short precision;
    signed char scale;
};

struct FakeOci
{
    void (*reset)(); // no result, no failures, default versions, empty log
    void (*setColumns)(const FakeOciColumn *columns, int count);
    // One row of the result; a null cell pointer is a NULL value.
    void (*addRow)(const char *const *cells, const int *sizes);
    // Makes the call (named without the "OCI" prefix) fail after `skip` successful calls,
    // with one error record per line of messages.
    void (*fail)(const char *call, const char *messages, int skip);
    void (*setVersion)(const char *report, unsigned release, int clientMajor, int clientMinor);
    const char *(*log)(); // one line per call, "Name details"
    int (*liveHandles)(); // handles and descriptors allocated and not yet freed
};

const FakeOci *fakeOci();
}
