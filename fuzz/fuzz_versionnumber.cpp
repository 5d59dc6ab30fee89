// Version-number parsing over any text, against a reading of the same rule by regular
// expression.
#include "dataaccess/versionnumber.h"

#include <QRegularExpression>

#include <cstdlib>

namespace {

quint32 part(QStringView digits)
{
    // More than five digits is always too large for 16 bits.
    return digits.size() > 5 ? 0xffff : qMin(digits.toUInt(), 0xffffu);
}

quint32 expected(QByteArrayView text)
{
    static const QRegularExpression number(QStringLiteral("^[^0-9]*([0-9]+)(?:\\.([0-9]+))?"));
    // Latin-1 keeps one character per byte, so no byte can join a digit run.
    const QRegularExpressionMatch m = number.match(QString::fromLatin1(text));
    if (!m.hasMatch())
        return 0;
    QStringView major = m.capturedView(1), minor = m.capturedView(2);
    while (major.size() > 1 && major.front() == u'0')
        major = major.sliced(1);
    while (minor.size() > 1 && minor.front() == u'0')
        minor = minor.sliced(1);
    return part(major) << 16 | (minor.isEmpty() ? 0 : part(minor));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    if (versionNumber(text) != expected(text))
        std::abort();
    return 0;
}
