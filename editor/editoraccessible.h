#pragma once

#include <QAccessibleWidget>

class TPlusMemo;

// The SQL editor as assistive technology sees it: editable text with its caret and its
// selection. Offsets count UTF-16 units, as Qt's own text widgets do; each conversion counts
// only within the line at hand.
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface
{
public:
    explicit EditorAccessible(TPlusMemo *editor);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    using QAccessibleWidget::text;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

    // What the editor tells, each only while assistive technology is active: text that went in
    // (once it is in) or is about to go out, and a move of the caret or the selection.
    static void textInserted(TPlusMemo &editor, qsizetype position, qsizetype length);
    static void textRemoved(TPlusMemo &editor, qsizetype position, qsizetype length);
    static void caretMoved(TPlusMemo &editor);

private:
    TPlusMemo &memo() const;
    class Window;
    using Boundary = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType,
                                                           int *, int *) const;
    QString aroundOffset(Boundary find, int offset, QAccessible::TextBoundaryType boundaryType,
                         int *startOffset, int *endOffset) const;
    QString findAround(Boundary find, int offset, QAccessible::TextBoundaryType boundaryType,
                       int *startOffset, int *endOffset) const;

    qsizetype m_lastCaret = -1;
    qsizetype m_lastAnchor = -1;
};
