#pragma once

#include <QByteArray>
#include <QList>

#include <deque>

// One replacement in the text: at position, removed went out and insertedSize bytes came in.
// The inserted bytes are in the text already; the store reads them only when it undoes them.
struct TextEdit
{
    qsizetype position = 0;
    QByteArray removed;
    qsizetype insertedSize = 0;

    bool operator==(const TextEdit &) const = default;
};

// The text that the store undoes and redoes its steps on.
class UndoText
{
public:
    virtual QByteArray read(qsizetype position, qsizetype length) const = 0;
    virtual void replace(qsizetype position, qsizetype length, const QByteArray &text) = 0;

protected:
    ~UndoText() = default;
};

// The editor's undo store: a list of steps and the number of them that are done. The size
// limit counts the bytes that each step removed or replaced; the text a step inserted counts
// for nothing. A done step holds the bytes it removed, an undone one the bytes it inserted:
// the other half is in the text, read from it when the step is undone or redone.
class UndoStore
{
public:
    using Step = QList<TextEdit>;

    explicit UndoStore(qsizetype limit = 65536) : m_limit(limit) { }

    // A new change: drops the undone steps, then extends the last step when asked and it is
    // still open, else adds a step of its own; keepOpen lets the next change extend it.
    void record(const Step &edits, bool extend, bool keepOpen);
    // The next change starts a step of its own.
    void close() { m_open = false; }
    void clear();

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < qsizetype(m_steps.size()); }
    bool isOpen() const { return m_open; }
    // Undo or redo one step on text, whose replacements come in the order they are to be
    // made; false when there is no such step.
    bool undo(UndoText &text);
    bool redo(UndoText &text);

    qsizetype limit() const { return m_limit; }
    qsizetype bytes() const { return m_bytes; }
    qsizetype count() const { return qsizetype(m_steps.size()); }

private:
    struct Edit
    {
        qsizetype position = 0;
        qsizetype removedSize = 0;
        qsizetype insertedSize = 0;
        QByteArray held; // the removed bytes while done, the inserted bytes while undone
    };
    struct Entry
    {
        QList<Edit> edits;
        qsizetype bytes = 0;
    };
    void dropNewest();
    void dropOldest();
    void fit();

    std::deque<Entry> m_steps;
    qsizetype m_done = 0;
    qsizetype m_bytes = 0;
    qsizetype m_limit;
    bool m_open = false;
};
