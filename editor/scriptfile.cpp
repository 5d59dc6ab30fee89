#include "editor/scriptfile.h"

#include "platform/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ScriptFile {

QByteArray editorText(QByteArray &&bytes)
{
    if (const void *nul = std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        bytes.truncate(static_cast<const char *>(nul) - bytes.constData());
    const qsizetype n = bytes.size();
    const void *firstCr = std::memchr(bytes.constData(), '\r', size_t(n));
    if (!firstCr)
        return std::move(bytes); // lone LFs only: nothing to change
    char *d = bytes.data();
    qsizetype in = static_cast<const char *>(firstCr) - d;
    if (in > 0 && d[in - 1] == '\n')
        --in; // an LF CR pair
    qsizetype out = in;
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    while (in < n) {
        const qsizetype run = std::find_if(d + in, d + n, isBreak) - (d + in);
        std::memmove(d + out, d + in, size_t(run));
        out += run;
        in += run;
        if (in == n)
            break;
        const char pair = d[in] == '\r' ? '\n' : '\r';
        d[out++] = '\n';
        in += in + 1 < n && d[in + 1] == pair ? 2 : 1;
    }
    bytes.truncate(out);
    return std::move(bytes);
}

QByteArray editorText(QByteArrayView bytes)
{
    return editorText(bytes.toByteArray());
}

namespace {

[[noreturn]] void cannotOpen(const QString &fileName)
{
    const QString fullName = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    throw Exception(QStringLiteral("Cannot open file %1").arg(fullName));
}

// Only a regular file has an end to read to: a FIFO would wait for a writer for ever and a
// device such as /dev/zero never ends. The check is made on what was opened, so nothing can
// be swapped in between; opening does not wait, not even on a FIFO.
bool openRegular(QFile &file, const QString &fileName)
{
#ifdef Q_OS_UNIX
    const int fd
        = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    return QFileInfo(fileName).isFile() && file.open(QIODevice::ReadOnly);
#endif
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

// Whether the last byte is a line break that editorText would pair with a byte after it.
bool endsUnpaired(QByteArrayView piece)
{
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    qsizetype i = piece.size();
    while (i > 0 && isBreak(piece[i - 1]))
        --i;
    bool unpaired = false;
    while (i < piece.size()) {
        const char pair = piece[i] == '\r' ? '\n' : '\r';
        const bool paired = i + 1 < piece.size() && piece[i + 1] == pair;
        unpaired = !paired;
        i += paired ? 2 : 1;
    }
    return unpaired;
}

} // namespace

Reader::Reader(const QString &fileName, qsizetype pieceSize)
    : m_fileName(fileName), m_file(std::make_unique<QFile>()), m_pieceSize(pieceSize)
{
    if (fileName.isEmpty() || !openRegular(*m_file, fileName) || !shareForReading(*m_file))
        cannotOpen(fileName);
}

Reader::~Reader() = default;

qint64 Reader::fileSize() const
{
    return m_file->size();
}

// A CR LF or LF CR pair may be cut between two reads: the line-break bytes at the end of a
// piece are paired as editorText pairs them, and a last one left without its partner waits for
// the next piece.
QByteArray Reader::next()
{
    while (!m_done) {
        QByteArray piece = m_held + m_file->read(m_pieceSize);
        if (m_file->error() != QFileDevice::NoError)
            cannotOpen(m_fileName);
        m_held.clear();
        const void *nul = std::memchr(piece.constData(), 0, size_t(piece.size()));
        m_done = nul || m_file->atEnd();
        if (!m_done && endsUnpaired(piece)) {
            m_held = piece.sliced(piece.size() - 1);
            piece.chop(1);
        }
        piece = editorText(std::move(piece));
        if (!piece.isEmpty())
            return piece;
    }
    return {};
}

} // namespace ScriptFile
