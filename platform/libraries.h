#pragma once

// File names of the libraries that are bound at run time, in one place per platform.
namespace Libraries {

#ifdef _WIN32
inline constexpr const char *odbcInstaller = "Odbccp32.dll";
inline constexpr const char *odbcDriverManager = "Odbc32.dll";
#else
inline constexpr const char *odbcInstaller = "libodbcinst.so.2";
inline constexpr const char *odbcDriverManager = "libodbc.so.2";
#endif

// The data-source administrator's UI plugin, as the installer's SQLManageDataSources names it:
// the file name without "lib" and extension.
inline constexpr const char *odbcAdminPlugin = "tarnixodbcadmin";

} // namespace Libraries
