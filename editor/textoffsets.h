#pragma once

#include <QByteArrayView>
#include <QString>

class QsciScintillaBase;

// The editor's bytes as text, one UTF-16 unit for each that Scintilla counts: a UTF-8
// character is itself, a byte that is not UTF-8 (a Latin-1 file, say) is U+FFFD.
QString scintillaText(QByteArrayView bytes);
// The number of UTF-16 units that scintillaText makes of bytes.
qsizetype scintillaUnits(QByteArrayView bytes);

// Positions in the editor's bytes and offsets in its text as assistive technology counts
// them, in UTF-16 units. Scintilla keeps the offset of each line's start (its line character
// index, made on the first use); only the line at hand is counted.
class TextOffsets
{
public:
    explicit TextOffsets(const QsciScintillaBase &editor);

    int offsetOf(qsizetype position) const;
    qsizetype positionOf(int offset) const; // clamped to the text
    int count() const;
    QString text(qsizetype from, qsizetype to) const;

private:
    qsizetype lineStart(long line) const;

    const QsciScintillaBase &m_editor;
};
