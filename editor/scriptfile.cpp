#include "scriptfile.h"

#include "exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#endif

namespace scriptfile {

QByteArray editorText(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const void *nul = std::memchr(bytes.data(), 0, size_t(bytes.size()));
    if (nul)
        bytes = bytes.first(static_cast<const char *>(nul) - bytes.data());
    QByteArray text(bytes.size(), Qt::Uninitialized);
    char *out = text.data();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            *out++ = c;
            continue;
        }
        *out++ = '\n';
        const char pair = c == '\r' ? '\n' : '\r';
        if (i + 1 < n && bytes[i + 1] == pair)
            ++i;
    }
    text.truncate(out - text.constData());
    return text;
}

namespace {

[[noreturn]] void cannotOpen(const QString &fileName)
{
    const QString fullName = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    throw Exception(QStringLiteral("Cannot open file %1").arg(fullName));
}

// A shared lock keeps writers that lock out while we read, and fails while one holds the file.
bool shareForReading(QFile &file)
{
#ifdef Q_OS_UNIX
    return ::flock(file.handle(), LOCK_SH | LOCK_NB) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

} // namespace

QByteArray read(const QString &fileName)
{
    QFile file(fileName);
    if (fileName.isEmpty() || QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
        cannotOpen(fileName);
    if (!shareForReading(file))
        cannotOpen(fileName);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        cannotOpen(fileName);
    return bytes;
}

} // namespace scriptfile
