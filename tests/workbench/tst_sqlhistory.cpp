/*
 * Checks how TSqlHistory moves its position through a list of statements: it runs from 0 to one
 * past the last entry, where Current() has nothing to return and throws.
 */
#include "platform/exception.h"
#include "workbench/sqlhistory.h"

#include <QTest>

class TestSqlHistory : public QObject
{
    Q_OBJECT

private slots:
    void emptyHistoryStandsAtBothEnds()
    {
        TSqlHistory h;
        QCOMPARE(h.position(), 0);
        QVERIFY(h.IsFirst());
        QVERIFY(h.IsLast());
        // Stepping at either end leaves the position alone and does not throw.
        h.Next();
        h.Prev();
        QCOMPARE(h.position(), 0);
        QVERIFY_THROWS_EXCEPTION(Exception, h.Current());
    }

    void appendMovesOnFromWhereItStood()
    {
        TSqlHistory h;
        h.AddStatement("A");
        h.AddStatement("B");
        QCOMPARE(h.position(), 2);
        QVERIFY(h.IsLast());
        QVERIFY_THROWS_EXCEPTION(Exception, h.Current()); // one past the last entry
        h.Prev();
        h.Prev();
        QCOMPARE(h.Current(), QByteArray("A"));
        // The entry goes to the end while the position moves from 0 to 1, so the new "C" is not
        // the current one.
        h.AddStatement("C");
        // The position is not set to the end: it moved one on, onto B.
        QCOMPARE(h.position(), 1);
        QCOMPARE(h.Current(), QByteArray("B"));
        QCOMPARE(h, (QByteArrayList{"A", "B", "C"}));
    }

    void sameTextTwiceGivesTwoEntries()
    {
        TSqlHistory h;
        h.AddStatement("select 1");
        h.AddStatement("select 1");
        QCOMPARE(h.count(), 2);
        h.Prev();
        QCOMPARE(h.Current(), QByteArray("select 1"));
        h.Prev();
        QCOMPARE(h.Current(), QByteArray("select 1"));
        // Two entries took two steps back, from 2 to 0; equal texts are not merged.
        QVERIFY(h.IsFirst());
    }
};

QTEST_APPLESS_MAIN(TestSqlHistory)
#include "tst_sqlhistory.moc"
