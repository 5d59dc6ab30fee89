/*
 * Feeds a SQL window input that goes wrong and checks what reaches the user: the message boxes,
 * the log, the history and the editor's text. The ODBC data sources are set up once for the whole
 * run, while each test, and each data row, gets a fresh main frame. Dialogs are answered from a
 * script queued before the click that opens them. The error tests expect exactly one box, with the
 * log ending in the same message, and the file test expects no box.
 */
#include "tests/support/odbcfixture.h"
#include "tests/support/odbcmapped.h"
#include "tests/support/sqlwindowtest.h"

#include <QFileDialog>
#include <QTemporaryDir>

#include <memory>

using namespace SqlWindowTest;

// Bad input from the outside: a data source whose driver is gone, a huge error message, and
// files that are no text at all.
class TestBadInput : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    // Declared after m_files, whose folder holds the paths its data sources name.
    std::unique_ptr<OdbcFixture> m_odbc;
    std::unique_ptr<Tf_mdi> m_frame;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // Opening with WriteOnly empties an existing file, so the data rows can all reuse one
        // name.
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        keepOdbcMapped();
        // Each test destroys its frame, and closing the last window would otherwise ask the
        // application to quit between tests.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_odbc = std::make_unique<OdbcFixture>();
        m_odbc->addSqlite(QStringLiteral("Payroll"), m_files.filePath(QStringLiteral("pay.db")));
        // A raw entry, since its driver path leads into a folder "gone" that this test never
        // creates.
        m_odbc->addRaw(QStringLiteral("Gone"),
                       "Driver = " + QFile::encodeName(m_files.path())
                           + "/gone/libsqlite3odbc.so\nDatabase = "
                           + QFile::encodeName(m_files.path()) + "/gone.db\n");
    }
    void cleanupTestCase() { m_odbc.reset(); }
    void init()
    {
        m_frame = std::make_unique<Tf_mdi>();
        m_frame->show();
    }
    void cleanup() { m_frame.reset(); }

    void driverFileGone()
    {
        DialogScript dialogs;
        // The window comes back even though connecting failed, so each test checks connected()
        // itself.
        Tf_sql *w = connectedWindow(*m_frame, dialogs, QStringLiteral("Gone"));
        QVERIFY(!w->connected());
        const QStringList boxes = boxTexts(dialogs);
        QCOMPARE(boxes.size(), 1);
        // The driver manager names the file it could not load.
        QVERIFY2(boxes.first().contains(m_files.filePath(QStringLiteral("gone"))),
                 qPrintable(boxes.first()));
        QVERIFY(logEndsWith(w, boxes.first()));
        // The window is none the worse: a good data source connects.
        dialogs.clear();
        selectSource(w, QStringLiteral("Payroll"));
        answerLogin(dialogs, QStringLiteral("clerk"), QString());
        click(w, "sb_connect");
        QVERIFY2(w->connected(), qPrintable(boxTexts(dialogs).join(u'|')));
    }

    void longErrorMessageOfTheDriver()
    {
        DialogScript dialogs;
        Tf_sql *w = connectedWindow(*m_frame, dialogs, QStringLiteral("Payroll"));
        QVERIFY(w->connected());
        dialogs.clear();
        const QByteArray name(10000, 'q');
        run(w, "select * from " + name);
        const QStringList boxes = boxTexts(dialogs);
        // One box for one failure: the error is not reported twice.
        QCOMPARE(boxes.size(), 1);
        // The SQLite driver cuts its own messages at 512 bytes; what it gives arrives whole.
        QVERIFY2(boxes.first().startsWith(QStringLiteral("[SQLite]no such table: ")
                                          + QString::fromLatin1(name.left(480))),
                 qPrintable(boxes.first().left(100)));
        QVERIFY(logEndsWith(w, boxes.first()));
        // A statement that failed does not enter the history.
        QCOMPARE(w->history().size(), 0);
    }

    void tenThousandCharacterMessage()
    {
        DialogScript dialogs;
        Tf_sql *w = connectedWindow(*m_frame, dialogs, QStringLiteral("Payroll"));
        QVERIFY(w->connected());
        dialogs.clear();
        // One letter and 9999 digits make a parameter name of 10000 characters.
        const QByteArray name = QByteArray("p") + QByteArray(9999, '9');
        run(w, "select :" + name);
        const QString message
            = QStringLiteral("No value for parameter '%1'").arg(QLatin1String(name));
        QCOMPARE(boxTexts(dialogs), QStringList{message});
        QVERIFY(logEndsWith(w, message));
        QCOMPARE(w->history().size(), 0);
    }

    void filesThatAreNoText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("loaded");
        QByteArray everyByte;
        // 254 values remain, so 4000 repeats give 1016000 bytes. CR is left out because loading
        // turns it into LF, and NUL because it ends the text; the LF in the set stays as it is.
        for (int c = 1; c < 256; ++c) {
            if (c != '\r')
                everyByte.append(char(c));
        }
        const QByteArray binary = everyByte.repeated(4000);
        QTest::newRow("every byte but NUL and CR, 1 MB") << binary << binary;
        QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe\xc3(\xe2\x82\n\xf0\x9f\x98")
                                       << QByteArray("\xff\xfe\xc3(\xe2\x82\n\xf0\x9f\x98");
        // The length is given because QByteArray would otherwise stop at the NUL; the 9 counts it
        // and the eight characters after it.
        QTest::newRow("NUL first") << QByteArray("\0select 1", 9) << QByteArray();
        QTest::newRow("NUL third") << QByteArray("se\0lect", 7) << QByteArray("se");
        QTest::newRow("NULs after text")
            << (binary.left(5000) + QByteArray(100, '\0') + binary) << binary.left(5000);
        // CR LF, LF CR, a lone CR and a lone LF each become one LF, also for a CR at the very end
        // of the file.
        QTest::newRow("line breaks of every kind")
            << QByteArray("a\r\nb\n\rc\rd\ne\r") << QByteArray("a\nb\nc\nd\ne\n");
    }
    void filesThatAreNoText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, loaded);
        DialogScript dialogs;
        Tf_sql *w = connectedWindow(*m_frame, dialogs, QStringLiteral("Payroll"));
        QVERIFY(w->connected());
        const QString path = writeFile(QStringLiteral("input.bin"), bytes);
        // Queued before the click, which returns only once the dialog has been answered.
        dialogs.answer([&](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
        click(w, "sb_openddl");
        // No answer left over proves that the file dialog did open.
        QCOMPARE(dialogs.pendingAnswers(), 0);
        const QByteArray text = part<TPlusMemo>(w, "PlusMemo1")->wholeText();
        // The sizes are compared first, so a text cut short fails with both numbers; the contents
        // may be a megabyte and only get a yes or no.
        QCOMPARE(text.size(), loaded.size());
        QVERIFY(text == loaded);
        // Undo after the load brings back nothing else; the text stays.
        QVERIFY(!part<QToolButton>(w, "sb_undo")->isEnabled());
        QCOMPARE(boxTexts(dialogs), QStringList());
    }
};

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
