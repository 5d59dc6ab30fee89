/*
 * Packs the first major and minor number of a version text into one integer, so that versions can
 * be compared as plain numbers.
 */
#include "dataaccess/versionnumber.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the digits at pos, saturating at 65535.
quint32 readNumber(QByteArrayView text, qsizetype &pos)
{
    quint32 value = 0;
    // Capped at each digit, so value * 10 + 9 never exceeds 655359 and a long run of digits cannot
    // overflow.
    for (; pos < text.size() && isDigit(text[pos]); ++pos)
        value = qMin<quint32>(value * 10 + quint32(text[pos] - '0'), 0xffff);
    return value;
}

} // namespace

quint32 versionNumber(QByteArrayView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && !isDigit(text[pos]))
        ++pos;
    if (pos == text.size())
        return 0;
    const quint32 major = readNumber(text, pos);
    quint32 minor = 0;
    if (pos + 1 < text.size() && text[pos] == '.' && isDigit(text[pos + 1])) {
        ++pos;
        minor = readNumber(text, pos);
    }
    // "03.40.0001" gives 3 << 16 | 40, which is 196648.
    return major << 16 | minor;
}
