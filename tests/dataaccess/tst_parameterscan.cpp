/*
 * Checks firstParameterMarker, which returns the name of the first :name in an SQL text without
 * its colon, or an empty array if there is none. Many rows hold a colon that starts no marker,
 * because it stands in a quoted text or a comment or belongs to other syntax. Block comments do
 * not nest here, unlike in the scan for COPY.
 */
#include "dataaccess/parameterscan.h"

#include <QTest>

class TestParameterScan : public QObject
{
    Q_OBJECT

private slots:
    void finds_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QByteArray>("marker");
        QTest::newRow("none") << QByteArray("select 1") << QByteArray();
        QTest::newRow("plain") << QByteArray("select * from t where id = :id") << QByteArray("id");
        QTest::newRow("first of two") << QByteArray("select :a, :b") << QByteArray("a");
        QTest::newRow("underscore and digits")
            << QByteArray("values (:_p1x)") << QByteArray("_p1x");
        QTest::newRow("no space before") << QByteArray("x=:v)") << QByteArray("v");
        QTest::newRow("at the very end") << QByteArray("select :") << QByteArray();
        // A name cannot start with a digit, which keeps array slices such as 1:2 from being taken
        // for markers.
        QTest::newRow("digit is no name") << QByteArray("select a[1:2] from t") << QByteArray();
        QTest::newRow("cast") << QByteArray("select now()::date") << QByteArray();
        // Adjacent colons are passed over together; the third must not pair with "int" to form a
        // marker.
        QTest::newRow("triple colon") << QByteArray("select 1:::int") << QByteArray();
        QTest::newRow("cast then marker") << QByteArray("select x::text, :p") << QByteArray("p");
        QTest::newRow("single quotes") << QByteArray("select ':id'") << QByteArray();
        // The doubled quote stands for one quote within the string, so :x is still quoted.
        QTest::newRow("doubled quote stays inside")
            << QByteArray("select 'it''s :x'") << QByteArray();
        QTest::newRow("after a quoted text")
            << QByteArray("select 'a', :after") << QByteArray("after");
        QTest::newRow("double quotes") << QByteArray("select 1 as \":id\"") << QByteArray();
        // A quote without an end covers the rest of the text, and so does an open block comment.
        QTest::newRow("unterminated quote") << QByteArray("select ':id") << QByteArray();
        QTest::newRow("line comment") << QByteArray("select 1 -- :id\n") << QByteArray();
        QTest::newRow("after line comment")
            << QByteArray("select 1 -- c\n, :next") << QByteArray("next");
        QTest::newRow("block comment") << QByteArray("select /* :id */ 1") << QByteArray();
        QTest::newRow("after block comment") << QByteArray("/* c */ select :z") << QByteArray("z");
        QTest::newRow("unterminated comment") << QByteArray("select 1 /* :x") << QByteArray();
        // Comments do not nest: what follows the first end mark is statement text again.
        QTest::newRow("comments do not nest") << QByteArray("/* /* */ :x */") << QByteArray("x");
        // One minus sign starts no comment, so the marker after it counts.
        QTest::newRow("single minus") << QByteArray("select 2-:n") << QByteArray("n");
        // The apostrophe in the comment must not open a string, or the marker on the next line
        // would be hidden.
        QTest::newRow("quote inside comment")
            << QByteArray("-- don't\nselect :q") << QByteArray("q");
        // Bytes beyond ASCII belong to the name, and the two bytes of this letter come back
        // unchanged.
        QTest::newRow("non-ASCII name") << QByteArray("select :\xc4\x8d") << QByteArray("\xc4\x8d");
        // The colon is followed by an equals sign, which cannot start a name.
        QTest::newRow("assignment") << QByteArray("x := 1") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void finds()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QByteArray, marker);
        QCOMPARE(firstParameterMarker(sql), marker);
    }
};

QTEST_APPLESS_MAIN(TestParameterScan)
#include "tst_parameterscan.moc"
