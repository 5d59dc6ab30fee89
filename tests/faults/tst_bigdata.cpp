#include "dataaccess/resultmodel.h"
#include "tests/support/odbcfixture.h"
#include "tests/support/odbcmapped.h"
#include "tests/support/sqlwindowtest.h"

#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

#include <sys/resource.h>

using namespace SqlWindowTest;

// Sizes far beyond the everyday: a 100 MB script, ten million rows, a thousand windows.
class TestBigData : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<OdbcFixture> m_odbc;
    std::unique_ptr<ShownFrame> m_shown;

    static int liveObjects(const QObject &root)
    {
        return int(root.findChildren<QObject *>().size()) + int(QApplication::allWidgets().size());
    }
    static int entries(const char *folder)
    {
        return int(
            QDir(QLatin1String(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    }
    static void flushDeletes()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

private slots:
    void initTestCase()
    {
        keepOdbcMapped();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_odbc = std::make_unique<OdbcFixture>();
        // StepAPI: the driver hands rows on as SQLite steps, instead of reading them all first.
        m_odbc->addRaw(QStringLiteral("Payroll"),
                       "Driver = SQLite3\nStepAPI = 1\nDatabase = "
                           + QFile::encodeName(m_files.filePath(QStringLiteral("pay.db"))) + "\n");
    }
    void cleanupTestCase() { m_odbc.reset(); }
    void init() { m_shown = std::make_unique<ShownFrame>(); }
    void cleanup() { m_shown.reset(); }

    void hundredMegabyteScript()
    {
        // One statement whose string literal holds all but a few bytes of the file, in lines:
        // the server counts the characters it received.
        const QByteArray line = QByteArray(99, 'x') + '\n';
        const QByteArray literal = line.repeated(100 * 1024 * 1024 / line.size());
        const QByteArray script = "select length('" + literal + "')\n";
        const QString path = m_files.filePath(QStringLiteral("huge.sql"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(script), script.size());
        }
        Tf_sql *w = connectedWindow(m_shown->frame, m_shown->dialogs, QStringLiteral("Payroll"));
        QVERIFY(w->connected());
        m_shown->dialogs.answer([&](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
        click(w, "sb_openddl");
        QVERIFY(part<TPlusMemo>(w, "PlusMemo1")->wholeText() == script);
        click(w, "sb_open");
        QCOMPARE(boxTexts(m_shown->dialogs), QStringList());
        QCOMPARE(lastLogLine(w), QStringLiteral("Ok"));
        QCOMPARE(grid(w)->data(grid(w)->index(0, 0)).toLongLong(), literal.size());
        QCOMPARE(w->history().size(), 1);
        QVERIFY(w->history().first() == script);
    }

    void tenMillionRows()
    {
        Tf_sql *w = connectedWindow(m_shown->frame, m_shown->dialogs, QStringLiteral("Payroll"));
        QVERIFY(w->connected());
        run(w,
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000000) "
            "select i, 'row ' || i from n");
        QCOMPARE(boxTexts(m_shown->dialogs), QStringList());
        QAbstractItemModel *model = grid(w);
        // Open hands back the first block; the rest comes as the grid asks for it.
        QCOMPARE(model->rowCount(), ResultModel::blockRows);
        QVERIFY(model->canFetchMore({}));
        for (int i = 0; i < 5; ++i)
            model->fetchMore({});
        QCOMPARE(model->rowCount(), 6 * ResultModel::blockRows);
        QCOMPARE(model->data(model->index(5999, 1)).toString(), QStringLiteral("row 6000"));
        // Disconnecting closes the query and the grid lets every row go.
        click(w, "sb_disconnect");
        QVERIFY(!w->connected());
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(!model->canFetchMore({}));
        // The same result read to its end, then a new statement in its place.
        m_shown->dialogs.clear();
        answerLogin(m_shown->dialogs, QStringLiteral("clerk"), QString());
        click(w, "sb_connect");
        QVERIFY(w->connected());
        run(w,
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000000) "
            "select i from n");
        while (model->canFetchMore({}))
            model->fetchMore({});
        QCOMPARE(model->rowCount(), 10000000);
        QCOMPARE(model->data(model->index(9999999, 0)).toInt(), 10000000);
        run(w, "select 1");
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(boxTexts(m_shown->dialogs), QStringList());
    }

    void thousandWindows()
    {
        QMdiArea *area = m_shown->frame.clientArea();
        // One window first, so that what the first window creates once for all is counted.
        newWindow(m_shown->frame)->close();
        flushDeletes();
        const int windowsBefore = int(area->subWindowList().size());
        const int objectsBefore = liveObjects(m_shown->frame);
        for (int i = 0; i < 1000; ++i) {
            Tf_sql *w = newWindow(m_shown->frame);
            if (i % 100 == 0) {
                // Now and then a connected one, whose close asks first.
                selectSource(w, QStringLiteral("Payroll"));
                answerLogin(m_shown->dialogs, QStringLiteral("clerk"), QString());
                click(w, "sb_connect");
                QVERIFY(w->connected());
                run(w, "select 1");
                m_shown->dialogs.answerButton(QMessageBox::Yes);
            }
            QVERIFY(w->close());
            if (i % 50 == 0)
                flushDeletes();
        }
        flushDeletes();
        QCOMPARE(m_shown->dialogs.pendingAnswers(), 0);
        QCOMPARE(boxTexts(m_shown->dialogs).size(), 10); // the ten "Disconnect ?" questions
        QCOMPARE(int(area->subWindowList().size()), windowsBefore);
        QCOMPARE(liveObjects(m_shown->frame), objectsBefore);
    }

    // A thousand windows open at once under the usual limit of 1024 open files: a window
    // holds no thread and no descriptor while its dialogs are closed.
    void thousandWindowsOpenAtOnce()
    {
        rlimit files{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &files), 0);
        files.rlim_cur = qMin<rlim_t>(1024, files.rlim_max);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &files), 0);
        newWindow(m_shown->frame)->close(); // what the first window makes once for all
        flushDeletes();
        const int descriptors = entries("/proc/self/fd");
        const int threads = entries("/proc/self/task");
        QList<Tf_sql *> windows;
        for (int i = 0; i < 1000; ++i)
            windows << newWindow(m_shown->frame);
        QCOMPARE(int(m_shown->frame.clientArea()->subWindowList().size()), 1000);
        QCOMPARE(entries("/proc/self/fd"), descriptors);
        QCOMPARE(entries("/proc/self/task"), threads);
        // A dialog shown in one of them is gone with what it held once it has closed.
        Tf_sql *w = windows.at(500);
        w->SetConnected(true);
        int whileShown = 0;
        m_shown->dialogs.answer([&whileShown](QDialog &) {
            whileShown = entries("/proc/self/fd");
            return int(QDialog::Rejected);
        });
        click(w, "sb_openddl");
        flushDeletes();
        QCOMPARE(m_shown->dialogs.pendingAnswers(), 0);
        QVERIFY(whileShown > descriptors); // the file dialog's watcher, while it shows
        // The application's shared worker threads that the dialog woke stay a while; emptied,
        // the pool gives back its threads too.
        QThreadPool::globalInstance()->waitForDone();
        // A joined thread leaves the system's list a moment later.
        QTRY_COMPARE(entries("/proc/self/task"), threads);
        QCOMPARE(entries("/proc/self/fd"), descriptors);
        for (Tf_sql *window : windows) {
            window->SetConnected(false);
            QVERIFY(window->close());
        }
        flushDeletes();
        QVERIFY(m_shown->frame.clientArea()->subWindowList().isEmpty());
    }
};

QTEST_MAIN(TestBigData)
#include "tst_bigdata.moc"
