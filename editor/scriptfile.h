#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace scriptfile {

// The editor's text from raw bytes: everything up to the first NUL, with CR LF, LF CR, a lone
// CR and a lone LF each made one LF.
QByteArray editorText(QByteArrayView bytes);

// Reads the whole file, letting others read it meanwhile but refusing while another holds it
// for writing. Throws Exception "Cannot open file %s" with the full name when it cannot.
QByteArray read(const QString &fileName);

} // namespace scriptfile
