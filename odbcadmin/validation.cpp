#include "validation.h"

#include <QStringList>

namespace OdbcAdmin {

namespace {

// The characters that ODBC does not allow in a data-source name.
const QString forbidden = QStringLiteral("[]{}(),;?*=!@\\");

} // namespace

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
    if (name != name.trimmed())
        return QStringLiteral("A data source name may not begin or end with a space.");
    return {};
}

QString parseAttributes(const QString &text, Attributes *attributes)
{
    Attributes parsed;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return QStringLiteral("Attribute line %1 has no \"=\": %2").arg(i + 1).arg(line);
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            return QStringLiteral("Attribute line %1 has no name before \"=\": %2")
                .arg(i + 1)
                .arg(line);
        if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0
            || key.compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Attribute line %1 sets %2, which has a field of its own.")
                .arg(i + 1)
                .arg(key);
        parsed.append({key.toLocal8Bit(), line.mid(eq + 1).trimmed().toLocal8Bit()});
    }
    *attributes = parsed;
    return {};
}

QString formatAttributes(const Attributes &attributes)
{
    QStringList lines;
    for (const auto &[key, value] : attributes)
        lines << QString::fromLocal8Bit(key) + QStringLiteral(" = ")
                + QString::fromLocal8Bit(value);
    return lines.join(QLatin1Char('\n'));
}

} // namespace OdbcAdmin
