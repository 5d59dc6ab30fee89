// The undo store under any sequence of edits, undos and redos, against the texts it must
// bring back: after an undo the text before the step, after a redo the text after it.
#include "editor/undostore.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <deque>
#include <numeric>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The model's text, which the store undoes and redoes its steps on.
class Text : public UndoText
{
public:
    QByteArray bytes;

    QByteArray read(qsizetype position, qsizetype length) const override
    {
        check(position >= 0 && length >= 0 && position + length <= bytes.size());
        return bytes.mid(position, length);
    }
    void replace(qsizetype position, qsizetype length, const QByteArray &text) override
    {
        check(position >= 0 && length >= 0 && position + length <= bytes.size());
        bytes.replace(position, length, text);
    }
};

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
        const QByteArray inserted = big
            ? QByteArray(in.ConsumeIntegralInRange(0, 70000), 'x')
            : QByteArray::fromStdString(in.ConsumeRandomLengthString(12));
        if (edit.removed.isEmpty() && inserted.isEmpty())
            continue;
        edit.insertedSize = inserted.size();
        text.replace(edit.position, removing, inserted);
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
    Text text;
    // texts[k] is the text with k steps done; texts[done] is the current one. removed[k] is
    // what step k + 1 counts against the limit: the bytes it removed.
    std::deque<QByteArray> texts{text.bytes};
    std::deque<qsizetype> removed;
    qsizetype done = 0;
    const auto counted
        = [&] { return std::accumulate(removed.begin(), removed.end(), qsizetype(0)); };
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            const bool extend = in.ConsumeBool();
            const bool keepOpen = in.ConsumeBool();
            const bool extends = extend && store.isOpen() && store.count() > 0;
            const UndoStore::Step step = edits(in, text.bytes);
            store.record(step, extend, keepOpen);
            if (step.isEmpty())
                break;
            qsizetype bytes = 0;
            for (const TextEdit &edit : step)
                bytes += edit.removed.size();
            texts.resize(size_t(done + 1));
            removed.resize(size_t(done));
            if (extends) {
                texts.back() = text.bytes;
                removed.back() += bytes;
            } else {
                texts.push_back(text.bytes);
                removed.push_back(bytes);
                ++done;
            }
            // The oldest steps make room within the limit; inserted text takes none.
            while (counted() > limit) {
                texts.pop_front();
                removed.pop_front();
                --done;
            }
            check(done == store.count());
            break;
        }
        case 1:
            if (store.undo(text))
                check(text.bytes == texts[size_t(--done)]);
            else
                check(done == 0);
            break;
        case 2:
            if (store.redo(text))
                check(text.bytes == texts[size_t(++done)]);
            else
                check(done == store.count());
            break;
        case 3:
            store.close();
            check(!store.isOpen());
            break;
        case 4:
            if (in.ConsumeIntegralInRange(0, 7) == 0) {
                store.clear();
                texts = {text.bytes};
                removed.clear();
                done = 0;
            }
            break;
        }
        check(store.bytes() == counted() && store.bytes() <= store.limit());
        check(store.canUndo() == (done > 0) && store.canRedo() == (done < store.count()));
        check(qsizetype(texts.size()) == store.count() + 1);
    }
    return 0;
}
