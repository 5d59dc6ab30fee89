// The statement history under any sequence of operations, against its invariant: the
// position stays within 0 ..  count, and once the user has stepped back it names an entry.
#include "platform/exception.h"
#include "workbench/sqlhistory.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Current() gives the entry at the position, or throws when the position names none.
void checkCurrent(const TSqlHistory &h)
{
    const bool names = h.position() >= 0 && h.position() < h.count();
    try {
        const QByteArray &entry = h.Current();
        check(names && entry == h.at(h.position()));
    } catch (const Exception &e) {
        check(!names && !e.message().isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    TSqlHistory h;
    QByteArrayList added;
    bool steppedBack = false;
    while (in.remaining_bytes() > 0) {
        const qint32 before = h.position();
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0: {
            const QByteArray s = QByteArray::fromStdString(in.ConsumeRandomLengthString(16));
            h.AddStatement(s);
            added.append(s);
            check(h.position() == before + 1);
            break;
        }
        case 1: {
            const bool first = h.IsFirst();
            h.Prev();
            check(h.position() == (first ? before : before - 1));
            steppedBack = steppedBack || !first;
            break;
        }
        case 2: {
            const bool last = h.IsLast();
            h.Next();
            check(h.position() == (last ? before : before + 1));
            break;
        }
        }
        check(0 <= h.position() && h.position() <= h.count());
        check(!steppedBack || h.position() <= h.count() - 1);
        check(h.IsFirst() == (h.position() <= 0) && h.IsLast() == (h.count() - 1 <= h.position()));
        check(static_cast<const QByteArrayList &>(h) == added);
        checkCurrent(h);
    }
    return 0;
}
