#include "sqlserverlogin.h"

#include "exception.h"

namespace {

struct Attribute
{
    const char *key;
    QByteArrayView value;
    const char *what;      // for the refusal, never the value itself
    bool optional = false; // left out when empty
};

void refuseUnsafe(const Attribute &a)
{
    if (a.value.contains(QByteArrayView("};")))
        throw Exception(QStringLiteral("The %1 holds \"};\", which the FreeTDS driver cannot take")
                            .arg(QLatin1String(a.what)));
}

void appendQuoted(QByteArray &out, const Attribute &a)
{
    out += a.key;
    out += "={";
    for (char c : a.value) {
        out += c;
        if (c == '}')
            out += '}';
    }
    // Always closed by ";": the driver reads a braced value up to "};".
    out += "};";
}

} // namespace

QByteArray sqlServerConnectionString(const QByteArray &target, const QByteArray &user,
                                     const QByteArray &password)
{
    // Views into the caller's target: no copy of the parts is made.
    const QByteArrayView whole(target);
    const qsizetype colon = whole.indexOf(':');
    const QByteArrayView server = colon < 0 ? whole : whole.first(colon);
    const QByteArrayView database = colon < 0 ? QByteArrayView() : whole.sliced(colon + 1);

    const Attribute attributes[] = {{"DRIVER", sqlServerDriverName, "driver name"},
                                    {"SERVER", server, "server name"},
                                    {"DATABASE", database, "database name", true},
                                    {"UID", user, "user name"},
                                    {"PWD", password, "password"}};
    qsizetype size = 0;
    for (const Attribute &a : attributes) {
        refuseUnsafe(a);
        size += qsizetype(qstrlen(a.key)) + 4 + 2 * a.value.size();
    }
    // Reserved in full, so that no copy of the password is left behind by a reallocation.
    QByteArray out;
    out.reserve(size);
    for (const Attribute &a : attributes) {
        if (!a.optional || !a.value.isEmpty())
            appendQuoted(out, a);
    }
    return out;
}
