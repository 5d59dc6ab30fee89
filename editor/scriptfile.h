#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace scriptfile {

// The editor's text from raw bytes: everything up to the first NUL, with CR LF, LF CR, a lone
// CR and a lone LF each made one LF. The first form converts the bytes where they are.
QByteArray editorText(QByteArray &&bytes);
QByteArray editorText(QByteArrayView bytes);

// Reads the whole of a regular file, letting others read it meanwhile but refusing while
// another holds it for writing. Throws Exception "Cannot open file %s" with the full name when
// it cannot, and for anything that is not a regular file (a folder, a FIFO, a device).
QByteArray read(const QString &fileName);

} // namespace scriptfile
