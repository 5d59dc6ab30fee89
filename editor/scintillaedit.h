#pragma once

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QByteArrayView>

// A QsciScintilla whose text is handled as bytes (Scintilla's own positions), and which tells
// a subclass where each user action through the keyboard, the mouse or a drop begins and ends.
class ScintillaEdit : public QsciScintilla
{
    Q_OBJECT

public:
    explicit ScintillaEdit(QWidget *parent = nullptr);
    ~ScintillaEdit() override;

    QByteArray bytes() const;
    QByteArray bytes(qsizetype position, qsizetype length) const;
    qsizetype byteCount() const;
    // Replaces the whole text; Scintilla stops at a NUL byte.
    void setBytes(const QByteArray &text);
    void replaceBytes(qsizetype position, qsizetype length, QByteArrayView text);
    void appendBytes(QByteArrayView text);

    qsizetype caretPosition() const;
    qsizetype anchorPosition() const;
    void setSelectionPositions(qsizetype anchor, qsizetype caret);

protected:
    // Called when the outermost user action begins and after it has ended.
    virtual void actionStarted() { }
    virtual void actionFinished() { }
    bool inAction() const { return m_actionDepth > 0; }

    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

    // Runs f as one user action (nested actions join the outer one).
    template <typename F> void asAction(F &&f)
    {
        ActionScope scope(*this);
        f();
    }

private:
    // Runs an event handler of the control's own inside the guard, as one user action.
    template <typename F> void guardedAction(F &&f);

    class ActionScope
    {
    public:
        explicit ActionScope(ScintillaEdit &edit);
        ~ActionScope();
        ActionScope(const ActionScope &) = delete;
        ActionScope &operator=(const ActionScope &) = delete;

    private:
        ScintillaEdit &m_edit;
    };

    int m_actionDepth = 0;
};
