/*
 * Presents the editor to screen readers as an editable text. Scintilla counts positions in bytes
 * of UTF-8 while Qt's accessibility counts offsets in QString units, so requests are converted on
 * the way in and answers on the way out, through a TextOffsets made for each call. Searches for
 * words, sentences and lines run on a small window of lines instead of the whole text. In the
 * other direction, the editor reports insertions, removals and caret moves, which become
 * accessibility events only while accessibility is active.
 */
#include "editor/editoraccessible.h"

#include "editor/plusmemo.h"
#include "editor/textoffsets.h"
#include "platform/guard.h"

using Base = QsciScintillaBase;

namespace {

// A change this big (loading a large script, say) is not told: a screen reader would read it
// all out, and one D-Bus message holds at most 128 MiB. The caret move after it is told.
constexpr qsizetype largestToldChange = qsizetype(1) << 20;

// Null while accessibility is off, so the editor can report each change at little cost. The cast
// also gives null when the interface registered for the editor is of another class.
EditorAccessible *accessibleOf(TPlusMemo &editor)
{
    if (!QAccessible::isActive())
        return nullptr;
    return dynamic_cast<EditorAccessible *>(QAccessible::queryAccessibleInterface(&editor));
}

// Tells the text of a change, in the editor as it stands while the text is there.
template <typename Event> void tellChange(TPlusMemo &editor, qsizetype position, qsizetype length)
{
    // The length is tested first, so an oversized change is dropped before any of its text is
    // copied.
    if (length <= 0 || length > largestToldChange || !accessibleOf(editor))
        return;
    const TextOffsets offsets(editor);
    Event event(&editor, offsets.offsetOf(position), offsets.text(position, position + length));
    QAccessible::updateAccessibility(&event);
}

} // namespace

// The lines around an offset as a text of their own, on which Qt's own rules find characters,
// words, sentences and lines; Qt's rules would take the whole text every time.
class EditorAccessible::Window : public QAccessibleTextInterface
{
public:
    Window(const TextOffsets &offsets, const TPlusMemo &memo, int offset)
    {
        const long line = memo.SendScintilla(
            Base::SCI_LINEFROMPOSITION, static_cast<unsigned long>(offsets.positionOf(offset)));
        const auto lineStart = [&](long l) {
            return qsizetype(
                memo.SendScintilla(Base::SCI_POSITIONFROMLINE, static_cast<unsigned long>(l)));
        };
        const long lines = memo.SendScintilla(Base::SCI_GETLINECOUNT);
        // Kept at 0 for the first line, because Scintilla reads a negative line number as the line
        // of the selection.
        const qsizetype from = lineStart(qMax(0L, line - 1));
        const qsizetype to = lineStart(qMin(lines, line + 2));
        start = offsets.offsetOf(from);
        m_text = offsets.text(from, to);
    }

    // Offset of the window's first character in the whole text; findAround() subtracts it from the
    // question and adds it to the answer.
    int start = 0;

    QString text(int startOffset, int endOffset) const override
    {
        return m_text.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(m_text.size()); }
    // Qt's boundary search reads only text() and characterCount(). The members from here on are
    // pure virtual in the interface, so they need a body, but their answers play no part in the
    // search.
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        return {};
    }

private:
    QString m_text;
};

EditorAccessible::EditorAccessible(TPlusMemo *editor)
    : QAccessibleWidget(editor, QAccessible::EditableText)
{ }

// The cast holds because the constructor accepts nothing but a TPlusMemo.
TPlusMemo &EditorAccessible::memo() const
{
    return *static_cast<TPlusMemo *>(widget());
}

// The result is an untyped pointer, so each cast must name the interface asked for: the bases lie
// at different addresses within the object, and returning plain this would hand out the wrong one.
void *EditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State EditorAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !memo().isReadOnly();
    state.readOnly = memo().isReadOnly();
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

void EditorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    const TextOffsets offsets(memo());
    const qsizetype caret = memo().caretPosition();
    // The caret may stand before or after the anchor, depending on the direction of selecting; the
    // smaller of the two is told as the start.
    const qsizetype anchor = memo().anchorPosition();
    *startOffset = offsets.offsetOf(qMin(caret, anchor));
    *endOffset = offsets.offsetOf(qMax(caret, anchor));
}

// There is at most one selection, and an empty one counts as none.
int EditorAccessible::selectionCount() const
{
    return memo().caretPosition() != memo().anchorPosition() ? 1 : 0;
}

// A second selection is not supported: while one exists the request is ignored and the existing
// one stays.
void EditorAccessible::addSelection(int startOffset, int endOffset)
{
    if (selectionCount() == 0)
        setSelection(0, startOffset, endOffset);
}

// Collapses the selection onto the caret, which therefore does not move.
void EditorAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        memo().setSelectionPositions(memo().caretPosition(), memo().caretPosition());
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const TextOffsets offsets(memo());
    memo().setSelectionPositions(offsets.positionOf(startOffset), offsets.positionOf(endOffset));
}

int EditorAccessible::cursorPosition() const
{
    return TextOffsets(memo()).offsetOf(memo().caretPosition());
}

void EditorAccessible::setCursorPosition(int position)
{
    const qsizetype at = TextOffsets(memo()).positionOf(position);
    // SCI_GOTOPOS also drops the selection and scrolls the caret into view.
    memo().SendScintilla(Base::SCI_GOTOPOS, static_cast<unsigned long>(at));
}

// Asked from the accessibility bus, like an event handler: the text of a big script may not
// fit in memory.
QString EditorAccessible::text(int startOffset, int endOffset) const
{
    QString text;
    App::guarded([&] {
        const TextOffsets offsets(memo());
        const qsizetype from = offsets.positionOf(startOffset);
        // An end before the start gives an empty text; the two are not swapped as they are in
        // replaceText().
        text = offsets.text(from, qMax(from, offsets.positionOf(endOffset)));
    });
    return text;
}

// Shared by the three lookups below, which differ only in the Qt function they pass as find.
QString EditorAccessible::aroundOffset(Boundary find, int offset,
                                       QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                       int *endOffset) const
{
    *startOffset = *endOffset = -1;
    QString found; // as text(): asked from the bus, and the whole text may not fit in memory
    App::guarded([&] { found = findAround(find, offset, boundaryType, startOffset, endOffset); });
    return found;
}

QString EditorAccessible::findAround(Boundary find, int offset,
                                     QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                     int *endOffset) const
{
    const TextOffsets offsets(memo());
    const int count = offsets.count();
    // By Qt's convention -1 stands for the end of the text. It is resolved here, since the window
    // is placed by the real offset.
    if (offset == -1)
        offset = count;
    if (offset < 0 || offset > count)
        return {};
    // Without a boundary the unit is the whole text, so this is answered before the window is
    // made, which would cut it to three lines. Nothing lies before or after the whole, hence the
    // empty answer for the other two lookups.
    if (boundaryType == QAccessible::NoBoundary) {
        if (find != &QAccessibleTextInterface::textAtOffset)
            return {};
        *startOffset = 0;
        *endOffset = count;
        return offsets.text(0, memo().byteCount());
    }
    const Window window(offsets, memo(), offset);
    // Called on the window, which does not override the lookups, so Qt's own version runs; called
    // on this object it would come back here without end. With a window starting at 120, offset
    // 130 is asked as 10, and an answer of 8 to 12 becomes 128 to 132.
    const QString found
        = (window.*find)(offset - window.start, boundaryType, startOffset, endOffset);
    // A start of -1 means nothing was found and must reach the caller unshifted.
    if (*startOffset >= 0) {
        *startOffset += window.start;
        *endOffset += window.start;
    }
    return found;
}

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const
{
    return aroundOffset(&QAccessibleTextInterface::textBeforeOffset, offset, boundaryType,
                        startOffset, endOffset);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int *startOffset, int *endOffset) const
{
    return aroundOffset(&QAccessibleTextInterface::textAfterOffset, offset, boundaryType,
                        startOffset, endOffset);
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                       int *startOffset, int *endOffset) const
{
    return aroundOffset(&QAccessibleTextInterface::textAtOffset, offset, boundaryType, startOffset,
                        endOffset);
}

int EditorAccessible::characterCount() const
{
    return TextOffsets(memo()).count();
}

QRect EditorAccessible::characterRect(int offset) const
{
    const TPlusMemo &m = memo();
    // These two messages take the position as their second parameter and ignore the first, hence
    // the 0.
    const auto pointOf = [&](qsizetype pos) {
        const auto p = static_cast<long>(pos);
        return QPoint(int(m.SendScintilla(Base::SCI_POINTXFROMPOSITION, 0UL, p)),
                      int(m.SendScintilla(Base::SCI_POINTYFROMPOSITION, 0UL, p)));
    };
    const qsizetype pos = TextOffsets(m).positionOf(offset);
    const QPoint at = pointOf(pos);
    const QPoint next
        = pointOf(m.SendScintilla(Base::SCI_POSITIONAFTER, static_cast<unsigned long>(pos)));
    // The width is the distance to the next character: 40 and 48 give 8. At a line end or a wrap
    // the next character is on another row, and at the end of the text there is none, so the
    // average width stands in.
    const int width = next.y() == at.y() && next.x() > at.x() ? next.x() - at.x()
                                                              : m.fontMetrics().averageCharWidth();
    const long line = m.SendScintilla(Base::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    const int height = int(m.SendScintilla(Base::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    return {m.viewport()->mapToGlobal(at), QSize(width, height)};
}

int EditorAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = memo().viewport()->mapFromGlobal(point);
    const long pos
        = memo().SendScintilla(Base::SCI_CHARPOSITIONFROMPOINTCLOSE,
                               static_cast<unsigned long>(local.x()), static_cast<long>(local.y()));
    // Scintilla gives -1 for a point that is not close to any text. That is also the accessibility
    // answer for no character, so it is passed on without conversion.
    return pos < 0 ? -1 : TextOffsets(memo()).offsetOf(pos);
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    const TextOffsets offsets(memo());
    // Scintilla takes the less important end first; when the range does not fit the view, the
    // start, passed second, is the one kept visible.
    memo().SendScintilla(Base::SCI_SCROLLRANGE,
                         static_cast<unsigned long>(offsets.positionOf(endIndex)),
                         static_cast<long>(offsets.positionOf(startIndex)));
}

// The colours of the highlighting are not told.
QString EditorAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    // Empty attributes for a single run over the whole text, so a client that walks from run to
    // run is done after one step.
    return {};
}

void EditorAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, {});
}

// An insertion is a replacement of an empty range, as a deletion is one by an empty text.
void EditorAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // Called from the accessibility bus, like an event handler.
    App::guarded([&] {
        const TextOffsets offsets(memo());
        const qsizetype from = offsets.positionOf(qMin(startOffset, endOffset));
        const qsizetype to = offsets.positionOf(qMax(startOffset, endOffset));
        // The length passed is in bytes, the difference of two positions; the difference of the
        // offsets would be too small wherever the range holds characters beyond ASCII.
        memo().replaceRange(from, to - from, text.toUtf8());
    });
}

// To be called once the new text is in the editor, because the text to tell is read from there.
void EditorAccessible::textInserted(TPlusMemo &editor, qsizetype position, qsizetype length)
{
    tellChange<QAccessibleTextInsertEvent>(editor, position, length);
}

// To be called before the text is taken out, while it can still be read at its position.
void EditorAccessible::textRemoved(TPlusMemo &editor, qsizetype position, qsizetype length)
{
    tellChange<QAccessibleTextRemoveEvent>(editor, position, length);
}

void EditorAccessible::caretMoved(TPlusMemo &editor)
{
    EditorAccessible *self = accessibleOf(editor);
    if (!self)
        return;
    const qsizetype caret = editor.caretPosition();
    const qsizetype anchor = editor.anchorPosition();
    // Compared with what was last told, so repeated reports of the same caret and anchor send
    // nothing.
    if (caret == self->m_lastCaret && anchor == self->m_lastAnchor)
        return;
    // Must be read before the two fields are overwritten below. It lets the end of a selection be
    // told too: going from anchor 3 and caret 8 to both at 8 still sends a selection event, now
    // with an empty range.
    const bool hadSelection = self->m_lastCaret != self->m_lastAnchor;
    self->m_lastCaret = caret;
    self->m_lastAnchor = anchor;
    const TextOffsets offsets(editor);
    const int caretOffset = offsets.offsetOf(caret);
    if (caret != anchor || hadSelection) {
        QAccessibleTextSelectionEvent event(&editor, offsets.offsetOf(qMin(caret, anchor)),
                                            offsets.offsetOf(qMax(caret, anchor)));
        event.setCursorPosition(caretOffset);
        QAccessible::updateAccessibility(&event);
    }
    // Sent after a selection event as well as on its own, so each change that gets this far ends
    // with the caret's offset.
    QAccessibleTextCursorEvent event(&editor, caretOffset);
    QAccessible::updateAccessibility(&event);
}
