/*
 * Exercises the SQL window inside a real main frame: its widgets are found by object name, driven
 * by clicks, keys and signals, and compared with the expected state. The ODBC fixture and the
 * directory of test files last for the whole run, while every test and data row gets a new frame.
 * Many tests call SetConnected() to set the connected state without opening a data source, which
 * is enough for buttons, menus, caption and closing. Dialogs are answered by a DialogScript, whose
 * answer has to be set before the click that opens the dialog.
 */
#include "dataaccess/sddatabase.h"
#include "dataaccess/sdquery.h"
#include "editor/plusmemo.h"
#include "platform/exception.h"
#include "tests/support/dialogscript.h"
#include "tests/support/odbcfixture.h"
#include "tests/support/odbcmapped.h"
#include "tests/support/sqlwindowtest.h"
#include "workbench/mdi.h"
#include "workbench/sql.h"
#include "workbench/tools.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using SqlWindowTest::newWindow;
using SqlWindowTest::part;

// The SQL window's own behaviour: layout, states, server kind, caption, log and closing.
class TestSql : public QObject
{
    Q_OBJECT

    std::unique_ptr<OdbcFixture> m_odbc;
    // Holds the SQLite databases and the SQL files that tests write. It is shared by the whole
    // run, so a file made by one test is still there for the next.
    QTemporaryDir m_files;
    // Windows made by newWindow() live in this frame, so a pointer to one must not outlive the
    // test that took it.
    std::unique_ptr<Tf_mdi> m_frame;

    static QPlainTextEdit *log(Tf_sql *w) { return part<QPlainTextEdit>(w, "Memo1"); }
    static QComboBox *kinds(Tf_sql *w) { return part<QComboBox>(w, "cb_typ"); }
    // Qt sends activated() only for a user's choice, not for setCurrentIndex(), and the window
    // reacts to that signal. Both steps are needed to act as a pick.
    static void pickKind(Tf_sql *w, int index)
    {
        kinds(w)->setCurrentIndex(index);
        emit kinds(w)->activated(index); // as the user's pick
    }
    // Looks through the first menu the window merges into the frame, by exact text. A missing item
    // aborts the whole run, so callers can use the result without a null check.
    static QAction *menuItem(Tf_sql *w, const QString &text)
    {
        for (QAction *a : w->mergedMenus().first().menu->actions()) {
            if (a->text() == text)
                return a;
        }
        qFatal("no menu item %s", qPrintable(text));
    }

private slots:
    void initTestCase()
    {
        keepOdbcMapped();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_odbc = std::make_unique<OdbcFixture>();
        // The order matters and is not alphabetical: newWindowState() expects the list just so,
        // and serverKindSwitching() takes index 1 to be zeta.
        for (const char *name : {"Payroll", "zeta", "Alpha"})
            m_odbc->addSqlite(QLatin1String(name), m_files.filePath(QLatin1String(name)));
    }
    void init()
    {
        m_frame = std::make_unique<Tf_mdi>();
        m_frame->show();
        // isVisible() is true only when all the parents are shown too, so the visibility checks
        // need the frame on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    void cleanup() { m_frame.reset(); }
    // Releases the fixture while the directory with its databases still exists; m_files goes only
    // with the test object.
    void cleanupTestCase() { m_odbc.reset(); }

    void newWindowState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Connect") << "sb_connect" << true;
        QTest::newRow("Disconnect") << "sb_disconnect" << false;
        QTest::newRow("Load SQL file") << "sb_openddl" << false;
        QTest::newRow("Open cursor") << "sb_open" << false;
        QTest::newRow("Execute SQL") << "sb_execute" << false;
        QTest::newRow("Odbc config") << "sb_config" << true;
        QTest::newRow("Undo") << "sb_undo" << false;
        QTest::newRow("Redo") << "sb_redo" << false;
        // Back and forward are enabled even with an empty history; a click on them then does
        // nothing, as historyButtonsInANewWindowDoNothing() checks.
        QTest::newRow("back") << "sb_prev" << true;
        QTest::newRow("forward") << "sb_next" << true;
    }
    void newWindowState()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        Tf_sql *w = newWindow(*m_frame);
        // The caption is the server kind, a dash and the chosen database, which is still empty as
        // no source is selected.
        QCOMPARE(w->windowTitle(), QStringLiteral("ODBC - "));
        QCOMPARE(w->size(), QSize(696, 480));
        QCOMPARE(part<QTabWidget>(w, "PageControl1")->currentIndex(), 0);
        QCOMPARE(log(w)->toPlainText(), QString());
        QCOMPARE(kinds(w)->currentText(), QStringLiteral("ODBC"));
        auto *sources = part<QComboBox>(w, "cb_datasources");
        QStringList items;
        for (int i = 0; i < sources->count(); ++i)
            items << sources->itemText(i);
        QCOMPARE(items, (QStringList{"Payroll", "zeta", "Alpha"}));
        QCOMPARE(sources->currentIndex(), -1);
        // Kind 0, ODBC, picks its database from the list of sources; the edit field for a typed
        // name is shown for the other kinds instead.
        QVERIFY(sources->isVisible());
        QVERIFY(!part<QLineEdit>(w, "e_database")->isVisible());
        QVERIFY(!part<QToolButton>(w, "sb_font")->isVisible());
        QVERIFY(w->useDataSources());
        QCOMPARE(w->serverKind(), quint8(0));
        QVERIFY(w->history().isEmpty());
        QCOMPARE(part<QToolButton>(w, qPrintable(name))->isEnabled(), enabled);
    }

    // The upper part keeps its height; the lower part takes what is left.
    void upperPartKeepsItsHeight_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as opened") << "none";
        QTest::newRow("taller") << "taller";
        QTest::newRow("shorter") << "shorter";
        QTest::newRow("maximised") << "maximised";
        QTest::newRow("tiled") << "tiled";
    }
    void upperPartKeepsItsHeight()
    {
        QFETCH(QString, change);
        // Makes room for the tallest case, a window 800 pixels high.
        m_frame->resize(900, 1300);
        Tf_sql *w = newWindow(*m_frame);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (change == QLatin1String("taller"))
            w->resize(696, 800);
        else if (change == QLatin1String("shorter"))
            w->resize(696, 400);
        else if (change == QLatin1String("maximised"))
            w->showMaximized();
        else if (change == QLatin1String("tiled")) {
            newWindow(*m_frame);
            // The item is found by position, the first one in the third menu, so reordering the
            // frame's menus breaks this line.
            m_frame->menuBar()->actions().at(2)->menu()->actions().at(0)->trigger(); // Tile
        }
        // Lets the layout settle after the resize before heights are read.
        QCoreApplication::processEvents();
        auto *splitter = part<QSplitter>(w, "RxSplitter1");
        QCOMPARE(part<QWidget>(w, "Panel2")->height(), 217);
        // The 5 pixels are the splitter's handle between the two parts. A splitter 400 high would
        // leave 400 - 217 - 5 = 178 for the lower part.
        QCOMPARE(part<QWidget>(w, "Panel4")->height(), splitter->height() - 217 - 5);
    }

    void splitterDragsWithinItsLimits()
    {
        Tf_sql *w = newWindow(*m_frame);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *splitter = part<QSplitter>(w, "RxSplitter1");
        auto *upper = part<QWidget>(w, "Panel2");
        auto *lower = part<QWidget>(w, "Panel4");
        // QSplitter keeps handle 0 hidden; handle 1 is the one between the first and the second
        // part.
        QSplitterHandle *handle = splitter->handle(1);
        const auto drag = [&](int top) {
            // Grabbed in its middle, the handle's top goes to the given height in the splitter.
            const QPoint grip = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, grip);
            // The target is worked out in splitter coordinates and turned into the handle's own.
            // With the handle at 217 and the grip at 2, a drag to 150 aims at 152 in the splitter,
            // which is -65 in the handle.
            const QPoint to = handle->mapFromParent(QPoint(handle->x() + grip.x(), top + grip.y()));
            // A splitter handle follows a move only while the left button counts as held, so the
            // event names it among the pressed buttons, though no button changes in a move.
            QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &move);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
        };
        drag(150);
        QCOMPARE(upper->height(), 150);
        // Neither part can be dragged below 50 pixels: 10 is raised to 50 here, and the same limit
        // holds for the lower part next.
        drag(10);
        QCOMPARE(upper->height(), 50);
        drag(splitter->height() - 10);
        QCOMPARE(lower->height(), 50);
        // A dragged height replaces the initial one: the later resize of the window has to keep
        // 120 and give the difference to the lower part.
        drag(120);
        w->resize(696, 600);
        QCoreApplication::processEvents();
        QCOMPARE(upper->height(), 120);
    }

    void toolbarLayout_data()
    {
        QTest::addColumn<QString>("name");
        // The x position in the toolbar; top, width and height are the same for the buttons
        // listed.
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("hint");
        QTest::newRow("connect") << "sb_connect" << 8 << "Connect";
        QTest::newRow("disconnect") << "sb_disconnect" << 32 << "Disconnect";
        QTest::newRow("load") << "sb_openddl" << 56 << "Load SQL file";
        QTest::newRow("open") << "sb_open" << 88 << "Open cursor";
        QTest::newRow("execute") << "sb_execute" << 112 << "Execute SQL";
        QTest::newRow("config") << "sb_config" << 312 << "Odbc config";
        QTest::newRow("undo") << "sb_undo" << 440 << "Undo";
        QTest::newRow("redo") << "sb_redo" << 464 << "Redo";
        QTest::newRow("prev") << "sb_prev" << 488 << "";
        QTest::newRow("next") << "sb_next" << 512 << "";
    }
    void toolbarLayout()
    {
        QFETCH(QString, name);
        QFETCH(int, left);
        QFETCH(QString, hint);
        auto *b = part<QToolButton>(newWindow(*m_frame), qPrintable(name));
        QCOMPARE(b->geometry(), QRect(left, 1, 23, 22));
        QCOMPARE(b->toolTip(), hint);
        // One hint serves as tool tip and as status bar text, and is empty for the two history
        // buttons.
        QCOMPARE(b->statusTip(), hint);
        QVERIFY(b->autoRaise());
        // A button without an icon would give a null pixmap of size 0 by 0.
        QCOMPARE(b->icon().pixmap(16, 16).size(), QSize(16, 16));
    }

    void connectedStates_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("connected") << true;
        QTest::newRow("disconnected again") << false;
    }
    void connectedStates()
    {
        QFETCH(bool, connected);
        Tf_sql *w = newWindow(*m_frame);
        // The second data row goes through the connected state and back, so it checks that
        // disconnecting undoes the changes, not just how a new window looks.
        w->SetConnected(true);
        if (!connected)
            w->SetConnected(false);
        QCOMPARE(w->connected(), connected);
        // These need a connection, so they follow the state.
        for (const char *name : {"sb_disconnect", "sb_openddl", "sb_open", "sb_execute"})
            QVERIFY2(part<QWidget>(w, name)->isEnabled() == connected, name);
        // These choose what to connect to, so they are locked while connected.
        for (const char *name : {"sb_connect", "sb_config", "cb_datasources", "cb_typ"})
            QVERIFY2(part<QWidget>(w, name)->isEnabled() == !connected, name);
        // These stay enabled in both states.
        for (const char *name : {"e_database", "sb_prev", "sb_next"})
            QVERIFY2(part<QWidget>(w, name)->isEnabled(), name);
        QCOMPARE(menuItem(w, "Connect")->isEnabled(), !connected);
        for (const char *text : {"Disconnect", "Open cursor", "Execute"})
            QVERIFY2(menuItem(w, QLatin1String(text))->isEnabled() == connected, text);
        // Clearing works on the window's own text and needs no connection.
        QVERIFY(menuItem(w, "Clear result")->isEnabled());
        QVERIFY(menuItem(w, "Clear input")->isEnabled());
        QCOMPARE(menuItem(w, "Open cursor")->shortcut(), QKeySequence(Qt::Key_F9));
        QCOMPARE(menuItem(w, "Execute")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9));
    }

    void serverKindSwitching()
    {
        Tf_sql *w = newWindow(*m_frame);
        auto *sources = part<QComboBox>(w, "cb_datasources");
        auto *server = part<QLineEdit>(w, "e_database");
        auto *db = part<TSDDatabase>(w, "SDDatabase1");
        // Selects zeta, which has to survive the visits to the other kinds while the list is
        // hidden.
        sources->setCurrentIndex(1);
        pickKind(w, 1);
        QCOMPARE(w->serverKind(), quint8(1));
        QVERIFY(!sources->isVisible());
        QVERIFY(!part<QToolButton>(w, "sb_config")->isVisible());
        QVERIFY(server->isVisible());
        QCOMPARE(db->ServerType(), stSQLServer);
        // Picking a kind leaves the caption alone; it is rebuilt when the connected state is set.
        QCOMPARE(w->windowTitle(), QStringLiteral("ODBC - "));
        server->setText(QStringLiteral(" SRV01 "));
        QCOMPARE(w->GetRemoteDatabase(), QByteArray(" SRV01 ")); // taken as typed
        pickKind(w, 2);
        QCOMPARE(db->ServerType(), stOracle);
        QCOMPARE(w->GetServerKindName(), QStringLiteral("Oracle"));
        pickKind(w, 0);
        QCOMPARE(db->ServerType(), stODBC);
        QVERIFY(sources->isVisible());
        QCOMPARE(sources->currentText(), QStringLiteral("zeta"));
        // GetRemoteDatabase() reads the field that belongs to the current kind: the list again for
        // ODBC, although the edit field still holds its text.
        QCOMPARE(w->GetRemoteDatabase(), QByteArray("zeta"));
        QCOMPARE(server->text(), QStringLiteral(" SRV01 "));
        // Selecting from the program runs no handler.
        kinds(w)->setCurrentIndex(1);
        QCOMPARE(w->serverKind(), quint8(0));
        QCOMPARE(w->windowTitle(), QStringLiteral("ODBC - "));
    }

    void captionOnlyOnStateChanges()
    {
        Tf_sql *w = newWindow(*m_frame);
        pickKind(w, 1);
        auto *server = part<QLineEdit>(w, "e_database");
        server->setText(QStringLiteral("SRV01"));
        // Neither the picked kind nor the typed name shows yet, as the state has not been set.
        QCOMPARE(w->windowTitle(), QStringLiteral("ODBC - "));
        w->SetConnected(true);
        QCOMPARE(w->windowTitle(), QStringLiteral("MS SQL - SRV01"));
        server->setText(QStringLiteral("SRV02"));
        QCOMPARE(w->windowTitle(), QStringLiteral("MS SQL - SRV01"));
        // Disconnecting rebuilds the caption from the fields as they are now, so it takes the name
        // typed while connected.
        w->SetConnected(false);
        QCOMPARE(w->windowTitle(), QStringLiteral("MS SQL - SRV02"));
    }

    void windowsKeepTheirOwn()
    {
        Tf_sql *a = newWindow(*m_frame);
        Tf_sql *b = newWindow(*m_frame);
        const QString aliasA = part<TSDDatabase>(a, "SDDatabase1")->DatabaseName();
        const QString aliasB = part<TSDDatabase>(b, "SDDatabase1")->DatabaseName();
        QVERIFY(!aliasA.isEmpty());
        QVERIFY(aliasA != aliasB);
        // The query carries the alias of its own window's database; with a shared alias, one
        // window's query could not be told from the other's.
        QCOMPARE(part<TSDQuery>(a, "SDQuery1")->DatabaseName(), aliasA);
        QCOMPARE(part<TSDQuery>(b, "SDQuery1")->DatabaseName(), aliasB);
        a->AddLog(QStringLiteral("only in A"));
        QCOMPARE(log(b)->toPlainText(), QString());
        QVERIFY(part<QComboBox>(a, "cb_datasources") != part<QComboBox>(b, "cb_datasources"));
    }

    void takenAliasIsDrawnAgain()
    {
        // Set up before the windows, so that a box shown while they are being made is recorded.
        DialogScript dialogs;
        // The alias is drawn at random. With the same seed, the second window first draws the name
        // that the first one already holds and has to draw once more.
        seedRandom(4242);
        Tf_sql *a = newWindow(*m_frame);
        seedRandom(4242); // the same first draw
        Tf_sql *b = newWindow(*m_frame);
        const QString aliasA = part<TSDDatabase>(a, "SDDatabase1")->DatabaseName();
        const QString aliasB = part<TSDDatabase>(b, "SDDatabase1")->DatabaseName();
        QVERIFY(aliasA != aliasB);
        // The new name has to reach the query as well, not just the database.
        QCOMPARE(part<TSDQuery>(b, "SDQuery1")->DatabaseName(), aliasB);
        QCOMPARE(dialogs.texts(), QStringList());
        QCOMPARE(b->windowTitle(), QStringLiteral("ODBC - ")); // fully set up
    }

    void failedFetchIsLoggedAndShown()
    {
        Tf_sql *w = newWindow(*m_frame);
        DialogScript dialogs;
        // Sends the query's signal directly, so the window's reaction is tested without a server
        // or a broken connection.
        emit part<TSDQuery>(w, "SDQuery1")->fetchFailed(QStringLiteral("connection lost"));
        QCoreApplication::processEvents();
        QCOMPARE(log(w)->toPlainText(), QStringLiteral("connection lost\n"));
        // The log takes the message as it is, while the box ends it with a full stop.
        QCOMPARE(dialogs.texts(), QStringList{"connection lost."});
    }

    void addLog_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty log") << ""
                                   << "Ok"
                                   << "Ok\n";
        QTest::newRow("after a line break") << "Connect\n"
                                            << "Ok"
                                            << "Connect\nOk\n";
        QTest::newRow("after typed text") << "typed"
                                          << "Ok"
                                          << "typed\nOk";
        QTest::newRow("empty line, empty log") << ""
                                               << ""
                                               << "\n";
        QTest::newRow("empty line after a line break") << "a\n"
                                                       << ""
                                                       << "a\n\n";
        QTest::newRow("empty line ends typed text") << "typed"
                                                    << ""
                                                    << "typed\n";
        QTest::newRow("several lines") << "a\n"
                                       << "one\ntwo"
                                       << "a\none\ntwo\n";
    }
    // The rows follow one rule. At the start of a line, AddLog() writes the line and then a break;
    // after text without a break, it writes the break first and none at the end. So "typed" and
    // "Ok" give "typed\nOk", and an empty line just ends the typed text.
    void addLog()
    {
        QFETCH(QString, before);
        QFETCH(QString, line);
        QFETCH(QString, after);
        Tf_sql *w = newWindow(*m_frame);
        // setPlainText() puts the cursor at the start, so the rows with earlier text also show
        // that the line is added at the end wherever the cursor is.
        log(w)->setPlainText(before);
        w->AddLog(line);
        QCOMPARE(log(w)->toPlainText(), after);
    }

    void clearResultEmptiesTheLog()
    {
        Tf_sql *w = newWindow(*m_frame);
        w->AddLog(QStringLiteral("one"));
        w->AddLog(QStringLiteral("two"));
        menuItem(w, "Clear result")->trigger();
        QCOMPARE(log(w)->toPlainText(), QString());
        // The next line starts at the top of the emptied log, with no blank line before it.
        w->AddLog(QStringLiteral("first"));
        QCOMPARE(log(w)->toPlainText(), QStringLiteral("first\n"));
    }

    void closingAWindow_data()
    {
        QTest::addColumn<bool>("connected");
        // The button code returned by the question. A negative value makes the answer throw
        // instead, and the disconnected row never uses its 0, as nothing is asked.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("closed");
        const QStringList question{"Disconnect ?"};
        QTest::newRow("disconnected") << false << 0 << QStringList() << true;
        QTest::newRow("Yes") << true << int(QMessageBox::Yes) << question << true;
        QTest::newRow("No") << true << int(QMessageBox::No) << question << false;
        QTest::newRow("Cancel") << true << int(QMessageBox::Cancel) << question << false;
        // A question that fails is no Yes: the error box shows and the window stays.
        QTest::newRow("question fails")
            << true << -1 << QStringList{"Disconnect ?", "no box."} << false;
    }
    void closingAWindow()
    {
        QFETCH(bool, connected);
        QFETCH(int, answer);
        QFETCH(QStringList, asked);
        QFETCH(bool, closed);
        // The QPointer becomes null when the window is destroyed, which tells a freed window from
        // a hidden one.
        QPointer<Tf_sql> w = newWindow(*m_frame);
        w->SetConnected(connected);
        DialogScript dialogs;
        dialogs.answer([answer](QDialog &) {
            if (answer < 0)
                throw Exception(QStringLiteral("no box"));
            return answer;
        });
        QCOMPARE(w->close(), closed);
        QCOMPARE(dialogs.texts(), asked);
        // No event loop runs here, so a deferred deletion has to be delivered by hand; until then
        // the pointer would still be set after a successful close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.isNull(), closed); // a closed window is freed, not hidden
        // A refused close must not have disconnected on the way.
        if (!closed)
            QVERIFY(w->connected());
    }

    void shortcutsActOnTheActiveEnabledWindowOnly()
    {
        Tf_sql *a = newWindow(*m_frame);
        // Opened last, so this is the active window; the two logs tell which window a shortcut
        // reached.
        Tf_sql *b = newWindow(*m_frame);
        m_frame->activateWindow();
        // Shortcuts are delivered only to an active window, so the keys wait for the activation.
        QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
        DialogScript dialogs;
        // Not connected yet: the menu items are disabled, and their keys must do nothing, not even
        // show an error.
        QTest::keySequence(m_frame.get(), QKeySequence(Qt::Key_F9));
        QTest::keySequence(m_frame.get(), QKeySequence(Qt::CTRL | Qt::Key_F9));
        QCOMPARE(dialogs.texts(), QStringList());
        QCOMPARE(log(b)->toPlainText(), QString());
        a->SetConnected(true);
        b->SetConnected(true);
        // Nothing is open behind the state, so the run fails: its message shows where it ran.
        QTest::keySequence(m_frame.get(), QKeySequence(Qt::Key_F9));
        QCOMPARE(dialogs.texts().size(), 1);
        QCOMPARE(log(a)->toPlainText(), QString());
        QVERIFY(!log(b)->toPlainText().isEmpty());
        // Execute fails in the same way, so the count of boxes goes from one to two while the
        // first window's log stays empty.
        QTest::keySequence(m_frame.get(), QKeySequence(Qt::CTRL | Qt::Key_F9));
        QCOMPARE(dialogs.texts().size(), 2);
        QCOMPARE(log(a)->toPlainText(), QString());
    }

    void historyButtonsInANewWindowDoNothing()
    {
        Tf_sql *w = newWindow(*m_frame);
        auto *editor = part<TPlusMemo>(w, "PlusMemo1");
        // With no history to step through, the buttons must not replace this text with an empty
        // entry.
        editor->setWholeText("typed");
        part<QToolButton>(w, "sb_prev")->click();
        part<QToolButton>(w, "sb_next")->click();
        QCOMPARE(editor->wholeText(), QByteArray("typed"));
    }
    void loadSqlFile()
    {
        Tf_sql *w = newWindow(*m_frame);
        // The load button is disabled without a connection, and click() does nothing on a disabled
        // button.
        w->SetConnected(true);
        auto *editor = part<TPlusMemo>(w, "PlusMemo1");
        editor->setWholeText("typed");
        QFile script(m_files.filePath(QStringLiteral("script.sql")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("select 1\n");
        script.close();
        DialogScript dialogs;
        // A name typed without an extension gets "sql".
        dialogs.answer([this](QDialog &d) {
            auto &open = static_cast<QFileDialog &>(d);
            // Wrong filters or a wrong suffix cancel the dialog, so the mistake shows in the
            // editor check below, where the text would still be "typed".
            if (open.nameFilters() != QStringList{"SQL (*.ddl *.sql *.txt)", "All files (*)"}
                || open.defaultSuffix() != QLatin1String("sql"))
                return int(QDialog::Rejected);
            open.selectFile(m_files.filePath(QStringLiteral("script")));
            return int(QDialog::Accepted);
        });
        part<QToolButton>(w, "sb_openddl")->click();
        QCOMPARE(editor->wholeText(), QByteArray("select 1\n"));
        // Loading starts a new undo history, so Undo cannot bring back the text that was replaced.
        QVERIFY(!part<QToolButton>(w, "sb_undo")->isEnabled());
        QVERIFY(!part<QToolButton>(w, "sb_redo")->isEnabled());
        // The dialog offers the last file again; cancelling changes nothing.
        QString offered;
        dialogs.answer([&offered](QDialog &d) {
            offered = static_cast<QFileDialog &>(d).selectedFiles().value(0);
            return int(QDialog::Rejected);
        });
        part<QToolButton>(w, "sb_openddl")->click();
        // Offers the full path that was loaded, with the added extension, not the bare name that
        // was typed.
        QCOMPARE(offered, script.fileName());
        QCOMPARE(editor->wholeText(), QByteArray("select 1\n"));
        // Two dialogs for two clicks means that no error box came between them.
        QCOMPARE(dialogs.shown().size(), 2);
    }

    // What a showing of the open dialog offers: the last file chosen in that window, or
    // nothing; a name typed into a cancelled showing is not kept.
    void openDialogOffersTheLastFileChosen_data()
    {
        QTest::addColumn<QStringList>("showings"); // window, then "choose" or "cancel", name
        QTest::addColumn<QString>("offered");      // in window a afterwards; empty: nothing
        QTest::newRow("typed, cancelled")
            << QStringList{QStringLiteral("a cancel typed.sql")} << QString();
        QTest::newRow("typed, cancelled after a choice")
            << QStringList{QStringLiteral("a choose one.sql"), QStringLiteral("a cancel typed.sql")}
            << QStringLiteral("one.sql");
        QTest::newRow("chosen twice")
            << QStringList{QStringLiteral("a choose one.sql"), QStringLiteral("a choose two.sql")}
            << QStringLiteral("two.sql");
        QTest::newRow("chosen in another window")
            << QStringList{QStringLiteral("b choose one.sql")} << QString();
    }
    void openDialogOffersTheLastFileChosen()
    {
        QFETCH(QStringList, showings);
        QFETCH(QString, offered);
        // The files that rows choose have to exist, or loading them would show an error box; empty
        // ones will do.
        for (const char *name : {"one.sql", "two.sql"}) {
            QFile f(m_files.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        Tf_sql *a = newWindow(*m_frame);
        Tf_sql *b = newWindow(*m_frame);
        DialogScript dialogs;
        for (const QString &showing : showings) {
            const QStringList words = showing.split(u' ');
            Tf_sql *w = words[0] == QLatin1String("a") ? a : b;
            // Enables the load button of the window used in this step.
            w->SetConnected(true);
            const bool choose = words[1] == QLatin1String("choose");
            const QString file = m_files.filePath(words[2]);
            dialogs.answer([choose, file](QDialog &d) {
                static_cast<QFileDialog &>(d).selectFile(file);
                return int(choose ? QDialog::Accepted : QDialog::Rejected);
            });
            part<QToolButton>(w, "sb_openddl")->click();
        }
        // One more showing in window a, cancelled at once, reads what the dialog offers after all
        // the steps.
        QString shown;
        dialogs.answer([&shown](QDialog &d) {
            shown = static_cast<QFileDialog &>(d).selectedFiles().value(0);
            return int(QDialog::Rejected);
        });
        a->SetConnected(true);
        part<QToolButton>(a, "sb_openddl")->click();
        // Every answer was used, so each click did open a dialog. One left over would have been
        // given to a later showing and mixed up the steps.
        QCOMPARE(dialogs.pendingAnswers(), 0);
        if (offered.isEmpty())
            QVERIFY2(QFileInfo(shown).isDir(), qPrintable(shown)); // no file name in it
        else
            QCOMPARE(shown, m_files.filePath(offered));
        // A file dialog is recorded with an empty text. Two steps and the last showing give three
        // empty strings, and an error box would add a text of its own.
        QCOMPARE(dialogs.texts(), QStringList(showings.size() + 1, QString())); // no error box
    }

    // The name picked or typed is "x"; which files exist decides what is loaded.
    void loadingANameWithoutExtension_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("loaded"); // empty: the message for x.sql
        QTest::newRow("x.sql only") << QStringList{"x.sql"} << "x.sql";
        QTest::newRow("x only, picked from the list") << QStringList{"x"} << "x";
        QTest::newRow("both") << QStringList{"x", "x.sql"} << "x.sql";
        QTest::newRow("neither") << QStringList{} << "";
    }
    // The name with ".sql" added comes first, then the name as given. If neither file exists, the
    // message names x.sql and the editor keeps its text.
    void loadingANameWithoutExtension()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, loaded);
        // Every row has its own directory, as a file left by another row would change which name
        // is found.
        QTemporaryDir dir;
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each file contains its own name, so the editor's text tells which one was loaded.
            f.write(name.toUtf8());
        }
        Tf_sql *w = newWindow(*m_frame);
        w->SetConnected(true);
        auto *editor = part<TPlusMemo>(w, "PlusMemo1");
        editor->setWholeText("typed");
        DialogScript dialogs;
        dialogs.answer([&dir](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(dir.filePath(QStringLiteral("x")));
            return int(QDialog::Accepted);
        });
        part<QToolButton>(w, "sb_openddl")->click();
        if (loaded.isEmpty()) {
            // Entry 0 is the file dialog and entry 1 the message. value() gives an empty string if
            // no message came, so the comparison fails without reading past the end.
            QCOMPARE(dialogs.texts().value(1),
                     QStringLiteral("Cannot open file %1.").arg(dir.filePath("x.sql")));
            QCOMPARE(editor->wholeText(), QByteArray("typed"));
        } else {
            QCOMPARE(editor->wholeText(), loaded.toUtf8());
        }
    }

    void loadingAMissingFileKeepsTheEditor()
    {
        Tf_sql *w = newWindow(*m_frame);
        w->SetConnected(true);
        auto *editor = part<TPlusMemo>(w, "PlusMemo1");
        // Typed key by key so that there is something to undo; a failed load has to keep that,
        // unlike a successful one.
        QTest::keyClicks(editor, QStringLiteral("select"));
        DialogScript dialogs;
        const QString missing = m_files.filePath(QStringLiteral("missing.sql"));
        dialogs.answer([&missing](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(missing);
            return int(QDialog::Accepted);
        });
        part<QToolButton>(w, "sb_openddl")->click();
        // The file dialog is recorded too, so the error box is the last entry.
        QCOMPARE(dialogs.shown().last().text, QStringLiteral("Cannot open file %1.").arg(missing));
        QCOMPARE(dialogs.shown().last().icon, QMessageBox::Critical);
        QCOMPARE(editor->wholeText(), QByteArray("select"));
        QVERIFY(part<QToolButton>(w, "sb_undo")->isEnabled());
    }

    void undoAndRedoFollowTheEditor()
    {
        Tf_sql *w = newWindow(*m_frame);
        auto *editor = part<TPlusMemo>(w, "PlusMemo1");
        auto *undo = part<QToolButton>(w, "sb_undo");
        auto *redo = part<QToolButton>(w, "sb_redo");
        QTest::keyClicks(editor, QStringLiteral("select"));
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        // One click takes back the whole word: the six letters typed in a row count as a single
        // undo step.
        undo->click();
        QCOMPARE(editor->wholeText(), QByteArray());
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        redo->click();
        QCOMPARE(editor->wholeText(), QByteArray("select"));
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        // "Clear input" empties the editor for good.
        menuItem(w, "Clear input")->trigger();
        QCOMPARE(editor->wholeText(), QByteArray());
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
    }
};

QTEST_MAIN(TestSql)
#include "tst_sql.moc"
