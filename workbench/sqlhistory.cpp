/*
 * Keeps a position in the list of statements; Prev and Next stop at its ends.
 */
#include "workbench/sqlhistory.h"

#include "platform/exception.h"

void TSqlHistory::AddStatement(const QByteArray &S)
{
    append(S);
    // After the first statement the position is 1, one past the entry, so one Prev reaches it.
    ++FIndex;
}

const QByteArray &TSqlHistory::Current() const
{
    if (FIndex < 0 || FIndex >= count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(FIndex));
    return at(FIndex);
}

void TSqlHistory::Next()
{
    if (!IsLast())
        ++FIndex;
}

void TSqlHistory::Prev()
{
    if (!IsFirst())
        --FIndex;
}
