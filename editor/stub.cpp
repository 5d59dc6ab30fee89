// Placeholder until the editor lands.
#include "exthighlighter.h"
#include "plusmemo.h"

TPlusMemo::TPlusMemo(QWidget *parent) : QsciScintilla(parent) { }
TPlusMemo::~TPlusMemo() = default;
// Text passes through QString both ways, so a byte that is not valid UTF-8 comes back from here as
// U+FFFD and not as it was given to setWholeText.
QByteArray TPlusMemo::wholeText() const
{
    return text().toUtf8();
}
// Raises OnChange itself once the new text is in place; clearLines goes through here, so clearing
// raises it too.
void TPlusMemo::setWholeText(const QByteArray &t)
{
    setText(QString::fromUtf8(t));
    emit OnChange();
}
void TPlusMemo::clearLines()
{
    setWholeText({});
}
void TPlusMemo::loadFromFile(const QString &) { }
bool TPlusMemo::CanUndo() const
{
    return isUndoAvailable();
}
bool TPlusMemo::CanRedo() const
{
    return isRedoAvailable();
}
void TPlusMemo::Undo()
{
    undo();
}
void TPlusMemo::Redo()
{
    redo();
}
// QScintilla does not take ownership of a lexer, so h has to be kept alive elsewhere while it is
// set.
void TPlusMemo::setHighlighter(TExtHighlighter *h)
{
    setLexer(h);
}

TExtHighlighter::TExtHighlighter(QObject *parent) : QsciLexerCustom(parent) { }
TExtHighlighter::~TExtHighlighter() = default;
void TExtHighlighter::setKeywords(const QList<TKeywordEntry> &) { }
void TExtHighlighter::setStartStopKeys(const QList<TStartStopKeyEntry> &) { }
void TExtHighlighter::setSeparators(const QByteArray &) { }
const char *TExtHighlighter::language() const
{
    return "SQL";
}
QString TExtHighlighter::description(int) const
{
    return {};
}
void TExtHighlighter::styleText(int, int) { }
