/*
 * Checks a store for the cells of a block of result rows. Cells are appended from left to right
 * and a row counts once its last column is in; one cut short is taken back with dropIncompleteRow,
 * after which the block can be filled further.
 */
#include "dataaccess/rowblock.h"
#include "platform/exception.h"

#include <QTest>

class TestRowBlock : public QObject
{
    Q_OBJECT

private slots:
    void storesCellsRowByRow()
    {
        RowBlock b(3);
        QVERIFY(b.isEmpty());
        b.appendCell("one");
        b.appendNull();
        // An empty cell and a null one both read as no bytes, so isNull is what tells them apart.
        b.appendCell(QByteArrayView("", 0));
        b.appendCell(QByteArray("a\0b", 3));
        b.appendCell("x");
        QCOMPARE(b.rows(), 1); // the second row is not complete yet
        b.appendNull();
        QCOMPARE(b.rows(), 2);

        QCOMPARE(b.cell(0, 0), QByteArrayView("one"));
        QVERIFY(b.isNull(0, 1));
        QVERIFY(b.cell(0, 1).isEmpty());
        QVERIFY(!b.isNull(0, 2)); // empty text is not NULL
        QCOMPARE(b.cell(0, 2).size(), 0);
        QCOMPARE(b.cell(1, 0), QByteArrayView(QByteArray("a\0b", 3)));
        QCOMPARE(b.cell(1, 1), QByteArrayView("x"));
        QVERIFY(b.isNull(1, 2));
    }

    void dropsIncompleteRow_data()
    {
        QTest::addColumn<int>("extraCells");
        QTest::newRow("nothing begun") << 0;
        QTest::newRow("one cell") << 1;
        QTest::newRow("all but one") << 2;
    }
    void dropsIncompleteRow()
    {
        QFETCH(int, extraCells);
        RowBlock b(3);
        b.appendCell("a");
        b.appendNull();
        b.appendCell("c");
        for (int i = 0; i < extraCells; ++i)
            b.appendCell("partial");
        b.dropIncompleteRow();
        QCOMPARE(b.rows(), 1);
        b.appendCell("d");
        b.appendCell("e");
        b.appendCell("f");
        QCOMPARE(b.rows(), 2);
        QCOMPARE(b.cell(0, 2), QByteArrayView("c"));
        QCOMPARE(b.cell(1, 0), QByteArrayView("d"));
        QCOMPARE(b.cell(1, 2), QByteArrayView("f"));
    }

    void dropIncompleteRowAfterNullOnly()
    {
        // Without the drop the null would stay as column 0 and x would complete the row as its
        // second cell.
        RowBlock b(2);
        b.appendNull();
        b.dropIncompleteRow();
        QCOMPARE(b.rows(), 0);
        b.appendCell("x");
        b.appendCell("y");
        QCOMPARE(b.cell(0, 0), QByteArrayView("x"));
    }

    void noColumns()
    {
        // With no columns, a row count worked out as cells divided by columns would divide by
        // zero.
        RowBlock b(0);
        QCOMPARE(b.rows(), 0);
        b.dropIncompleteRow();
        QVERIFY(b.isEmpty());
    }

    void sizeCountsDataAndOffsets()
    {
        RowBlock b(1);
        const qsizetype empty = b.byteSize();
        b.reserve(1000, 100000);
        // Room is reserved for 100,000 data bytes and, with one column, 1000 offsets of 4 bytes.
        QVERIFY(b.byteSize() >= empty + 100000 + 1000 * 4);
        b.appendCell(QByteArray(100, 'x'));
        b.squeeze();
        // squeeze gives the spare room back: the 100-byte cell and its offset fit well within the
        // 1000 allowed here.
        QVERIFY(b.byteSize() < empty + 1000);
        QCOMPARE(b.cell(0, 0), QByteArrayView(QByteArray(100, 'x')));
    }

    void refusesToPassItsLimit()
    {
        // Offsets have 31 bits: a cell that would end past them is refused before it is read.
        RowBlock b(2);
        b.appendCell("a");
        b.appendCell("b");
        b.appendCell("c");
        // The size is never read: the block refuses it before it copies anything.
        const QByteArray one(1, 'x');
        QVERIFY_THROWS_EXCEPTION(Exception, b.appendCell(one.constData(), RowBlock::maxDataBytes));
        // The refused cell leaves c as the start of row 1; once that is dropped, the block takes
        // cells again.
        b.dropIncompleteRow();
        QCOMPARE(b.rows(), 1);
        b.appendCell("d");
        b.appendCell("e");
        QCOMPARE(b.cell(1, 0), QByteArrayView("d"));
        QCOMPARE(b.cell(0, 1), QByteArrayView("b"));
    }

    void copiesCellsOfEveryLength_data()
    {
        // Short cells are copied in overlapping moves, chosen by the length.
        QTest::addColumn<int>("length");
        // The lengths lie on both sides of 4, 8, 16 and 32, where an off-by-one in choosing the
        // moves would show.
        for (int length : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 100})
            QTest::addRow("%d", length) << length;
    }
    void copiesCellsOfEveryLength()
    {
        QFETCH(int, length);
        QByteArray bytes(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            bytes[i] = char('a' + i % 26);
        RowBlock b(3);
        // The one-byte neighbours would show a move that writes outside its cell. At length 7 the
        // rows add up to 50 * 9 = 450 bytes.
        for (int row = 0; row < 50; ++row) {
            b.appendCell("<");
            b.appendCell(bytes);
            b.appendCell(">");
        }
        QCOMPARE(b.dataBytes(), 50 * (length + 2));
        for (int row = 0; row < 50; ++row) {
            QCOMPARE(b.cell(row, 0), QByteArrayView("<"));
            QCOMPARE(b.cell(row, 1), QByteArrayView(bytes));
            QCOMPARE(b.cell(row, 2), QByteArrayView(">"));
        }
    }
};

QTEST_APPLESS_MAIN(TestRowBlock)
#include "tst_rowblock.moc"
