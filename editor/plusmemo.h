#pragma once

#include "editor/scintillaedit.h"
#include "editor/undostore.h"

#include <QByteArray>
#include <QFont>

class TExtHighlighter;
namespace TextEdge {
enum class Edge;
}

// The SQL editor. Its text is bytes as the user typed or loaded them; lines end with LF.
class TPlusMemo : public ScintillaEdit
{
    Q_OBJECT

public:
    explicit TPlusMemo(QWidget *parent = nullptr);
    ~TPlusMemo() override;

    QByteArray wholeText() const;
    // Replaces the whole text, discarding every undo and redo step, and raises OnChange;
    // setting the empty text on an empty editor does nothing at all.
    void setWholeText(const QByteArray &text);
    void clearLines();
    // Replaces the bytes as the user would replace them: one step of the undo store, then
    // OnChange. What assistive technology edits comes in this way.
    void replaceRange(qsizetype position, qsizetype length, const QByteArray &text);
    // Loads the file whole, up to its first NUL; throws "Cannot open file %s" and changes
    // nothing when it cannot be opened.
    void loadFromFile(const QString &fileName);

    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();

    void setHighlighter(TExtHighlighter *highlighter);

    // The font of plain text; highlighted text takes its style on top of it. setFont is the
    // same: QsciScintilla's own would give every style the plain font.
    QFont editorFont() const { return m_font; }
    void setEditorFont(const QFont &font);
    void setFont(const QFont &font) { setEditorFont(font); }

    // The size limit of the undo store in bytes.
    static constexpr qsizetype UndoMaxSpace = 65536;

signals:
    void OnChange(); // after every change of the text

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void actionStarted() override;
    void actionFinished() override;

private:
    void applySettings();
    void bindKeys();
    bool runKeyCommand(const QKeyEvent &e, bool perform);
    void moveToTextEdge(TextEdge::Edge edge, bool extend);
    void moveToTextStart();
    void selectToTextStart();
    void moveToTextEnd();
    void selectToTextEnd();
    void updateCaret();
    bool selectionSpansLines() const;
    void selectWordAt(const QPoint &point);
    void takeFollowingSeparators();
    void onModified(int position, int type, const char *text, int length);
    void recordChange(bool typed);
    class StepText;
    void stepDone(qsizetype caret);
    void replaceWhole(const QByteArray &text);
    void wholeTextReplaced();
    void rememberSelection();

    // An insertion that Scintilla announced before making it.
    struct Unread
    {
        qsizetype position = -1;
        qsizetype length = 0;
        bool inAction = false;
    };
    void settle() const;
    void tellInsertion();

    // Asking the store first takes in the insertion just made, hence mutable.
    mutable UndoStore m_undo{UndoMaxSpace};
    mutable UndoStore::Step m_pending; // the edits of the user action under way
    mutable Unread m_unread;
    Unread m_untold;        // for assistive technology
    bool m_quiet = false;   // the text is changed by the store or replaced whole
    bool m_loading = false; // a script goes in piece by piece
    bool m_charTyped = false;
    bool m_tabTyped = false;
    qsizetype m_startCaret = 0;
    qsizetype m_startAnchor = 0;
    qsizetype m_lastCaret = 0;
    qsizetype m_lastAnchor = 0;
    TExtHighlighter *m_highlighter = nullptr;
    QFont m_font;
};
