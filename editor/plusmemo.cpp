#include "editor/plusmemo.h"

#include "editor/editoraccessible.h"
#include "editor/editorview.h"
#include "editor/exthighlighter.h"
#include "editor/scriptfile.h"
#include "editor/textedge.h"
#include "platform/guard.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <cstring>
#include <utility>

using Base = QsciScintillaBase;

namespace {

// The editor's word boundaries for a double click, besides the line ends.
constexpr char editorSeparators[] = "\t ,.:;";

bool isSeparator(char c)
{
    return c != '\0' && std::strchr(editorSeparators, c) != nullptr;
}

// What a double click takes together: a run of word bytes, of blanks or of punctuation.
// Every byte that is not a separator is a word byte, those of UTF-8 characters and those of
// a file in another encoding alike.
enum class ByteKind { Word, Blank, Punctuation };

ByteKind kindOf(char c)
{
    if (!isSeparator(c))
        return ByteKind::Word;
    return c == ' ' || c == '\t' ? ByteKind::Blank : ByteKind::Punctuation;
}

QByteArray editorWordChars()
{
    QByteArray chars;
    for (int c = 1; c < 256; ++c) {
        if (c != '\r' && c != '\n' && !isSeparator(char(c)))
            chars.append(char(c));
    }
    return chars;
}

// Scintilla's key codes: the key with the modifiers shifted above it.
constexpr unsigned long sciKey(int key, int modifiers)
{
    return static_cast<unsigned long>(key | (modifiers << 16));
}

// QScintilla's accessible for its editor counts the characters from the start of the text on
// every caret move, which stalls each keystroke in a big script; ours counts within a line.
QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (className == QLatin1String(TPlusMemo::staticMetaObject.className())
        && object->isWidgetType())
        return new EditorAccessible(static_cast<TPlusMemo *>(object));
    return nullptr;
}

} // namespace

TPlusMemo::TPlusMemo(QWidget *parent) : ScintillaEdit(parent), m_font(font())
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    applySettings();
    bindKeys();
    connect(this, &Base::SCN_MODIFIED, this,
            App::guard([this](int position, int type, const char *text, int length) {
                onModified(position, type, text, length);
            }));
    connect(this, &Base::SCN_CHARADDED, this, App::guard([this] { m_charTyped = true; }));
    connect(this, &QsciScintilla::cursorPositionChanged, this,
            App::guard([this] { updateCaret(); }));
    // Typing moves the caret with a change of the content alone: any update may have moved it.
    connect(this, &Base::SCN_UPDATEUI, this, App::guard([this] {
                tellInsertion();
                EditorAccessible::caretMoved(*this);
            }));
}

TPlusMemo::~TPlusMemo() = default;

void TPlusMemo::applySettings()
{
    setUtf8(true);
    SendScintilla(SCI_SETEOLMODE, SC_EOL_LF);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
    // Our own store keeps the steps; Scintilla only reports each insertion and deletion, and
    // before it happens: QScintilla answers the reports after it with an accessibility
    // update that counts the characters from the start of the text, too slow for big scripts.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    EditorView::applyViewSettings(*this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SendScintilla(SCI_SETWORDCHARS, 0UL, editorWordChars().constData());
    setOverwriteMode(false);
    QsciScintilla::setFont(m_font);
    setColor(palette().color(QPalette::Text));
    setPaper(palette().color(QPalette::Base));
    viewport()->setCursor(Qt::IBeamCursor);
}

// Every key binding that differs from Scintilla's defaults is made here.
void TPlusMemo::bindKeys()
{
    QsciCommandSet *commands = standardCommands();
    for (QsciCommand::Command id : {QsciCommand::Undo, QsciCommand::Redo}) {
        if (QsciCommand *command = commands->find(id)) {
            command->setKey(0);
            command->setAlternateKey(0);
        }
    }
    const int z = 'Z';
    for (unsigned long key :
         {sciKey(z, SCMOD_CTRL), sciKey(z, SCMOD_CTRL | SCMOD_SHIFT), sciKey('Y', SCMOD_CTRL),
          sciKey(SCK_BACK, SCMOD_ALT), sciKey(SCK_BACK, SCMOD_ALT | SCMOD_SHIFT)})
        SendScintilla(SCI_CLEARCMDKEY, key);
}

bool TPlusMemo::runKeyCommand(const QKeyEvent &e, bool perform)
{
    struct KeyCommand
    {
        QKeyCombination key;
        void (TPlusMemo::*run)();
    };
    constexpr auto ctrl = Qt::ControlModifier;
    constexpr auto shift = Qt::ShiftModifier;
    // Scintilla's own undo keys would use its store; these use ours.
    static const KeyCommand keyCommands[] = {
        {ctrl | Qt::Key_Z, &TPlusMemo::Undo},
        {ctrl | shift | Qt::Key_Z, &TPlusMemo::Redo},
        {ctrl | Qt::Key_Home, &TPlusMemo::moveToTextStart},
        {ctrl | shift | Qt::Key_Home, &TPlusMemo::selectToTextStart},
        {ctrl | Qt::Key_End, &TPlusMemo::moveToTextEnd},
        {ctrl | shift | Qt::Key_End, &TPlusMemo::selectToTextEnd},
    };
    const Qt::KeyboardModifiers modifiers = e.modifiers() & ~Qt::KeypadModifier;
    const QKeyCombination pressed(modifiers, Qt::Key(e.key()));
    for (const KeyCommand &command : keyCommands) {
        if (command.key != pressed)
            continue;
        if (perform)
            (this->*command.run)();
        return true;
    }
    return false;
}

// Scintilla's own Ctrl+Home and Ctrl+End wrap every line of a big script first.
void TPlusMemo::moveToTextEdge(TextEdge::Edge edge, bool extend)
{
    asAction([&] { TextEdge::moveCaretTo(*this, edge, extend); });
    updateCaret();
}

void TPlusMemo::moveToTextStart()
{
    moveToTextEdge(TextEdge::Edge::Start, false);
}

void TPlusMemo::selectToTextStart()
{
    moveToTextEdge(TextEdge::Edge::Start, true);
}

void TPlusMemo::moveToTextEnd()
{
    moveToTextEdge(TextEdge::Edge::End, false);
}

void TPlusMemo::selectToTextEnd()
{
    moveToTextEdge(TextEdge::Edge::End, true);
}

bool TPlusMemo::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride
        && runKeyCommand(static_cast<QKeyEvent &>(*e), false)) {
        e->accept();
        return true;
    }
    return ScintillaEdit::event(e);
}

void TPlusMemo::keyPressEvent(QKeyEvent *e)
{
    bool handled = false;
    App::guarded([&] { handled = runKeyCommand(*e, true); });
    if (handled) {
        e->accept();
        return;
    }
    m_tabTyped = e->key() == Qt::Key_Tab && (e->modifiers() & ~Qt::KeypadModifier) == 0;
    if (m_tabTyped && selectionSpansLines()) {
        // Scintilla would indent the selected lines; a tab typed over them replaces them.
        App::guarded([this] {
            asAction([this] { SendScintilla(SCI_REPLACESEL, 0UL, "\t"); });
            updateCaret();
        });
        e->accept();
        return;
    }
    ScintillaEdit::keyPressEvent(e);
    App::guarded([this] { updateCaret(); });
}

// While a character is being composed, QScintilla takes the preview text back out through
// Scintilla's own undo; that store serves only for it and is emptied once nothing is composed.
void TPlusMemo::inputMethodEvent(QInputMethodEvent *e)
{
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    ScintillaEdit::inputMethodEvent(e);
    if (e->preeditString().isEmpty()) {
        SendScintilla(SCI_SETUNDOCOLLECTION, 0);
        SendScintilla(SCI_EMPTYUNDOBUFFER);
    }
}

bool TPlusMemo::selectionSpansLines() const
{
    const auto lineOf = [this](qsizetype pos) {
        return SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    };
    return lineOf(caretPosition()) != lineOf(anchorPosition());
}

// While overwriting, the caret covers the character under it, but not at a line end.
void TPlusMemo::updateCaret()
{
    const qsizetype pos = caretPosition();
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    const bool atLineEnd
        = pos == SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const bool block = SendScintilla(SCI_GETOVERTYPE) != 0 && !atLineEnd;
    // Scintilla lays out and wraps every line again whenever the caret style is set.
    const long style = block ? CARETSTYLE_BLOCK : CARETSTYLE_LINE;
    if (SendScintilla(SCI_GETCARETSTYLE) != style)
        SendScintilla(SCI_SETCARETSTYLE, style);
}

void TPlusMemo::mouseDoubleClickEvent(QMouseEvent *e)
{
    ScintillaEdit::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    App::guarded([&] {
        selectWordAt(e->position().toPoint());
        takeFollowingSeparators();
    });
}

// Scintilla would end a word at any character outside Unicode's letters and digits, or at a
// byte that is not UTF-8; the run is taken again by our own kinds. As Scintilla does, beyond
// the end of a line the run before it is taken, and on an empty line nothing.
void TPlusMemo::selectWordAt(const QPoint &point)
{
    qsizetype pos = SendScintilla(SCI_CHARPOSITIONFROMPOINT, static_cast<unsigned long>(point.x()),
                                  static_cast<long>(point.y()));
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    const qsizetype lineStart
        = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const qsizetype lineEnd
        = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    if (lineEnd == lineStart)
        return;
    pos = qBound(lineStart, pos, lineEnd - 1);
    const QByteArray text = bytes(lineStart, lineEnd - lineStart);
    const qsizetype at = pos - lineStart;
    const ByteKind kind = kindOf(text[at]);
    qsizetype start = at;
    qsizetype end = at + 1;
    while (start > 0 && kindOf(text[start - 1]) == kind)
        --start;
    while (end < text.size() && kindOf(text[end]) == kind)
        ++end;
    setSelectionPositions(lineStart + start, lineStart + end);
}

// A double-click selection also takes in the separators that follow the word.
void TPlusMemo::takeFollowingSeparators()
{
    const qsizetype anchor = anchorPosition();
    const qsizetype caret = caretPosition();
    if (anchor == caret)
        return;
    const qsizetype start = qMin(anchor, caret);
    qsizetype end = qMax(anchor, caret);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(end));
    const qsizetype lineEnd
        = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const QByteArray rest = bytes(end, lineEnd - end);
    qsizetype taken = 0;
    while (taken < rest.size() && isSeparator(rest[taken]))
        ++taken;
    end += taken;
    setSelectionPositions(start, end);
}

void TPlusMemo::contextMenuEvent(QContextMenuEvent *e)
{
    App::guarded([&] {
        asAction([&] {
            QMenu menu(this);
            const auto add = [&](const QString &text, bool enabled, auto run) {
                QAction *action = menu.addAction(text);
                action->setEnabled(enabled);
                connect(action, &QAction::triggered, this, App::guard([run] { run(); }));
            };
            const bool selected = hasSelectedText();
            add(tr("&Undo"), CanUndo(), [this] { Undo(); });
            add(tr("&Redo"), CanRedo(), [this] { Redo(); });
            menu.addSeparator();
            add(tr("Cu&t"), selected, [this] { cut(); });
            add(tr("&Copy"), selected, [this] { copy(); });
            add(tr("&Paste"), SendScintilla(SCI_CANPASTE) != 0, [this] { paste(); });
            add(tr("&Delete"), selected, [this] { removeSelectedText(); });
            menu.addSeparator();
            add(tr("Select &All"), byteCount() > 0, [this] { selectAll(); });
            menu.exec(e->globalPos());
        });
    });
}

void TPlusMemo::rememberSelection()
{
    m_lastCaret = caretPosition();
    m_lastAnchor = anchorPosition();
}

// A run of typing stays one step only while nothing moves the caret or the selection.
void TPlusMemo::actionStarted()
{
    settle();
    m_pending.clear();
    m_startCaret = caretPosition();
    m_startAnchor = anchorPosition();
    if (m_startCaret != m_lastCaret || m_startAnchor != m_lastAnchor)
        m_undo.close();
}

void TPlusMemo::actionFinished()
{
    tellInsertion();
    settle();
    if (!m_pending.isEmpty())
        recordChange(m_charTyped || m_tabTyped);
    else if (caretPosition() != m_lastCaret || anchorPosition() != m_lastAnchor)
        m_undo.close();
    m_charTyped = false;
    m_tabTyped = false;
    rememberSelection();
}

// Told before the text changes: an insertion is taken in once it is made, at the next report
// or whenever the store is asked.
void TPlusMemo::onModified(int position, int type, const char *, int length)
{
    if (!m_loading)
        tellInsertion();
    if (type & SC_MOD_BEFOREDELETE)
        EditorAccessible::textRemoved(*this, position, length);
    else if ((type & SC_MOD_BEFOREINSERT) && m_loading && m_untold.position >= 0)
        m_untold.length += length; // a script's pieces are told as one insertion
    else if (type & SC_MOD_BEFOREINSERT)
        m_untold = {position, length};
    if (m_quiet || !(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    settle();
    if (type & SC_MOD_BEFOREINSERT) {
        m_unread = {position, length, inAction()};
    } else {
        TextEdit edit{position, bytes(position, length), {}};
        if (inAction())
            m_pending.append(edit);
        else
            m_undo.record({edit}, false, false);
    }
    if (inAction())
        return;
    // A change made from outside any user action is a step of its own; the change event
    // follows once the text has changed.
    QMetaObject::invokeMethod(this, App::guard([this] {
                                  tellInsertion();
                                  settle();
                                  rememberSelection();
                                  emit OnChange();
                              }),
                              Qt::QueuedConnection);
}

// Assistive technology hears of an insertion once its text is in.
void TPlusMemo::tellInsertion()
{
    if (m_untold.position < 0)
        return;
    const Unread told = std::exchange(m_untold, {});
    EditorAccessible::textInserted(*this, told.position, told.length);
}

void TPlusMemo::settle() const
{
    if (m_unread.position < 0)
        return;
    const TextEdit edit{m_unread.position, {}, m_unread.length};
    if (m_unread.inAction)
        m_pending.append(edit);
    else
        m_undo.record({edit}, false, false);
    m_unread = {};
}

// Typing over a selection starts a step of its own, which further typing extends.
void TPlusMemo::recordChange(bool typed)
{
    const bool replacedSelection = m_startCaret != m_startAnchor;
    m_undo.record(m_pending, typed && !replacedSelection, typed);
    m_pending.clear();
    emit OnChange();
}

// The store's replacements, made on the editor's text without recording them again.
class TPlusMemo::StepText : public UndoText
{
public:
    explicit StepText(TPlusMemo &editor) : m_editor(editor) { }
    QByteArray read(qsizetype position, qsizetype length) const override
    {
        return m_editor.bytes(position, length);
    }
    void replace(qsizetype position, qsizetype length, const QByteArray &text) override
    {
        QScopedValueRollback quiet(m_editor.m_quiet, true);
        m_editor.replaceBytes(position, length, text);
        m_caret = position + text.size();
    }
    qsizetype caret() const { return m_caret; }

private:
    TPlusMemo &m_editor;
    qsizetype m_caret = 0;
};

void TPlusMemo::stepDone(qsizetype caret)
{
    tellInsertion();
    setSelectionPositions(caret, caret);
    SendScintilla(SCI_SCROLLCARET);
    rememberSelection();
    emit OnChange();
}

void TPlusMemo::Undo()
{
    settle();
    StepText text(*this);
    if (m_undo.undo(text))
        stepDone(text.caret());
}

void TPlusMemo::Redo()
{
    settle();
    StepText text(*this);
    if (m_undo.redo(text))
        stepDone(text.caret());
}

bool TPlusMemo::CanUndo() const
{
    settle();
    return m_undo.canUndo();
}

bool TPlusMemo::CanRedo() const
{
    settle();
    return m_undo.canRedo();
}

QByteArray TPlusMemo::wholeText() const
{
    return bytes();
}

void TPlusMemo::replaceWhole(const QByteArray &text)
{
    {
        QScopedValueRollback quiet(m_quiet, true);
        setBytes(text);
    }
    wholeTextReplaced();
}

// The old text's undo and redo steps go with it; the caret goes to the start.
void TPlusMemo::wholeTextReplaced()
{
    m_undo.clear();
    m_pending.clear();
    m_unread = {};
    tellInsertion();
    setSelectionPositions(0, 0);
    SendScintilla(SCI_SCROLLCARET);
    rememberSelection();
    emit OnChange();
}

void TPlusMemo::replaceRange(qsizetype position, qsizetype length, const QByteArray &text)
{
    asAction([&] {
        const QByteArray lines = ScriptFile::editorText(text);
        replaceBytes(position, length, lines);
        const qsizetype end = position + lines.size();
        setSelectionPositions(end, end);
    });
}

void TPlusMemo::setWholeText(const QByteArray &text)
{
    const QByteArray lines = ScriptFile::editorText(text);
    if (lines.isEmpty() && byteCount() == 0)
        return;
    replaceWhole(lines);
}

void TPlusMemo::clearLines()
{
    setWholeText({});
}

// The file goes into the editor piece by piece, never held whole beside the editor's copy;
// should reading fail part way, the editor gets its old text back.
void TPlusMemo::loadFromFile(const QString &fileName)
{
    ScriptFile::Reader reader(fileName);
    const QByteArray before = bytes();
    {
        QScopedValueRollback quiet(m_quiet, true);
        bool loaded = false;
        const auto restore = qScopeGuard([&] {
            if (!loaded)
                setBytes(before);
        });
        setBytes({});
        // Room for editing besides the script: Scintilla grows its text and style buffers by
        // a sixth or more when an insertion does not fit, holding the old and the new at once.
        const qint64 room = reader.fileSize() / 8 + 4096;
        SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(reader.fileSize() + room));
        {
            QScopedValueRollback loading(m_loading, true);
            for (QByteArray piece = reader.next(); !piece.isEmpty(); piece = reader.next())
                appendBytes(piece);
        }
        loaded = true;
    }
    wholeTextReplaced();
}

void TPlusMemo::setHighlighter(TExtHighlighter *highlighter)
{
    m_highlighter = highlighter;
    if (highlighter) {
        highlighter->setBaseFont(m_font);
        highlighter->setBaseColors(palette().color(QPalette::Text),
                                   palette().color(QPalette::Base));
    }
    setLexer(highlighter);
    if (!highlighter)
        QsciScintilla::setFont(m_font);
    SendScintilla(SCI_SETWORDCHARS, 0UL, editorWordChars().constData());
}

void TPlusMemo::setEditorFont(const QFont &font)
{
    m_font = font;
    QWidget::setFont(font);
    if (m_highlighter)
        m_highlighter->setBaseFont(font);
    else
        QsciScintilla::setFont(font);
}
