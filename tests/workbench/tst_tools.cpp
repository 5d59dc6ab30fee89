/*
 * Checks the random-name and blank-text helpers. Each `_data` slot fills a table of rows, and Qt
 * Test runs the slot of the same base name once per row. The random draws come from one shared
 * generator, so each test that draws seeds it first and does not depend on which tests ran before.
 */
#include "workbench/tools.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>

class TestTools : public QObject
{
    Q_OBJECT

private slots:
    void scaledName_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<qint64>("name");
        QTest::newRow("zero") << 0.0 << qint64(0);
        QTest::newRow("below half") << 0.4e-6 << qint64(0);
        // Exact halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2.
        // Rounding halves up would fail here with 1 and 3.
        QTest::newRow("half goes to even zero") << 0.5e-6 << qint64(0);
        QTest::newRow("one and a half goes to two") << 1.5e-6 << qint64(2);
        QTest::newRow("two and a half goes to two") << 2.5e-6 << qint64(2);
        QTest::newRow("middle") << 0.123456 << qint64(123456);
        // The largest double below 1 scales to just under 1000000 and rounds up to it, so the top
        // of the range is inclusive.
        QTest::newRow("largest draw rounds up to the top")
            << std::nextafter(1.0, 0.0) << qint64(1000000);
    }
    void scaledName()
    {
        QFETCH(double, fraction);
        QFETCH(qint64, name);
        // The `::` is needed because this slot hides the free function of the same name.
        QCOMPARE(::scaledName(fraction), name);
    }

    void randomNameIsPlainDecimalInRange()
    {
        seedRandom(12345);
        const QRegularExpression decimal(QStringLiteral("^(0|[1-9][0-9]*)$"));
        for (int i = 0; i < 20000; ++i) {
            const QString name = RandomName();
            QVERIFY2(decimal.match(name).hasMatch(), qPrintable(name));
            QVERIFY(name.toLongLong() <= 1000000);
        }
    }

    void seedRepeatsTheDraws()
    {
        seedRandom(7);
        const QStringList first{RandomName(), RandomName(), RandomName()};
        seedRandom(7);
        // A braced list evaluates its elements left to right, so the draws compare in order. The
        // outer parentheses keep the commas from splitting the macro's arguments.
        QCOMPARE((QStringList{RandomName(), RandomName(), RandomName()}), first);
    }

    void fractionIsInUnitInterval()
    {
        seedRandom(99);
        double sum = 0;
        for (int i = 0; i < 100000; ++i) {
            const double u = randomFraction();
            QVERIFY(u >= 0.0 && u < 1.0);
            sum += u;
        }
        // Spread over the whole interval, not crowded at one end.
        QVERIFY(std::abs(sum / 100000 - 0.5) < 0.01);
    }

    void isBlank_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("spaces") << QByteArray("   ") << true;
        QTest::newRow("tabs and line breaks") << QByteArray(" \t\r\n ") << true;
        QTest::newRow("other control characters") << QByteArray("\x01\x1f", 2) << true;
        // The explicit length keeps the NUL; without it the array would be empty and repeat the
        // first row.
        QTest::newRow("NUL") << QByteArray("\0", 1) << true;
        QTest::newRow("one letter") << QByteArray("  x  ") << false;
        QTest::newRow("exclamation mark is above the space") << QByteArray("!") << false;
        QTest::newRow("DEL") << QByteArray("\x7f") << false;
        // Byte 0xA0 is negative where char is signed, so a plain signed comparison with the space
        // would wrongly call it blank. As Latin-1 it becomes the no-break space, which must not
        // count as blank either.
        QTest::newRow("non-ASCII byte") << QByteArray("\xa0") << false;
    }
    void isBlank()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, blank);
        QCOMPARE(IsBlank(QByteArrayView(text)), blank);
        QCOMPARE(IsBlank(QString::fromLatin1(text)), blank);
    }
};

QTEST_APPLESS_MAIN(TestTools)
#include "tst_tools.moc"
