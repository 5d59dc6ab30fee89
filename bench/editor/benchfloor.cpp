/*
 * Gives an editor whose styling work is next to nothing, so that loading a file through it shows
 * the cost of Scintilla itself. The constructor sets view, undo, font and lexer first; loadFile
 * then hands over the text, and Scintilla asks styleText for ranges of it.
 */
#include "bench/editor/benchfloor.h"

#include "editor/editorview.h"

#include <QFile>

#include <algorithm>
#include <vector>

QString FloorLexer::description(int style) const
{
    return style == 0 ? QStringLiteral("Default") : QString();
}

void FloorLexer::styleText(int start, int end)
{
    constexpr int chunk = 1 << 20;
    // One buffer of zeros serves each chunk: 2.5 MiB goes out as 1, 1 and 0.5 MiB.
    const std::vector<char> zeros(size_t(std::min(chunk, std::max(end - start, 0))), 0);
    startStyling(start);
    for (int p = start; p < end; p += chunk) {
        editor()->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX,
                                static_cast<unsigned long>(std::min(chunk, end - p)), zeros.data());
    }
}

FloorEditor::FloorEditor(QWidget *parent) : QsciScintilla(parent), m_lexer(new FloorLexer(this))
{
    EditorView::applyViewSettings(*this);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    m_lexer->setDefaultFont(font());
    m_lexer->setFont(font(), -1);
    setLexer(m_lexer);
}

void FloorEditor::loadFile(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    SendScintilla(SCI_SETTEXT, bytes.constData());
    SendScintilla(SCI_SETSEL, 0UL, 0L);
    SendScintilla(SCI_SCROLLCARET);
}
