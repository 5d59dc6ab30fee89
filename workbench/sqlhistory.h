#pragma once

#include <QByteArrayList>

// The statements a SQL window ran without an error, in the order of running, and a position
// that the window's history buttons move.
class TSqlHistory : public QByteArrayList
{
public:
    TSqlHistory() = default;

    // Appends S and moves the position one step on from where it stood.
    void AddStatement(const QByteArray &S);
    // The entry at the position; throws when the position names none.
    const QByteArray &Current() const;
    bool IsFirst() const { return FIndex <= 0; }
    bool IsLast() const { return count() - 1 <= FIndex; }
    void Next();
    void Prev();

    qint32 position() const { return FIndex; }

private:
    qint32 FIndex = 0;
};
