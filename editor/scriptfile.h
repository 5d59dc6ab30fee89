#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QFile;

namespace ScriptFile {

// The editor's text from raw bytes: everything up to the first NUL, with CR LF, LF CR, a lone
// CR and a lone LF each made one LF. The first form converts the bytes where they are.
QByteArray editorText(QByteArray &&bytes);
QByteArray editorText(QByteArrayView bytes);

// Reads a regular file a piece at a time as the editor's text (as editorText makes it), so
// that the file is never held whole beside the editor's own copy. Others may read the file
// meanwhile; while another holds it for writing it is refused.
class Reader
{
public:
    // Throws Exception "Cannot open file %s" with the full name when the file cannot be
    // opened, and for anything that is not a regular file (a folder, a FIFO, a device).
    explicit Reader(const QString &fileName, qsizetype pieceSize = 1 << 20);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    qint64 fileSize() const;
    // The next piece of the text; empty once the end of the file or its first NUL is reached.
    // Throws the same Exception when reading fails.
    QByteArray next();

private:
    QString m_fileName;
    std::unique_ptr<QFile> m_file;
    qsizetype m_pieceSize;
    QByteArray m_held; // line-break bytes at the end of the last piece read, not yet given
    bool m_done = false;
};

} // namespace ScriptFile
