#include "undostore.h"

namespace {

qsizetype sizeOf(const UndoStore::Step &edits)
{
    qsizetype size = 0;
    for (const TextEdit &edit : edits)
        size += edit.removed.size() + edit.inserted.size();
    return size;
}

} // namespace

void UndoStore::record(const Step &edits, bool extend, bool keepOpen)
{
    if (edits.isEmpty())
        return;
    while (canRedo())
        dropNewest();
    const qsizetype size = sizeOf(edits);
    if (extend && m_open && !m_steps.empty()) {
        m_steps.back().edits.append(edits);
        m_steps.back().bytes += size;
    } else {
        m_steps.push_back({edits, size});
        ++m_done;
    }
    m_bytes += size;
    m_open = keepOpen;
    fit();
}

void UndoStore::clear()
{
    m_steps.clear();
    m_done = 0;
    m_bytes = 0;
    m_open = false;
}

const UndoStore::Step *UndoStore::undo()
{
    if (!canUndo())
        return nullptr;
    m_open = false;
    return &m_steps[size_t(--m_done)].edits;
}

const UndoStore::Step *UndoStore::redo()
{
    if (!canRedo())
        return nullptr;
    m_open = false;
    return &m_steps[size_t(m_done++)].edits;
}

void UndoStore::dropNewest()
{
    m_bytes -= m_steps.back().bytes;
    m_steps.pop_back();
}

void UndoStore::dropOldest()
{
    m_bytes -= m_steps.front().bytes;
    m_steps.pop_front();
    --m_done;
}

// Undone steps go first, the newest of them first; then the oldest done steps.
void UndoStore::fit()
{
    while (m_bytes > m_limit) {
        if (canRedo())
            dropNewest();
        else
            dropOldest();
    }
    if (m_steps.empty())
        m_open = false;
}
