#include "editor/highlightrules.h"

#include <QTest>

using namespace Highlight;

// The rule engine on its own, with rules that use what the SQL window's tables leave out:
// match case, whole-word start keys, regions that run on without a stop key.
class TestHighlightRules : public QObject
{
    Q_OBJECT

private:
    // Marks per byte: 0 and 1 the keyword rules, a and b the region rules, . plain.
    static QByteArray marks(const QList<Run> &runs)
    {
        QByteArray result;
        for (const Run &run : runs) {
            char mark = '.';
            if (run.kind == Kind::Keyword)
                mark = char('0' + run.rule);
            else if (run.kind == Kind::Region)
                mark = char('a' + run.rule);
            result.append(QByteArray(run.length, mark));
        }
        return result;
    }

private slots:
    void scanLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("marks");
        QTest::addColumn<int>("endState");
        const auto row
            = [](const char *name, const char *line, int state, const char *marks, int endState) {
                  QTest::newRow(name) << QByteArray(line) << state << QByteArray(marks) << endState;
              };
        row("match case", "Go go GO", 0, "00......", 0);
        row("whole words only", "xGo Go.", 0, "....00.", 0);
        row("search goes on after each occurrence", "aaa", 0, "11.", 0);
        row("case folded", "AAaa", 0, "1111", 0);
        row("whole-word start key", "begin x END y", 0, "aaaaaaaaaaa..", 0);
        row("start key inside a word", "beginx end", 0, "..........", 0);
        row("region left open", "begin go", 0, "aaaaaaaa", 1);
        row("region carried in and closed", "x end Go", 1, "aaaaa.00", 0);
        row("region carried through", "no stop", 1, "aaaaaaa", 1);
        row("no stop key, not at line end", "x # Go", 0, "..bbbb", 2);
        row("carried on without a stop key", "Go", 2, "bb", 2);
        row("unknown state", "Go", 7, "00", 0);
        row("keywords only outside regions", "aa#aa", 0, "11bbb", 2);
        row("empty line keeps the state", "", 1, "", 1);
    }
    void scanLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, state);
        QFETCH(QByteArray, marks);
        QFETCH(int, endState);
        const Rules rules({{"Go", true, true}, {"aa", false, false}},
                          {{"BEGIN", "END", false, true, false}, {"#", "", false, false, false}},
                          "\t (),.;");
        int next = -1;
        QCOMPARE(this->marks(rules.runs(line, state, &next)), marks);
        QCOMPARE(next, endState);
    }

    // Keywords that overlap each other, a whole-word keyword holding a separator, the same word
    // in two entries: later positions, and at one position later entries, draw over earlier
    // ones.
    void overlappingKeywords_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("marks");
        QTest::newRow("two entries of one word, the later wins")
            << QByteArray("Sel sel") << QByteArray("331.330");
        QTest::newRow("keyword with a separator, whole words")
            << QByteArray("a b,a bc") << QByteArray("222.....");
        QTest::newRow("inside-word keyword over a word")
            << QByteArray("xsel sel") << QByteArray(".33..330");
        QTest::newRow("word in a string") << QByteArray("'sel' sel") << QByteArray("aaaaa.330");
        QTest::newRow("long and short words")
            << QByteArray("selx se sel") << QByteArray("33...33.330");
    }
    void overlappingKeywords()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, marks);
        const Rules rules(
            {{"SEL", false, true}, {"Sel", true, true}, {"a b", false, true}, {"se", false, false}},
            {{"'", "'", false, false, true}}, " ,");
        QCOMPARE(this->marks(rules.runs(line, 0)), marks);
    }
};

QTEST_APPLESS_MAIN(TestHighlightRules)
#include "tst_highlightrules.moc"
