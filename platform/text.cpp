/*
 * Tests, cuts and wipes Qt texts. The blank tests compare code units with the space, so tabs, line
 * breaks and NULs count as blank too.
 */
#include "platform/text.h"

#include <cstddef>

namespace Text {

namespace {

// Through a volatile pointer, so that the stores stay although nothing reads them again.
void zero(void *data, std::size_t size)
{
    volatile auto *p = static_cast<unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = 0;
}

} // namespace

bool isBlank(QByteArrayView text)
{
    for (const char c : text) {
        // The cast keeps bytes from 0x80 up from comparing as negative where char is signed.
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    }
    return true;
}

bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > u' ')
            return false;
    }
    return true;
}

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        zero(bytes.data(), std::size_t(bytes.size()));
}

void wipe(QString &text)
{
    if (!text.isEmpty())
        zero(text.data(), std::size_t(text.size()) * sizeof(QChar));
}

void truncate(QString &text, qsizetype size)
{
    if (text.size() <= size)
        return;
    text.truncate(size);
    // "a" plus a surrogate pair cut to 2 units ends in the high half; dropping it leaves 1.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
}

} // namespace Text
