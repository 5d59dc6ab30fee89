/*
 * Binds the Oracle client library at run time through a table of function pointers. api() tries
 * the known file names in order, takes the first that loads, resolves every entry point and keeps
 * the table for later calls. A failure on the way ends in an exception that names the file or
 * files concerned.
 */
#include "dataaccess/oracle/ociapi.h"

#include "platform/exception.h"
#include "platform/libraries.h"
#include "platform/module.h"

#include <optional>

namespace Oci {

namespace {

[[noreturn]] void loadingFailed(const QByteArray &names)
{
    throw Exception(QStringLiteral("Error loading library '%1'").arg(QString::fromUtf8(names)));
}

// The chain stops at the first entry point that is missing and leaves the table partly filled, so
// a caller must drop the table on false.
bool resolveAll(Module::Handle m, Api &a)
{
    using Module::resolve;
    return resolve(m, a.EnvNlsCreate, "OCIEnvNlsCreate")
        && resolve(m, a.HandleAlloc, "OCIHandleAlloc") && resolve(m, a.HandleFree, "OCIHandleFree")
        && resolve(m, a.DescriptorFree, "OCIDescriptorFree")
        && resolve(m, a.ServerAttach, "OCIServerAttach")
        && resolve(m, a.ServerDetach, "OCIServerDetach")
        && resolve(m, a.SessionBegin, "OCISessionBegin")
        && resolve(m, a.SessionEnd, "OCISessionEnd") && resolve(m, a.AttrSet, "OCIAttrSet")
        && resolve(m, a.AttrGet, "OCIAttrGet") && resolve(m, a.StmtPrepare2, "OCIStmtPrepare2")
        && resolve(m, a.StmtRelease, "OCIStmtRelease")
        && resolve(m, a.StmtExecute, "OCIStmtExecute") && resolve(m, a.StmtFetch2, "OCIStmtFetch2")
        && resolve(m, a.ParamGet, "OCIParamGet") && resolve(m, a.DefineByPos, "OCIDefineByPos")
        && resolve(m, a.ErrorGet, "OCIErrorGet") && resolve(m, a.ServerVersion, "OCIServerVersion")
        && resolve(m, a.ServerRelease, "OCIServerRelease")
        && resolve(m, a.ClientVersion, "OCIClientVersion");
}

} // namespace

QByteArray libraryNames()
{
    QByteArray names;
    for (const char *name : Libraries::oracleClient) {
        if (!names.isEmpty())
            names += ", ";
        names += name;
    }
    return names;
}

const Api &api()
{
    // Kept loaded once bound: the client library keeps threads and state of its own.
    static std::optional<Api> bound;
    // The table is stored only after a complete success; after an exception the next call searches
    // again.
    if (bound)
        return *bound;
    for (const char *name : Libraries::oracleClient) {
        Module::Handle module = Module::load(name);
        if (!module)
            continue;
        // A library that loads but lacks an entry point ends the search: later names are not
        // tried, and the message names this file alone. It is released first because
        // loadingFailed() does not return.
        Api entries{};
        if (!resolveAll(module, entries)) {
            Module::release(module);
            loadingFailed(name);
        }
        bound = entries;
        return *bound;
    }
    loadingFailed(libraryNames());
}

} // namespace Oci
