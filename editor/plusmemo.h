#pragma once

#include <Qsci/qsciscintilla.h>

#include <QByteArray>

class TExtHighlighter;

// The SQL editor. Its text is bytes as the user typed or loaded them; lines end with LF.
class TPlusMemo : public QsciScintilla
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
    // Loads the file whole, up to its first NUL; throws "Cannot open file %s" and changes
    // nothing when it cannot be opened.
    void loadFromFile(const QString &fileName);

    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();

    void setHighlighter(TExtHighlighter *highlighter);

signals:
    void OnChange(); // after every change of the text
};
