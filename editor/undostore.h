#pragma once

#include <QByteArray>
#include <QList>

#include <deque>

// One replacement in the text: at position, removed went out and inserted came in.
struct TextEdit
{
    qsizetype position = 0;
    QByteArray removed;
    QByteArray inserted;

    bool operator==(const TextEdit &) const = default;
};

// The editor's undo store: a list of steps and the number of them that are done. The steps
// together, counted by the bytes each removed and inserted, stay within the size limit.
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
    // Move the position by one step and return that step; null when there is none.
    const Step *undo();
    const Step *redo();

    qsizetype limit() const { return m_limit; }
    qsizetype bytes() const { return m_bytes; }
    qsizetype count() const { return qsizetype(m_steps.size()); }

private:
    struct Entry
    {
        Step edits;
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
