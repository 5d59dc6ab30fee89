/*
 * Turns byte-based reads, edits and selection calls into Scintilla messages, and runs the
 * control's own event handlers as user actions. Each handler override goes through guardedAction,
 * which opens an ActionScope around the base handler. A shared depth counter lets only the
 * outermost scope call the start and finish hooks, so whatever the base handler changes in between
 * reaches a subclass as one action. Positions are byte offsets that callers must keep within the
 * text.
 */
#include "editor/scintillaedit.h"

#include "platform/guard.h"

using Base = QsciScintillaBase;

ScintillaEdit::ScintillaEdit(QWidget *parent) : QsciScintilla(parent) { }

ScintillaEdit::~ScintillaEdit() = default;

ScintillaEdit::ActionScope::ActionScope(ScintillaEdit &edit) : m_edit(edit)
{
    // The count rises before the hook runs, so inAction() is already true inside actionStarted.
    if (m_edit.m_actionDepth++ == 0)
        App::guarded([this] { m_edit.actionStarted(); });
}

ScintillaEdit::ActionScope::~ActionScope()
{
    // Here inAction() is already false when actionFinished runs. An exception leaving this
    // destructor would terminate the program, hence the guard.
    if (--m_edit.m_actionDepth == 0)
        App::guarded([this] { m_edit.actionFinished(); });
}

qsizetype ScintillaEdit::byteCount() const
{
    return SendScintilla(SCI_GETLENGTH);
}

QByteArray ScintillaEdit::bytes() const
{
    const qsizetype n = byteCount();
    if (n == 0)
        return {};
    QByteArray text(n, Qt::Uninitialized);
    // The buffer of a QByteArray has room for the terminating NUL that Scintilla writes.
    SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(n + 1), static_cast<void *>(text.data()));
    return text;
}

QByteArray ScintillaEdit::bytes(qsizetype position, qsizetype length) const
{
    if (length <= 0)
        return {};
    // The pointer leads into Scintilla's own buffer and may go stale at the next edit, so the
    // bytes are copied.
    const char *p = reinterpret_cast<const char *>(SendScintilla(
        SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), static_cast<long>(length)));
    return p ? QByteArray(p, length) : QByteArray();
}

void ScintillaEdit::setBytes(const QByteArray &text)
{
    SendScintilla(SCI_SETTEXT, text.constData());
}

void ScintillaEdit::replaceBytes(qsizetype position, qsizetype length, QByteArrayView text)
{
    // The end is exclusive: position 5 with length 3 targets bytes 5 to 7, and length 0 only
    // inserts.
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(position),
                  static_cast<long>(position + length));
    // Scintilla wants a pointer even for no text.
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(text.size()),
                  text.isEmpty() ? "" : text.data());
}

void ScintillaEdit::appendBytes(QByteArrayView text)
{
    SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.data());
}

qsizetype ScintillaEdit::caretPosition() const
{
    return SendScintilla(SCI_GETCURRENTPOS);
}

qsizetype ScintillaEdit::anchorPosition() const
{
    return SendScintilla(SCI_GETANCHOR);
}

void ScintillaEdit::setSelectionPositions(qsizetype anchor, qsizetype caret)
{
    // Equal values leave a bare caret; Scintilla takes a negative caret as the end of the text.
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), static_cast<long>(caret));
}

template <typename F> void ScintillaEdit::guardedAction(F &&f)
{
    // The guard encloses the action, so if f throws, the scope still closes and restores the depth
    // first.
    App::guarded([&] { asAction(std::forward<F>(f)); });
}

void ScintillaEdit::keyPressEvent(QKeyEvent *e)
{
    guardedAction([&] { QsciScintilla::keyPressEvent(e); });
}

void ScintillaEdit::inputMethodEvent(QInputMethodEvent *e)
{
    guardedAction([&] { QsciScintilla::inputMethodEvent(e); });
}

void ScintillaEdit::mousePressEvent(QMouseEvent *e)
{
    guardedAction([&] { QsciScintilla::mousePressEvent(e); });
}

void ScintillaEdit::mouseReleaseEvent(QMouseEvent *e)
{
    guardedAction([&] { QsciScintilla::mouseReleaseEvent(e); });
}

// A drag that moves text within the editor starts here and drops inside it: one action.
void ScintillaEdit::mouseMoveEvent(QMouseEvent *e)
{
    guardedAction([&] { QsciScintilla::mouseMoveEvent(e); });
}

void ScintillaEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    guardedAction([&] { QsciScintilla::mouseDoubleClickEvent(e); });
}

void ScintillaEdit::dropEvent(QDropEvent *e)
{
    guardedAction([&] { QsciScintilla::dropEvent(e); });
}

void ScintillaEdit::contextMenuEvent(QContextMenuEvent *e)
{
    guardedAction([&] { QsciScintilla::contextMenuEvent(e); });
}
