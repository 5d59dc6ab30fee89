/*
 * Decides whether the text of a data source can be stored in odbc.ini and read back unchanged, and
 * converts attributes between editor text and key-value pairs. checkName and parseAttributes take
 * what was typed, so their messages can point at a character or a line number. checkDataSource
 * works on the converted bytes, because the length limit counts bytes and not characters. A check
 * stops at the first problem it finds, and no state is kept between calls.
 */
#include "odbcadmin/validation.h"

#include <QStringList>

#include <utility>

namespace OdbcAdmin {

namespace {

// The characters that ODBC does not allow in a data-source name.
const QString forbidden = QStringLiteral("[]{}(),;?*=!@\\");

// A text as a message shows it: short, and without control characters.
QString shortened(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20)
            c = QLatin1Char('?');
    }
    // A text of 41 characters becomes its first 37 and three dots, 40 in all; one of exactly 40
    // stays whole.
    return text.size() > 40 ? text.left(37) + QStringLiteral("...") : text;
}

bool breaksLine(const QByteArray &text)
{
    // The last test finds a NUL stored within the array, not the terminator after its end.
    return text.contains('\n') || text.contains('\r') || text.contains('\0');
}

QString tooLong(const QString &field, qsizetype room)
{
    return QStringLiteral("%1 is too long: the ODBC installer reads back at most %2 bytes of it.")
        .arg(field)
        .arg(room);
}

// The problem with one key = value line, or nothing: see longestLine for what the installer
// reads back.
QString checkLine(const QByteArray &key, const QByteArray &value, const QString &field)
{
    // Tested before trimming, which would strip a line break at either end and hide it.
    if (breaksLine(key))
        return QStringLiteral("The attribute name %1 may not contain a line break or a NUL "
                              "character.")
            .arg(quoted(key));
    if (breaksLine(value))
        return QStringLiteral("%1 may not contain a line break or a NUL character.").arg(field);
    // keysOf stores the trimmed name, so a leading space must not hide a ";" from this test.
    const QByteArray name = key.trimmed();
    if (name.startsWith('[') || name.startsWith(';') || name.startsWith('#'))
        return QStringLiteral("The attribute name %1 may not begin with \"[\", \";\" or \"#\".")
            .arg(quoted(name));
    // The 1 is the "=". A name of 998 bytes passes and leaves room for an empty value only;
    // anything longer would make room negative below.
    if (name.size() + 1 > longestLine)
        return tooLong(QStringLiteral("The attribute name %1").arg(quoted(name)), longestLine - 1);
    // For Driver this gives 999 - 6 - 1 = 992 bytes.
    const qsizetype room = longestLine - name.size() - 1;
    if (value.trimmed().size() > room)
        return tooLong(field, room);
    return {};
}

} // namespace

bool hasOwnField(QByteArrayView key)
{
    // The whole key is compared: "DRIVER" matches, "Driver64" does not.
    return key.compare("Driver", Qt::CaseInsensitive) == 0
        || key.compare("Description", Qt::CaseInsensitive) == 0;
}

QString quoted(const QByteArray &text)
{
    return QLatin1Char('"') + shortened(QString::fromLocal8Bit(text)) + QLatin1Char('"');
}

QString checkName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("The data source needs a name.");
    for (const QChar c : name) {
        if (forbidden.contains(c))
            return QStringLiteral("A data source name may not contain the character \"%1\" "
                                  "(none of %2).")
                .arg(c)
                .arg(forbidden);
    }
    // Comes before the test for outer spaces, because trimmed() strips line breaks too and a
    // trailing one would be reported as a space.
    if (breaksLine(name.toLocal8Bit()))
        return QStringLiteral("The data source name may not contain a line break or a NUL "
                              "character.");
    if (name != name.trimmed())
        return QStringLiteral("A data source name may not begin or end with a space.");
    return {};
}

QString checkDataSource(const DataSource &source)
{
    if (breaksLine(source.name))
        return QStringLiteral("The data source name may not contain a line break or a NUL "
                              "character.");
    const QString problem = checkLine("Driver", source.driver, QStringLiteral("The driver"));
    if (!problem.isEmpty())
        return problem;
    const QString description
        = checkLine("Description", source.description, QStringLiteral("The description"));
    if (!description.isEmpty())
        return description;
    // Catches what parseAttributes lets through, such as a carriage return in the middle of a
    // value.
    for (const auto &[key, value] : source.attributes) {
        const QString line
            = checkLine(key, value, QStringLiteral("The value of %1").arg(quoted(key.trimmed())));
        if (!line.isEmpty())
            return line;
    }
    return {};
}

// The caller's list is assigned only once the last line has passed, so a failure leaves it
// untouched.
QString parseAttributes(const QString &text, Attributes *attributes)
{
    Attributes parsed;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Skipped blank lines still count, so i + 1 is the line's position in the text.
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        // The first "=" splits the line: "Opts = a=b" gives the name Opts and the value a=b.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return QStringLiteral("Attribute line %1 has no \"=\": %2")
                .arg(i + 1)
                .arg(shortened(line));
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            return QStringLiteral("Attribute line %1 has no name before \"=\": %2")
                .arg(i + 1)
                .arg(shortened(line));
        const QByteArray name = key.toLocal8Bit();
        if (hasOwnField(name))
            return QStringLiteral("Attribute line %1 sets %2, which has a field of its own.")
                .arg(i + 1)
                .arg(key);
        // The installer keeps one value per key, whatever its case: a second would be lost.
        for (const auto &[earlier, value] : std::as_const(parsed)) {
            if (earlier.compare(name, Qt::CaseInsensitive) == 0)
                return QStringLiteral("Attribute line %1 sets %2 a second time.")
                    .arg(i + 1)
                    .arg(quoted(name));
        }
        parsed.append({name, line.mid(eq + 1).trimmed().toLocal8Bit()});
    }
    *attributes = parsed;
    return {};
}

// parseAttributes drops the spaces put around "=" here, and accepts the "Key = " that an empty
// value produces.
QString formatAttributes(const Attributes &attributes)
{
    QStringList lines;
    for (const auto &[key, value] : attributes)
        lines << QString::fromLocal8Bit(key) + QStringLiteral(" = ")
                + QString::fromLocal8Bit(value);
    return lines.join(QLatin1Char('\n'));
}

} // namespace OdbcAdmin
