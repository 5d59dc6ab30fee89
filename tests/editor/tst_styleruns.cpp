#include "editor/styleruns.h"

#include <QTest>

#include <array>

// How a line's runs are cut for Scintilla's position cache: each piece shown between bars.
class TestStyleRuns : public QObject
{
    Q_OBJECT

private:
    // The line styled plainly (0) or as a keyword (1) where its mark says K; the twins are
    // 2 and 3. Returns the line with a bar wherever the style changes.
    static QByteArray pieces(const QByteArray &line, const QByteArray &keywordMarks)
    {
        QByteArray styles(line.size(), char(0));
        for (qsizetype i = 0; i < line.size(); ++i)
            styles[i] = i < keywordMarks.size() && keywordMarks[i] == 'K' ? 1 : 0;
        std::array<quint8, 256> twin{};
        twin[0] = 2;
        twin[1] = 3;
        StyleRuns::alternate(line, styles.data(), twin.data());
        QByteArray shown;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (i > 0 && styles[i] != styles[i - 1])
                shown += '|';
            shown += line[i];
        }
        return shown;
    }

private slots:
    void cut_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("keywords");
        QTest::addColumn<QByteArray>("pieces");
        QTest::newRow("words with the blanks after them")
            << QByteArray("create table t_12 (id, name);") << QByteArray("KKKKKK KKKKK")
            << QByteArray("create| |table| |t_12 |(id, |name);");
        QTest::newRow("blanks at the start and tabs")
            << QByteArray("  a\t\tb   c") << QByteArray() << QByteArray("  |a\t\t|b   |c");
        QTest::newRow("a style change inside a word stays")
            << QByteArray("(drop x") << QByteArray(".KKKK") << QByteArray("(|drop| |x");
        QTest::newRow("one long word")
            << QByteArray(40, 'w') << QByteArray() << QByteArray(40, 'w');
    }
    void cut()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, keywords);
        QFETCH(QByteArray, pieces);
        QCOMPARE(this->pieces(line, keywords), pieces);
    }
};

QTEST_APPLESS_MAIN(TestStyleRuns)
#include "tst_styleruns.moc"
