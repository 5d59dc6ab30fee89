// ODBC drivers are built without frame pointers: under AddressSanitizer, unwind allocations fully
// so that a leak report reaches the ODBC call that made it (tests/lsan.supp names those calls).
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
