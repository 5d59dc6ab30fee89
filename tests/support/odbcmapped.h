#pragma once

// Keeps unixODBC and the installed drivers mapped after the program releases them: their
// caches, still held when a library is unloaded, would read as leaks under LeakSanitizer.
// True when both unixODBC libraries are mapped.
bool keepOdbcMapped();
