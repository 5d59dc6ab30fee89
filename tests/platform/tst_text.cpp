#include "platform/text.h"

#include <QTest>

#include <algorithm>

// Wiping overwrites a password where it lies: a wipe that left the old buffer to the allocator
// and took a fresh one would leave the password in memory.
class TestText : public QObject
{
    Q_OBJECT

private slots:
    void wipeZeroesInPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QStringLiteral("tarnix-test-pw");
        QTest::newRow("non-ASCII") << QString::fromUtf8("pässwörd€");
        QTest::newRow("long") << QString(4096, QLatin1Char('x'));
        QTest::newRow("empty") << QString();
    }
    void wipeZeroesInPlace()
    {
        QFETCH(QString, text);
        QByteArray bytes = text.toUtf8();
        const char *before = bytes.constData();
        const qsizetype size = bytes.size();
        Text::wipe(bytes);
        QVERIFY(bytes.constData() == before);
        QCOMPARE(bytes.size(), size);
        QVERIFY(std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c == 0; }));

        text.detach();
        const QChar *chars = text.constData();
        Text::wipe(text);
        QVERIFY(text.constData() == chars);
        QVERIFY(std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isNull(); }));
    }
};

QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
