#pragma once

// File names of the libraries that are bound at run time, in one place per platform.
namespace Libraries {

#ifdef _WIN32
inline constexpr const char *odbcInstaller = "Odbccp32.dll";
inline constexpr const char *odbcDriverManager = "Odbc32.dll";
inline constexpr const char *oracleClient[] = {"oci.dll"};
inline constexpr const char *sqlServerDriver = "tdsodbc.dll";
#else
inline constexpr const char *odbcInstaller = "libodbcinst.so.2";
inline constexpr const char *odbcDriverManager = "libodbc.so.2";
// The development link first, then the names that the Instant Client releases install.
inline constexpr const char *oracleClient[]
    = {"libclntsh.so",      "libclntsh.so.23.1", "libclntsh.so.21.1", "libclntsh.so.19.1",
       "libclntsh.so.18.1", "libclntsh.so.12.1", "libclntsh.so.11.1"};
// The FreeTDS ODBC driver, as Debian's tdsodbc registers it.
inline constexpr const char *sqlServerDriver = "libtdsodbc.so";
#endif

// The data-source administrator's UI plugin, as the installer's SQLManageDataSources names it:
// the file name without "lib" and extension.
inline constexpr const char *odbcAdminPlugin = "tarnixodbcadmin";

} // namespace Libraries
