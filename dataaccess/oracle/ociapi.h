/*
 * Declares by hand the types, constants and function signatures needed to call the Oracle client
 * without its headers. Api holds one pointer per entry point, and api() hands out the filled table
 * through which the handle, statement and cursor code makes its calls. No compiler check ties
 * these declarations to the library, so a changed value, parameter or integer width goes wrong
 * only at run time.
 */
#pragma once

#include <QByteArray>

#include <cstddef>

// The few parts of the Oracle Call Interface that the Oracle kind uses, declared from Oracle's
// public documentation; the client library itself is bound at run time.
namespace Oci {

using sword = int;
using sb4 = int;
using ub4 = unsigned int;
using sb2 = short;
using ub2 = unsigned short;
using ub1 = unsigned char;
using OraText = unsigned char;

// Left incomplete, as only the client knows their layout. Distinct types still keep a server
// handle from being passed where a session handle is expected.
struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;
struct OCIStmt;
struct OCIDefine;
struct OCIParam;
struct OCISnapshot;

// LogonHandles::check() accepts the first two codes. NO_DATA marks the end of the rows in a fetch
// and is tolerated by Statement::execute().
inline constexpr sword SUCCESS = 0;
inline constexpr sword SUCCESS_WITH_INFO = 1;
inline constexpr sword NO_DATA = 100;
inline constexpr sword ERROR = -1;
inline constexpr sword INVALID_HANDLE = -2;

inline constexpr ub4 DEFAULT = 0;
inline constexpr ub4 COMMIT_ON_SUCCESS = 0x20;
inline constexpr ub4 NTV_SYNTAX = 1;
inline constexpr ub4 CRED_RDBMS = 1;
inline constexpr ub2 FETCH_NEXT = 2;
inline constexpr ub2 CHARSET_AL32UTF8 = 873;

// Handles often travel as void pointers, so the type number passed along has to be that of the
// handle itself.
inline constexpr ub4 HTYPE_ENV = 1;
inline constexpr ub4 HTYPE_ERROR = 2;
inline constexpr ub4 HTYPE_SVCCTX = 3;
inline constexpr ub4 HTYPE_STMT = 4;
inline constexpr ub4 HTYPE_SERVER = 8;
inline constexpr ub4 HTYPE_SESSION = 9;
// Names a descriptor rather than a handle: it is given back with DescriptorFree, not HandleFree.
inline constexpr ub4 DTYPE_PARAM = 53;

inline constexpr ub4 ATTR_DATA_SIZE = 1;
inline constexpr ub4 ATTR_DATA_TYPE = 2;
inline constexpr ub4 ATTR_NAME = 4;
inline constexpr ub4 ATTR_PRECISION = 5;
// Attribute numbers count per handle type: 6 is the scale on a column's parameter but the server
// on a service context.
inline constexpr ub4 ATTR_SCALE = 6;
inline constexpr ub4 ATTR_SERVER = 6;
inline constexpr ub4 ATTR_SESSION = 7;
inline constexpr ub4 ATTR_PARAM_COUNT = 18;
inline constexpr ub4 ATTR_USERNAME = 22;
inline constexpr ub4 ATTR_PASSWORD = 23;
inline constexpr ub4 ATTR_STMT_TYPE = 24;
// Counts the rows of the latest fetch, not those of the whole result.
inline constexpr ub4 ATTR_ROWS_FETCHED = 197;
inline constexpr ub4 ATTR_CHAR_SIZE = 286;

inline constexpr ub2 STMT_SELECT = 1;

// External data types (SQLT_*).
inline constexpr ub2 SQLT_CHR = 1;
// These codes serve in two directions: a described column reports one, and DefineByPos takes one
// as the type to convert to. The cursor requests only SQLT_CHR and SQLT_BIN.
inline constexpr ub2 SQLT_NUM = 2;
inline constexpr ub2 SQLT_INT = 3;
inline constexpr ub2 SQLT_FLT = 4;
inline constexpr ub2 SQLT_LNG = 8;
inline constexpr ub2 SQLT_RID = 11;
inline constexpr ub2 SQLT_DAT = 12;
inline constexpr ub2 SQLT_BIN = 23;
inline constexpr ub2 SQLT_LBI = 24;
inline constexpr ub2 SQLT_AFC = 96;
inline constexpr ub2 SQLT_IBFLOAT = 100;
inline constexpr ub2 SQLT_IBDOUBLE = 101;
inline constexpr ub2 SQLT_RDD = 104;
inline constexpr ub2 SQLT_CLOB = 112;
inline constexpr ub2 SQLT_BLOB = 113;
inline constexpr ub2 SQLT_TIMESTAMP = 187;
inline constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
inline constexpr ub2 SQLT_INTERVAL_YM = 189;
inline constexpr ub2 SQLT_INTERVAL_DS = 190;
inline constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;

// The entry points, resolved from the client library.
struct Api
{
    sword (*EnvNlsCreate)(OCIEnv **env, ub4 mode, void *ctx, void *(*malloc)(void *, size_t),
                          void *(*realloc)(void *, void *, size_t), void (*free)(void *, void *),
                          size_t extra, void **userMem, ub2 charset, ub2 ncharset);
    sword (*HandleAlloc)(const void *parent, void **handle, ub4 type, size_t extra, void **userMem);
    sword (*HandleFree)(void *handle, ub4 type);
    sword (*DescriptorFree)(void *descriptor, ub4 type);
    sword (*ServerAttach)(OCIServer *server, OCIError *err, const OraText *link, sb4 linkLen,
                          ub4 mode);
    sword (*ServerDetach)(OCIServer *server, OCIError *err, ub4 mode);
    sword (*SessionBegin)(OCISvcCtx *svc, OCIError *err, OCISession *session, ub4 credentials,
                          ub4 mode);
    sword (*SessionEnd)(OCISvcCtx *svc, OCIError *err, OCISession *session, ub4 mode);
    sword (*AttrSet)(void *handle, ub4 type, void *value, ub4 size, ub4 attribute, OCIError *err);
    // Writes through an untyped pointer, and the attribute decides how many bytes: a ub2 for a
    // data type, a signed char for a scale. The variable passed must have exactly that width. The
    // size is of use for text attributes, whose value comes back as a pointer.
    sword (*AttrGet)(const void *handle, ub4 type, void *value, ub4 *size, ub4 attribute,
                     OCIError *err);
    // Each statement prepared here is given back with StmtRelease, not HandleFree.
    sword (*StmtPrepare2)(OCISvcCtx *svc, OCIStmt **stmt, OCIError *err, const OraText *text,
                          ub4 textLen, const OraText *key, ub4 keyLen, ub4 language, ub4 mode);
    sword (*StmtRelease)(OCIStmt *stmt, OCIError *err, const OraText *key, ub4 keyLen, ub4 mode);
    sword (*StmtExecute)(OCISvcCtx *svc, OCIStmt *stmt, OCIError *err, ub4 iters, ub4 rowOffset,
                         const OCISnapshot *in, OCISnapshot *out, ub4 mode);
    sword (*StmtFetch2)(OCIStmt *stmt, OCIError *err, ub4 rows, ub2 orientation, sb4 offset,
                        ub4 mode);
    sword (*ParamGet)(const void *handle, ub4 type, OCIError *err, void **param, ub4 position);
    // Keeps the addresses of the value, indicator, length and code arrays and fills them on later
    // fetches, so they must outlive those. Lengths are ub2, which limits a cell to 65535 bytes.
    sword (*DefineByPos)(OCIStmt *stmt, OCIDefine **define, OCIError *err, ub4 position,
                         void *value, sb4 valueSize, ub2 type, void *indicators, ub2 *lengths,
                         ub2 *codes, ub4 mode);
    sword (*ErrorGet)(void *handle, ub4 record, OraText *sqlState, sb4 *code, OraText *buffer,
                      ub4 bufferSize, ub4 type);
    sword (*ServerVersion)(void *handle, OCIError *err, OraText *buffer, ub4 bufferSize,
                           ub1 handleType);
    sword (*ServerRelease)(void *handle, OCIError *err, OraText *buffer, ub4 bufferSize,
                           ub1 handleType, ub4 *version);
    void (*ClientVersion)(sword *major, sword *minor, sword *update, sword *patch,
                          sword *portUpdate);
};

// The bound client library, loaded on first use and kept for the rest of the run. Throws
// "Error loading library '%s'" when no client library loads or one lacks an entry point.
const Api &api();

// The file names tried, in order.
QByteArray libraryNames();

} // namespace Oci
