#include "dataaccess/sqlserver/sqlserverlogin.h"

#include "platform/exception.h"

#include <optional>

namespace {

// The login record holds at most this many characters of a name or password; the driver cuts a
// longer value short without a word.
constexpr qsizetype loginFieldLimit = 128;

struct Attribute
{
    const char *key;
    QByteArrayView value;  // UTF-8
    const char *what;      // for the refusal, never the value itself
    bool optional = false; // left out when empty
    bool inLoginRecord = false;
};

[[noreturn]] void refuse(const Attribute &a, const QString &why)
{
    throw Exception(QStringLiteral("The %1 %2, which the FreeTDS driver cannot take")
                        .arg(QLatin1String(a.what), why));
}

// The code point of the UTF-8 sequence at i, when it is one of Latin-1; i moves past it.
std::optional<uchar> latin1At(QByteArrayView utf8, qsizetype &i)
{
    const auto lead = static_cast<uchar>(utf8[i++]);
    if (lead < 0x80)
        return lead;
    if ((lead == 0xC2 || lead == 0xC3) && i < utf8.size()
        && (static_cast<uchar>(utf8[i]) & 0xC0) == 0x80)
        return uchar(((lead & 0x03) << 6) | (static_cast<uchar>(utf8[i++]) & 0x3F));
    return std::nullopt;
}

// The value's length in Latin-1; refuses one that the driver cannot carry.
qsizetype checkedLength(const Attribute &a)
{
    if (a.value.contains(QByteArrayView("};")))
        refuse(a, QStringLiteral("holds \"};\""));
    qsizetype length = 0;
    for (qsizetype i = 0; i < a.value.size(); ++length) {
        if (!latin1At(a.value, i))
            refuse(a, QStringLiteral("holds a character beyond Latin-1"));
    }
    if (a.inLoginRecord && length > loginFieldLimit)
        refuse(a, QStringLiteral("is longer than %1 characters").arg(loginFieldLimit));
    return length;
}

// Unbraced where the driver reads the value up to the next ";" as it stands; braced where it
// holds a ";" or starts with "{". The driver reads a braced value up to the first "};" and
// does not undo doubled braces, so nothing inside is doubled.
void appendValue(QByteArray &out, const Attribute &a)
{
    out += a.key;
    out += '=';
    const bool braced = a.value.contains(';') || a.value.startsWith('{');
    if (braced)
        out += '{';
    for (qsizetype i = 0; i < a.value.size();)
        out += char(*latin1At(a.value, i));
    if (braced)
        out += '}';
    out += ';';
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

    // Statements go out and text comes back in the program's UTF-8 once logged on; the
    // driver's default would take them for Latin-1.
    const Attribute attributes[] = {{"DRIVER", sqlServerDriverName, "driver name"},
                                    {"ClientCharset", "UTF-8", "character set"},
                                    {"SERVER", server, "server name"},
                                    {"DATABASE", database, "database name", true, true},
                                    {"UID", user, "user name", false, true},
                                    {"PWD", password, "password", false, true}};
    qsizetype size = 0;
    for (const Attribute &a : attributes)
        size += qsizetype(qstrlen(a.key)) + 4 + checkedLength(a);
    // Reserved in full, so that no copy of the password is left behind by a reallocation.
    QByteArray out;
    out.reserve(size);
    for (const Attribute &a : attributes) {
        if (!a.optional || !a.value.isEmpty())
            appendValue(out, a);
    }
    return out;
}
