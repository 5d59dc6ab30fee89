/*
 * Steps lie in one deque, the first m_done of them done and the rest undone. Undo and redo move
 * that boundary and swap each edit's held bytes with those in the text; record cuts off the undone
 * tail and lets fit trim the store.
 */
#include "editor/undostore.h"

void UndoStore::record(const Step &edits, bool extend, bool keepOpen)
{
    if (edits.isEmpty())
        return;
    while (canRedo())
        dropNewest();
    QList<Edit> added;
    added.reserve(edits.size());
    qsizetype size = 0;
    for (const TextEdit &edit : edits) {
        added.append({edit.position, edit.removed.size(), edit.insertedSize, edit.removed});
        size += edit.removed.size();
    }
    // Undo and redo clear m_open, so an open step is the last done one and m_done already counts
    // it.
    if (extend && m_open && !m_steps.empty()) {
        m_steps.back().edits.append(added);
        m_steps.back().bytes += size;
    } else {
        m_steps.push_back({std::move(added), size});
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

// The inserted bytes go out for the removed ones, last replacement first.
bool UndoStore::undo(UndoText &text)
{
    if (!canUndo())
        return false;
    m_open = false;
    QList<Edit> &edits = m_steps[size_t(--m_done)].edits;
    // An edit's position holds for the text as the edits before it left it, so the later ones must
    // be taken back first.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        QByteArray inserted = text.read(it->position, it->insertedSize);
        text.replace(it->position, it->insertedSize, it->held);
        it->held = std::move(inserted);
    }
    return true;
}

bool UndoStore::redo(UndoText &text)
{
    if (!canRedo())
        return false;
    m_open = false;
    for (Edit &edit : m_steps[size_t(m_done++)].edits) {
        QByteArray removed = text.read(edit.position, edit.removedSize);
        text.replace(edit.position, edit.removedSize, edit.held);
        edit.held = std::move(removed);
    }
    return true;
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
    // A step bigger than the limit goes too: removing 70000 bytes under a limit of 65536 leaves
    // the store empty.
    while (m_bytes > m_limit) {
        if (canRedo())
            dropNewest();
        else
            dropOldest();
    }
    if (m_steps.empty())
        m_open = false;
}
