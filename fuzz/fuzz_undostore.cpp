// The undo store under any sequence of edits, undos and redos, against the texts it must
// bring back: after an undo the text before the step, after a redo the text after it.
#include "undostore.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <deque>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void apply(QByteArray &text, const UndoStore::Step &step, bool undo)
{
    if (undo) {
        for (auto it = step.crbegin(); it != step.crend(); ++it) {
            check(text.mid(it->position, it->inserted.size()) == it->inserted);
            text.replace(it->position, it->inserted.size(), it->removed);
        }
    } else {
        for (const TextEdit &edit : step) {
            check(text.mid(edit.position, edit.removed.size()) == edit.removed);
            text.replace(edit.position, edit.removed.size(), edit.inserted);
        }
    }
}

// A few replacements on the text, as one user action makes them.
UndoStore::Step edits(FuzzedDataProvider &in, QByteArray &text)
{
    UndoStore::Step step;
    for (int i = in.ConsumeIntegralInRange(1, 3); i > 0; --i) {
        TextEdit edit;
        edit.position = in.ConsumeIntegralInRange<qsizetype>(0, text.size());
        const qsizetype removing
            = in.ConsumeIntegralInRange<qsizetype>(0, text.size() - edit.position);
        edit.removed = text.mid(edit.position, removing);
        const bool big = in.ConsumeIntegralInRange(0, 15) == 0;
        edit.inserted = big ? QByteArray(in.ConsumeIntegralInRange(0, 70000), 'x')
                            : QByteArray::fromStdString(in.ConsumeRandomLengthString(12));
        if (edit.removed.isEmpty() && edit.inserted.isEmpty())
            continue;
        text.replace(edit.position, removing, edit.inserted);
        step.append(edit);
    }
    return step;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const qsizetype limit = in.ConsumeBool() ? 65536 : in.ConsumeIntegralInRange(0, 64);
    UndoStore store(limit);
    QByteArray text;
    // texts[k] is the text with k steps done; texts[done] is the current one.
    std::deque<QByteArray> texts{text};
    qsizetype done = 0;
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            const bool extend = in.ConsumeBool();
            const bool keepOpen = in.ConsumeBool();
            const bool extends = extend && store.isOpen() && store.count() > 0;
            const UndoStore::Step step = edits(in, text);
            store.record(step, extend, keepOpen);
            if (step.isEmpty())
                break;
            texts.resize(size_t(done + 1));
            if (extends) {
                texts.back() = text;
            } else {
                texts.push_back(text);
                ++done;
            }
            // The oldest steps make room within the limit.
            while (qsizetype(texts.size()) > store.count() + 1) {
                texts.pop_front();
                --done;
            }
            check(done == store.count());
            break;
        }
        case 1:
            if (const UndoStore::Step *step = store.undo()) {
                apply(text, *step, true);
                check(text == texts[size_t(--done)]);
            } else {
                check(done == 0);
            }
            break;
        case 2:
            if (const UndoStore::Step *step = store.redo()) {
                apply(text, *step, false);
                check(text == texts[size_t(++done)]);
            } else {
                check(done == store.count());
            }
            break;
        case 3:
            store.close();
            check(!store.isOpen());
            break;
        case 4:
            if (in.ConsumeIntegralInRange(0, 7) == 0) {
                store.clear();
                texts = {text};
                done = 0;
            }
            break;
        }
        check(store.bytes() <= store.limit() && store.bytes() >= 0);
        check(store.canUndo() == (done > 0) && store.canRedo() == (done < store.count()));
        check(qsizetype(texts.size()) == store.count() + 1);
    }
    return 0;
}
