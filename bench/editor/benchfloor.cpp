#include "benchfloor.h"

#include "editorview.h"

#include <QFile>

#include <vector>

QString FloorLexer::description(int style) const
{
    return style == 0 ? QStringLiteral("Default") : QString();
}

void FloorLexer::styleText(int start, int end)
{
    if (end <= start)
        return;
    const std::vector<char> styles(size_t(end - start), 0);
    startStyling(start);
    editor()->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX,
                            static_cast<unsigned long>(styles.size()), styles.data());
}

FloorEditor::FloorEditor(QWidget *parent) : QsciScintilla(parent), m_lexer(new FloorLexer(this))
{
    editorview::applyViewSettings(*this);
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
