// A stand-in for the Oracle client library: just enough of its calls, with its return codes,
// handle rules and error records, for the binding to run every path without a server.
#include "tests/dataaccess/oracle/fakeoci/fakeoci.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using sword = int;
using ub4 = unsigned int;
using sb4 = int;
using ub2 = unsigned short;
using sb2 = short;
using ub1 = unsigned char;

enum : sword { Success = 0, SuccessWithInfo = 1, NoData = 100, Error = -1, InvalidHandle = -2 };
// These numbers double as the tag that valid() compares, so a handle passed under the wrong type
// is refused.
enum : ub4 { Env = 1, Err = 2, SvcCtx = 3, Stmt = 4, Server = 8, Session = 9, Param = 53 };

// Where one column's fetched values go. The arrays belong to the caller and must outlive the
// fetches that write to them; the value of slot n starts at data + n * width.
struct Define
{
    char *data = nullptr;
    sb4 width = 0;
    ub2 type = 0;
    sb2 *indicators = nullptr;
    ub2 *lengths = nullptr;
    ub2 *codes = nullptr;
};

// One struct serves all handle and descriptor types, with type telling which fields are in use.
// server and session are links without ownership: destroying a service context leaves both alive.
struct Handle
{
    ub4 type = 0;
    std::vector<std::string> records; // error handle
    bool attached = false;            // server
    Handle *server = nullptr;         // service context
    Handle *session = nullptr;        // service context
    std::string user, password;       // session
    bool begun = false;               // session
    ub2 stmtType = 0;                 // statement
    // executed opens fetching; exhausted closes it after a fetch that came back short, until the
    // next execute.
    bool executed = false, exhausted = false;
    size_t nextRow = 0;
    ub4 rowsFetched = 0;
    std::map<ub4, Define> defines;
    // Zero-based index into State::columns; -1 until OCIParamGet sets it.
    int column = -1; // parameter descriptor
};

// What a test scripts and what the calls leave behind. The result set belongs to no statement:
// each one that is executed walks the same rows with its own nextRow.
struct State
{
    std::vector<FakeOciColumn> columns;
    // Owns the characters that the name pointers in columns refer to.
    std::vector<std::string> names;
    // A cell without a value is NULL, which stays distinct from an empty string.
    std::vector<std::vector<std::optional<std::string>>> rows;
    struct Failure
    {
        std::string messages;
        // Calls still let through before the failure starts.
        int skip = 0;
    };
    std::map<std::string, Failure> failures;
    std::string report = "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - "
                         "Production\nVersion 19.3.0.0.0";
    ub4 release = 0x13000000;
    int clientMajor = 19, clientMinor = 3;
    std::string log;
    std::set<Handle *> live;
};

State &state()
{
    static State s;
    return s;
}

void note(const std::string &line)
{
    state().log += line + "\n";
}

// Looks the address up in the live set before reading its type, so a null or already freed pointer
// yields null without being dereferenced.
Handle *valid(const void *h, ub4 type)
{
    auto *handle = static_cast<Handle *>(const_cast<void *>(h));
    if (!handle || !state().live.count(handle) || handle->type != type)
        return nullptr;
    return handle;
}

// Replaces the records of err with one per line of messages: "A\nB" gives "A" and "B", and an
// empty text gives one empty record. The result is Error in any case, so a caller can return it
// directly.
sword setError(Handle *err, const std::string &messages)
{
    if (err) {
        err->records.clear();
        size_t start = 0;
        while (start <= messages.size()) {
            const size_t end = messages.find('\n', start);
            // On the last line end is npos; the huge count that results is clamped by substr to
            // the rest of the text.
            err->records.push_back(messages.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    return Error;
}

// The scripted failure of a call, when its turn has come.
bool failing(const char *call, Handle *err)
{
    auto it = state().failures.find(call);
    if (it == state().failures.end())
        return false;
    // With skip 2 the first two calls pass and the third fails. The entry stays in the map, so
    // later calls fail as well until reset() or a new fail() for the same call.
    if (it->second.skip > 0) {
        --it->second.skip;
        return false;
    }
    setError(err, it->second.messages);
    note(std::string("FAILED ") + call);
    return true;
}

// The log line lets a test find a misused handle even when the caller ignores the return code. No
// error record is written.
sword invalid(const char *call)
{
    note(std::string("INVALID ") + call);
    return InvalidHandle;
}

Handle *create(ub4 type)
{
    auto *h = new Handle;
    h->type = type;
    state().live.insert(h);
    return h;
}

void destroy(Handle *h)
{
    state().live.erase(h);
    delete h;
}

// Classifies by the first word after blanks and opening parentheses, whatever its case: "(select
// 1" gives 1. Comments are not skipped, so a text that starts with one gives 0, as an unknown word
// or a blank text does.
ub2 statementType(const std::string &text)
{
    size_t i = text.find_first_not_of(" \t\r\n(");
    std::string word;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
        word += char(std::toupper(static_cast<unsigned char>(text[i++])));
    static const std::map<std::string, ub2> types
        = {{"SELECT", 1}, {"WITH", 1}, {"UPDATE", 2}, {"DELETE", 3}, {"INSERT", 4},
           {"CREATE", 5}, {"DROP", 6}, {"ALTER", 7},  {"BEGIN", 8},  {"DECLARE", 9}};
    auto it = types.find(word);
    return it == types.end() ? 0 : it->second;
}

// Copies bytes because target carries no type and may not be aligned for T. Callers name T
// explicitly, since it decides how many bytes of the caller's variable are written.
template <typename T> void put(void *target, T value)
{
    std::memcpy(target, &value, sizeof value);
}

// Writes one scripted row into the given slot of each defined column; columns without a define are
// passed over. truncated is raised but not cleared here, so one flag gathers a whole batch.
void fillRow(Handle *stmt, size_t row, ub4 slot, bool &truncated)
{
    for (auto &[position, d] : stmt->defines) {
        const auto &cell = state().rows[row][position - 1];
        if (!cell) {
            // For NULL the data bytes stay as they were, so only the indicator and the code tell
            // the caller not to read them.
            d.indicators[slot] = -1;
            d.lengths[slot] = 0;
            d.codes[slot] = 1405;
            continue;
        }
        const size_t size = std::min<size_t>(cell->size(), size_t(d.width));
        // The bytes go over as scripted, with no conversion to d.type and no terminator. "HELLO"
        // into a width of 3 stores "HEL" with length 3, indicator 5 (the full size) and code 1406.
        std::memcpy(d.data + size_t(slot) * size_t(d.width), cell->data(), size);
        d.lengths[slot] = ub2(size);
        d.indicators[slot] = size < cell->size() ? sb2(cell->size()) : 0;
        d.codes[slot] = size < cell->size() ? 1406 : 0;
        truncated = truncated || size < cell->size();
    }
}

// Control side.
void reset()
{
    // The handles go first, because the assignment below empties the set that knows them. Handles
    // a caller still holds are dead afterwards.
    for (Handle *h : state().live)
        delete h;
    state() = State();
}

void setColumns(const FakeOciColumn *columns, int count)
{
    State &s = state();
    s.columns.assign(columns, columns + count);
    s.names.clear();
    for (auto &c : s.columns)
        s.names.push_back(c.name);
    // Pointers are taken only once all names are stored: a growing vector moves its strings, and
    // the characters of a short string move with it.
    for (int i = 0; i < count; ++i)
        s.columns[size_t(i)].name = s.names[size_t(i)].c_str();
    // Rows are indexed by column position, so those of the former layout cannot stay; columns are
    // set before rows are added.
    s.rows.clear();
}

// Expects one cell and one size for each column set before. A null cell is NULL and its size is
// not read; explicit sizes allow zero bytes inside a value.
void addRow(const char *const *cells, const int *sizes)
{
    std::vector<std::optional<std::string>> row;
    for (size_t i = 0; i < state().columns.size(); ++i)
        row.push_back(cells[i] ? std::optional<std::string>(std::string(cells[i], size_t(sizes[i])))
                               : std::nullopt);
    state().rows.push_back(std::move(row));
}

// The name must be the one the call passes to failing(), without the "OCI" prefix, such as
// "StmtExecute"; other names have no effect.
void fail(const char *call, const char *messages, int skip)
{
    state().failures[call] = {messages, skip};
}

void setVersion(const char *report, unsigned release, int clientMajor, int clientMinor)
{
    State &s = state();
    s.report = report;
    s.release = release;
    s.clientMajor = clientMajor;
    s.clientMinor = clientMinor;
}

// The pointer reaches into the growing log, so it holds only until the next logged call or
// reset().
const char *log()
{
    return state().log.c_str();
}

// Counts descriptors and statements as well as allocated handles, so a caller that gave everything
// back leaves 0.
int liveHandles()
{
    return int(state().live.size());
}

// Initialised by position: the order must follow the members of FakeOci.
const FakeOci control = {reset, setColumns, addRow, fail, setVersion, log, liveHandles};

} // namespace

extern "C" {

const FakeOci *fakeOci()
{
    return &control;
}

sword OCIEnvNlsCreate(void **env, ub4 mode, void *, void *, void *, void *, size_t, void **,
                      ub2 charset, ub2 ncharset)
{
    note("EnvNlsCreate mode=" + std::to_string(mode) + " charset=" + std::to_string(charset) + "/"
         + std::to_string(ncharset));
    *env = create(Env);
    return Success;
}

sword OCIHandleAlloc(const void *parent, void **handle, ub4 type, size_t, void **)
{
    if (!valid(parent, Env) || !handle)
        return invalid("HandleAlloc");
    note("HandleAlloc " + std::to_string(type));
    *handle = create(type);
    return Success;
}

// Frees this handle alone. What was allocated under an environment stays live after it and has to
// be freed one by one.
sword OCIHandleFree(void *handle, ub4 type)
{
    Handle *h = valid(handle, type);
    if (!h)
        return invalid("HandleFree");
    note("HandleFree " + std::to_string(type));
    destroy(h);
    return Success;
}

sword OCIDescriptorFree(void *descriptor, ub4 type)
{
    Handle *h = valid(descriptor, type);
    if (!h || type != Param)
        return invalid("DescriptorFree");
    destroy(h);
    return Success;
}

sword OCIServerAttach(void *server, void *err, const ub1 *link, sb4 linkLen, ub4 mode)
{
    Handle *srv = valid(server, Server), *e = valid(err, Err);
    if (!srv || !e)
        return invalid("ServerAttach");
    note("ServerAttach " + std::string(reinterpret_cast<const char *>(link), size_t(linkLen))
         + " mode=" + std::to_string(mode));
    // The attempt is logged before the scripted failure, so the log shows both lines, and attached
    // stays false, which makes a later OCISessionBegin invalid.
    if (failing("ServerAttach", e))
        return Error;
    srv->attached = true;
    return Success;
}

sword OCIServerDetach(void *server, void *err, ub4)
{
    Handle *srv = valid(server, Server), *e = valid(err, Err);
    if (!srv || !e || !srv->attached)
        return invalid("ServerDetach");
    note("ServerDetach");
    srv->attached = false;
    return Success;
}

sword OCIAttrSet(void *handle, ub4 type, void *value, ub4 size, ub4 attribute, void *err)
{
    Handle *h = valid(handle, type), *e = valid(err, Err);
    if (!h || !e)
        return invalid("AttrSet");
    const std::string text = value ? std::string(static_cast<const char *>(value), size) : "";
    // Handle type and attribute choose the field together. A link is taken only if the value is
    // itself a live handle of the expected type; otherwise the call ends as invalid.
    if (type == SvcCtx && attribute == 6 && valid(value, Server))
        h->server = static_cast<Handle *>(value);
    else if (type == SvcCtx && attribute == 7 && valid(value, Session))
        h->session = static_cast<Handle *>(value);
    else if (type == Session && attribute == 22)
        h->user = text;
    else if (type == Session && attribute == 23)
        h->password = text;
    else
        return invalid("AttrSet");
    note("AttrSet " + std::to_string(type) + " " + std::to_string(attribute));
    return Success;
}

sword OCISessionBegin(void *svc, void *err, void *session, ub4 credentials, ub4 mode)
{
    Handle *c = valid(svc, SvcCtx), *e = valid(err, Err), *s = valid(session, Session);
    // The server must be linked and attached by now. The link from service context to session is
    // not needed yet; loggedOn() asks for it later.
    if (!c || !e || !s || !c->server || !c->server->attached)
        return invalid("SessionBegin");
    note("SessionBegin " + s->user + "/" + s->password + " cred=" + std::to_string(credentials)
         + " mode=" + std::to_string(mode));
    if (failing("SessionBegin", e))
        return Error;
    s->begun = true;
    return Success;
}

sword OCISessionEnd(void *svc, void *err, void *session, ub4)
{
    Handle *c = valid(svc, SvcCtx), *e = valid(err, Err), *s = valid(session, Session);
    if (!c || !e || !s || !s->begun)
        return invalid("SessionEnd");
    note("SessionEnd");
    s->begun = false;
    return Success;
}

// The service context keeps its session pointer after that handle is freed, so the live set is
// asked before begun is read.
static bool loggedOn(Handle *svc)
{
    return svc && svc->session && state().live.count(svc->session) && svc->session->begun;
}

sword OCIStmtPrepare2(void *svc, void **stmt, void *err, const ub1 *text, ub4 textLen, const ub1 *,
                      ub4, ub4 language, ub4 mode)
{
    Handle *c = valid(svc, SvcCtx), *e = valid(err, Err);
    if (!loggedOn(c) || !e || !stmt)
        return invalid("StmtPrepare2");
    const std::string sql(reinterpret_cast<const char *>(text), textLen);
    note("StmtPrepare2 " + sql + " language=" + std::to_string(language)
         + " mode=" + std::to_string(mode));
    // Failing before create() leaves *stmt untouched and no statement to release.
    if (failing("StmtPrepare2", e))
        return Error;
    Handle *h = create(Stmt);
    h->stmtType = statementType(sql);
    *stmt = h;
    return Success;
}

sword OCIStmtRelease(void *stmt, void *err, const ub1 *, ub4, ub4)
{
    Handle *h = valid(stmt, Stmt);
    if (!h || !valid(err, Err))
        return invalid("StmtRelease");
    note("StmtRelease");
    destroy(h);
    return Success;
}

sword OCIStmtExecute(void *svc, void *stmt, void *err, ub4 iters, ub4, const void *, void *,
                     ub4 mode)
{
    Handle *c = valid(svc, SvcCtx), *h = valid(stmt, Stmt), *e = valid(err, Err);
    if (!loggedOn(c) || !h || !e)
        return invalid("StmtExecute");
    note("StmtExecute iters=" + std::to_string(iters) + " mode=" + std::to_string(mode));
    // A query must run with iters 0, because its columns are defined only afterwards; other
    // statements need at least 1. Both checks come before the scripted failure, so a call they
    // refuse does not use up a skip.
    if (h->stmtType != 1 && iters == 0)
        return setError(e, "ORA-24333: zero iteration count");
    if (h->stmtType == 1 && iters != 0)
        return setError(e, "ORA-24374: define not done before fetch or execute and fetch");
    if (failing("StmtExecute", e))
        return Error;
    // Executing again rewinds to the first row and keeps the defines.
    h->executed = true;
    h->exhausted = false;
    h->nextRow = 0;
    return Success;
}

sword OCIStmtFetch2(void *stmt, void *err, ub4 rows, ub2 orientation, sb4, ub4)
{
    Handle *h = valid(stmt, Stmt), *e = valid(err, Err);
    if (!h || !e || orientation != 2)
        return invalid("StmtFetch2");
    note("StmtFetch2 " + std::to_string(rows));
    // Once a fetch has answered NoData, another one is an error until the statement is executed
    // again.
    if (!h->executed || h->exhausted)
        return setError(e, "ORA-01002: fetch out of sequence");
    if (h->defines.empty())
        return setError(e, "ORA-24374: define not done before fetch or execute and fetch");
    if (failing("StmtFetch2", e))
        return Error;
    bool truncated = false;
    ub4 slot = 0;
    for (; slot < rows && h->nextRow < state().rows.size(); ++slot)
        fillRow(h, h->nextRow++, slot, truncated);
    h->rowsFetched = slot;
    // With 5 rows and batches of 2, the third call returns NoData and still delivers one row, so
    // the caller must read the fetched count. With 4 rows the third call delivers none. A short
    // batch reports cut values only through the per-cell codes.
    if (slot < rows) {
        h->exhausted = true;
        return NoData;
    }
    if (truncated)
        setError(e, "ORA-24345: A Truncation or null fetch error occurred");
    return truncated ? SuccessWithInfo : Success;
}

sword OCIParamGet(const void *handle, ub4 type, void *err, void **param, ub4 position)
{
    Handle *h = valid(handle, Stmt), *e = valid(err, Err);
    if (!h || !e || type != Stmt || !param)
        return invalid("ParamGet");
    if (!h->executed || position < 1 || position > state().columns.size())
        return setError(e, "ORA-24334: no descriptor for this position");
    // Each call makes a new descriptor, even for the same position, and the caller frees each with
    // OCIDescriptorFree.
    Handle *p = create(Param);
    p->column = int(position) - 1;
    *param = p;
    return Success;
}

static sword paramAttr(Handle *p, void *value, ub4 *size, ub4 attribute)
{
    const FakeOciColumn &c = state().columns[size_t(p->column)];
    switch (attribute) {
    case 1: put<ub2>(value, c.size); return Success;
    case 2: put<ub2>(value, c.type); return Success;
    case 4:
        // Lends a pointer to the stored name, valid until the columns are set again or reset; only
        // this attribute writes *size.
        put<const char *>(value, c.name);
        *size = ub4(std::strlen(c.name));
        return Success;
    case 5: put<sb2>(value, c.precision); return Success;
    case 6: put<signed char>(value, c.scale); return Success;
    case 286: put<ub2>(value, c.type == 1 || c.type == 96 ? c.size : 0); return Success;
    default: return invalid("AttrGet param");
    }
}

sword OCIAttrGet(const void *handle, ub4 type, void *value, ub4 *size, ub4 attribute, void *err)
{
    Handle *e = valid(err, Err);
    if (!e || !value)
        return invalid("AttrGet");
    if (Handle *p = valid(handle, Param); p && type == Param)
        return paramAttr(p, value, size, attribute);
    Handle *h = valid(handle, Stmt);
    if (!h || type != Stmt)
        return invalid("AttrGet");
    if (attribute == 24) {
        put<ub2>(value, h->stmtType);
        return Success;
    }
    // The column count exists only after an execute; before it, the request falls through to the
    // invalid result.
    if (attribute == 18 && h->executed) {
        put<ub4>(value, ub4(state().columns.size()));
        return Success;
    }
    // A fetch that fails leaves the count of the one before it.
    if (attribute == 197) {
        put<ub4>(value, h->rowsFetched);
        return Success;
    }
    return invalid("AttrGet statement");
}

sword OCIDefineByPos(void *stmt, void **define, void *err, ub4 position, void *value, sb4 width,
                     ub2 type, void *indicators, ub2 *lengths, ub2 *codes, ub4 mode)
{
    Handle *h = valid(stmt, Stmt), *e = valid(err, Err);
    // The upper bound on position is what lets fillRow() index a row's cells with position - 1.
    if (!h || !e || !define || !value || width <= 0 || !indicators || !lengths || !codes
        || position < 1 || position > state().columns.size())
        return invalid("DefineByPos");
    note("DefineByPos " + std::to_string(position) + " type=" + std::to_string(type)
         + " mode=" + std::to_string(mode));
    // Keeps the addresses for later fetches; defining a position again replaces them. The define
    // handle given back is the statement itself, so it needs no release of its own.
    h->defines[position]
        = {static_cast<char *>(value), width, type, static_cast<sb2 *>(indicators), lengths, codes};
    *define = h;
    return Success;
}

sword OCIErrorGet(void *handle, ub4 record, ub1 *, sb4 *code, ub1 *buffer, ub4 size, ub4 type)
{
    Handle *e = valid(handle, type);
    if (!e || type != Err || record < 1 || !buffer)
        return invalid("ErrorGet");
    // Records count from 1, and NoData tells a caller looping over them that there are no more.
    if (record > e->records.size())
        return NoData;
    const std::string &text = e->records[record - 1];
    std::snprintf(reinterpret_cast<char *>(buffer), size, "%s\n", text.c_str());
    // "ORA-01002: fetch out of sequence" gives 1002, as atoi starts after the dash and stops at
    // the colon. Other texts give 0.
    if (code)
        *code = text.rfind("ORA-", 0) == 0 ? std::atoi(text.c_str() + 4) : 0;
    return Success;
}

// call serves as both the log line and the key of the scripted failure, so the two version calls
// can be made to fail separately.
static sword copyReport(void *handle, void *err, ub1 *buffer, ub4 size, ub1 type, const char *call)
{
    Handle *c = valid(handle, SvcCtx), *e = valid(err, Err);
    if (!loggedOn(c) || !e || type != SvcCtx || !buffer)
        return invalid(call);
    note(call);
    if (failing(call, e))
        return Error;
    std::snprintf(reinterpret_cast<char *>(buffer), size, "%s", state().report.c_str());
    return Success;
}

sword OCIServerVersion(void *handle, void *err, ub1 *buffer, ub4 size, ub1 type)
{
    return copyReport(handle, err, buffer, size, type, "ServerVersion");
}

sword OCIServerRelease(void *handle, void *err, ub1 *buffer, ub4 size, ub1 type, ub4 *version)
{
    const sword rc = copyReport(handle, err, buffer, size, type, "ServerRelease");
    // *version is written only on success; after a failure the caller's value stands.
    if (rc == Success && version)
        *version = state().release;
    return rc;
}

#ifndef FAKEOCI_WITHOUT_CLIENT_VERSION
// Needs no handle, so it can be called before an environment exists. Built with the macro defined,
// the library does not export it and a lookup by name finds nothing.
void OCIClientVersion(sword *major, sword *minor, sword *update, sword *patch, sword *port)
{
    note("ClientVersion");
    *major = state().clientMajor;
    *minor = state().clientMinor;
    *update = *patch = *port = 0;
}
#endif
}
