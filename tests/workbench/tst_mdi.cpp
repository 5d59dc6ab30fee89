/*
 * Tests the main frame together with the SQL windows inside it: menus, window arrangement, closing
 * and status bar hints. Every test function starts with a new ODBC fixture and a new shown frame,
 * both gone again in cleanup(). Windows are opened by newWindow() or Ctrl+N and are marked
 * connected with SetConnected(), which spares the closing tests a login. Where a question may
 * appear, a DialogScript is given its answers first and is later asked which boxes were shown.
 */
#include "editor/plusmemo.h"
#include "tests/support/dialogscript.h"
#include "tests/support/odbcfixture.h"
#include "tests/support/odbcmapped.h"
#include "tests/support/sqlwindowtest.h"
#include "workbench/mdi.h"
#include "workbench/sql.h"

#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using SqlWindowTest::newWindow;

namespace {

// Texts are returned with their ampersands, so the expected lists spell the Windows menu
// "Wi&ndows".
QStringList menuBarTitles(const Tf_mdi &frame)
{
    QStringList titles;
    for (QAction *a : frame.menuBar()->actions())
        titles << a->text();
    return titles;
}

// The windows come in the order of their creation, whatever order they were activated in. A
// subwindow of another type would appear as null.
QList<Tf_sql *> sqlWindows(const Tf_mdi &frame)
{
    QList<Tf_sql *> out;
    for (QMdiSubWindow *w : frame.clientArea()->subWindowList())
        out << qobject_cast<Tf_sql *>(w);
    return out;
}

// Events are processed before returning, so that the enter and leave caused by the move have taken
// effect when the caller reads the status bar.
void hover(QWidget *w)
{
    QTest::mouseMove(w, w->rect().center());
    QCoreApplication::processEvents();
}

} // namespace

class TestMdi : public QObject
{
    Q_OBJECT

    std::unique_ptr<OdbcFixture> m_odbc;
    std::unique_ptr<Tf_mdi> m_frame;

private slots:
    void initTestCase()
    {
        keepOdbcMapped();
        // Some tests close the frame itself, which may be the last visible window; that must not
        // ask the application to quit.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        m_odbc = std::make_unique<OdbcFixture>();
        m_frame = std::make_unique<Tf_mdi>();
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }

    // The frame and its windows go before the fixture that they were made under.
    void cleanup()
    {
        m_frame.reset();
        // The global pointer to the frame must be cleared when the frame is destroyed, or the next
        // test would start with a dangling one.
        QCOMPARE(f_mdi, nullptr);
        m_odbc.reset();
    }

    void frameAsDesigned()
    {
        QCOMPARE(f_mdi, m_frame.get());
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Tarnix"));
        QCOMPARE(m_frame->size(), QSize(696, 480));
        QCOMPARE(m_frame->statusBar()->height(), 19);
        QCOMPARE(m_frame->statusPanel(0)->width(), 50);
        // Panel 0 from the left edge, panel 1 from 50 pixels to the right end of the bar.
        const QRect bar = m_frame->statusBar()->rect();
        QCOMPARE(m_frame->statusPanel(0)->geometry().left(), 0);
        QCOMPARE(m_frame->statusPanel(1)->geometry().left(), 50);
        QCOMPARE(m_frame->statusPanel(1)->geometry().right(), bar.right());
        // Only the frame's width changes: the second panel must take up the gain while the first
        // keeps its 50 pixels.
        m_frame->resize(900, 480);
        QCOMPARE(m_frame->statusPanel(1)->geometry().left(), 50);
        QCOMPARE(m_frame->statusPanel(1)->geometry().right(), m_frame->statusBar()->rect().right());
        const QList<QAction *> file = m_frame->menuBar()->actions().at(0)->menu()->actions();
        QCOMPARE(file.size(), 1);
        QCOMPARE(file[0]->text(), QStringLiteral("New"));
        QCOMPARE(file[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    }

    void menuBarFollowsTheActiveWindow()
    {
        const QStringList own{"File", "Wi&ndows", "About"};
        // Action comes in at index 1 and pushes the Windows menu from 1 to 2. Tests that fetch a
        // menu by index depend on whether a SQL window is open.
        const QStringList merged{"File", "Action", "Wi&ndows", "About"};
        QCOMPARE(menuBarTitles(*m_frame), own);
        Tf_sql *a = newWindow(*m_frame);
        QVERIFY(a);
        QCOMPARE(menuBarTitles(*m_frame), merged);
        Tf_sql *b = newWindow(*m_frame);
        QCOMPARE(menuBarTitles(*m_frame), merged);
        // The merged menu is the active window's own.
        QCOMPARE(m_frame->menuBar()->actions().at(1)->menu(), b->mergedMenus().first().menu);
        m_frame->clientArea()->setActiveSubWindow(a);
        QCOMPARE(m_frame->menuBar()->actions().at(1)->menu(), a->mergedMenus().first().menu);
        QVERIFY(a->close());
        QVERIFY(b->close());
        // Closed windows are deleted by a posted event. Sending it here lets the list and the menu
        // bar be checked with the windows really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_frame->clientArea()->subWindowList().isEmpty());
        QCOMPARE(menuBarTitles(*m_frame), own);
    }

    void newWindowsAreListedInTheWindowsMenu()
    {
        QTest::keyClick(m_frame.get(), Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(m_frame.get(), Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(m_frame.get(), Qt::Key_N, Qt::ControlModifier);
        const QList<Tf_sql *> windows = sqlWindows(*m_frame);
        QCOMPARE(windows.size(), 3);
        QMenu *menu = m_frame->menuBar()->actions().at(2)->menu();
        QCOMPARE(menu->title(), QStringLiteral("Wi&ndows"));
        // Emitted by hand in place of opening the menu, so that the entries are read in the state
        // the user would see.
        emit menu->aboutToShow();
        QStringList entries;
        for (QAction *a : menu->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(entries,
                 (QStringList{"Tile", "Cascade", "-", "&1 ODBC - ", "&2 ODBC - ", "&3 ODBC - "}));
        // The last entry belongs to the third window, which is active because it was opened last.
        QVERIFY(menu->actions().last()->isChecked());
        // Choosing an entry activates its window.
        menu->actions().at(3)->trigger();
        // Index 3 is the first entry after Tile, Cascade and the separator, so it stands for the
        // window created first.
        QCOMPARE(m_frame->clientArea()->activeSubWindow(), windows[0]);
    }

    void clientAreaScrollsToAWindowReachingPastIt()
    {
        QMdiArea *area = m_frame->clientArea();
        Tf_sql *w = newWindow(*m_frame); // as designed, taller than the frame's client area
        QCoreApplication::processEvents();
        QVERIFY(w->height() > area->viewport()->height());
        QScrollBar *vertical = area->verticalScrollBar();
        QVERIFY(vertical->isVisible());
        vertical->setValue(vertical->maximum());
        // A subwindow's geometry is relative to the viewport and moves with scrolling. At the end
        // of the range the window's lower edge must meet that of the visible area.
        QCOMPARE(w->geometry().bottom(), area->viewport()->rect().bottom());
        // Tiled from there, the window fits the client area and the bars go.
        m_frame->menuBar()->actions().at(2)->menu()->actions().at(0)->trigger(); // Tile
        QCoreApplication::processEvents();
        QVERIFY(!vertical->isVisible());
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        // A single tiled window gets the whole area, so nothing is left to scroll to.
        QCOMPARE(w->geometry(), area->viewport()->rect());
    }

    void newWindowsOpenAsACascade()
    {
        m_frame->resize(900, 700);
        QList<QPoint> places;
        for (int i = 0; i < 3; ++i)
            places << newWindow(*m_frame)->pos();
        QCOMPARE(places[0], QPoint(0, 0));
        const QPoint step = places[1] - places[0];
        // Equal steps to the right and down put the windows on a diagonal. The third must keep the
        // step measured between the first two.
        QVERIFY2(step.x() > 0 && step.x() == step.y(), qPrintable(QString::number(step.x())));
        QCOMPARE(places[2] - places[1], step);
        // However many open, each new window starts in the upper part of the client area.
        const QRect area = m_frame->clientArea()->viewport()->rect();
        // Forty more windows would run out of the area if the cascade never started over. With an
        // area 600 pixels high, a new window may start no lower than 200.
        for (int i = 0; i < 40; ++i) {
            const QPoint place = newWindow(*m_frame)->pos();
            QVERIFY(area.contains(place));
            QVERIFY(place.y() <= area.height() / 3);
        }
    }

    void closeKeysCloseTheActiveWindow_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
        const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
        // A window that is not connected asks nothing, so the 0 in these rows is an answer that
        // goes unused.
        QTest::newRow("Ctrl+F4") << ctrlF4 << false << 0 << true;
        QTest::newRow("Ctrl+W") << ctrlW << false << 0 << true;
        QTest::newRow("Ctrl+F4, connected, Yes") << ctrlF4 << true << int(QMessageBox::Yes) << true;
        QTest::newRow("Ctrl+F4, connected, No") << ctrlF4 << true << int(QMessageBox::No) << false;
    }
    void closeKeysCloseTheActiveWindow()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(bool, connected);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        // This window is in the background and must survive in every row, which shows that the
        // keys reach the active window alone. The QPointers tell afterwards which of the two was
        // destroyed.
        QPointer<Tf_sql> other = newWindow(*m_frame);
        QPointer<Tf_sql> active = newWindow(*m_frame);
        active->SetConnected(connected);
        m_frame->activateWindow();
        // Keys are sent to the frame as shortcuts, which Qt matches only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
        DialogScript dialogs;
        dialogs.answer([answer](QDialog &) { return answer; });
        QTest::keySequence(m_frame.get(), keys);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(active.isNull(), closed);
        QVERIFY(other);
        QCOMPARE(dialogs.texts(),
                 connected ? QStringList{QStringLiteral("Disconnect ?")} : QStringList());
        // With no window left, the keys do nothing.
        if (active)
            active->SetConnected(false);
        // A window that survived with the answer No has just been marked as disconnected;
        // otherwise close() would ask its question again.
        for (Tf_sql *w : sqlWindows(*m_frame))
            QVERIFY(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::keySequence(m_frame.get(), keys);
        QVERIFY(m_frame->isVisible());
    }

    void tileStacksWindowsFullWidth()
    {
        // With no window to arrange, both do nothing.
        QAction *tile = m_frame->menuBar()->actions().at(1)->menu()->actions().at(0);
        // Both actions are fetched while no SQL window is open and the Windows menu is still at
        // index 1. They are kept for use after it has moved.
        QAction *cascade = m_frame->menuBar()->actions().at(1)->menu()->actions().at(1);
        QCOMPARE(cascade->text(), QStringLiteral("Cascade"));
        tile->trigger();
        cascade->trigger();
        newWindow(*m_frame);
        newWindow(*m_frame);
        tile->trigger();
        const QRect area = m_frame->clientArea()->viewport()->rect();
        QList<QRect> rects;
        for (Tf_sql *w : sqlWindows(*m_frame))
            rects << w->geometry();
        // Ordered from top to bottom, since the test does not lay down which window gets the upper
        // half.
        std::sort(rects.begin(), rects.end(),
                  [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
        QCOMPARE(rects.size(), 2);
        // The lower window takes the odd pixel: an area 401 pixels high gives 200 to the first and
        // 201 to the second, which starts at 200 and ends with the area.
        QCOMPARE(rects[0], QRect(0, 0, area.width(), area.height() / 2));
        QCOMPARE(rects[1].top(), area.height() / 2);
        QCOMPARE(rects[1].width(), area.width());
        QCOMPARE(rects[1].bottom(), area.bottom());
    }

    void closeAsksTheMostRecentlyActivatedFirst()
    {
        Tf_sql *a = newWindow(*m_frame);
        Tf_sql *b = newWindow(*m_frame);
        Tf_sql *c = newWindow(*m_frame);
        QCOMPARE(m_frame->closeQueryOrder(), (QList<Tf_sql *>{c, b, a}));
        m_frame->clientArea()->setActiveSubWindow(a);
        // Activating the oldest window brings it to the front and leaves the other two in their
        // former order: c, b, a becomes a, c, b.
        QCOMPARE(m_frame->closeQueryOrder(), (QList<Tf_sql *>{a, c, b}));
    }

    void closeStopsAtTheFirstRefusal_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("closed");
        // The answers are listed in the order of asking, which begins with the window opened last,
        // called C here. The second column counts the questions up to and including the first
        // refusal.
        QTest::newRow("No for C") << QList<int>{QMessageBox::No} << 1 << false;
        QTest::newRow("Cancel for C") << QList<int>{QMessageBox::Cancel} << 1 << false;
        QTest::newRow("box closed for C") << QList<int>{QDialog::Rejected} << 1 << false;
        QTest::newRow("Yes for C, No for B")
            << QList<int>{QMessageBox::Yes, QMessageBox::No} << 2 << false;
        QTest::newRow("Yes for all")
            << QList<int>{QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes} << 3 << true;
    }
    void closeStopsAtTheFirstRefusal()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, asked);
        QFETCH(bool, closed);
        const QList<Tf_sql *> windows{newWindow(*m_frame), newWindow(*m_frame),
                                      newWindow(*m_frame)};
        for (Tf_sql *w : windows)
            w->SetConnected(true);
        DialogScript dialogs;
        for (int answer : answers)
            dialogs.answer([answer](QDialog &) { return answer; });
        QCOMPARE(m_frame->close(), closed);
        // Builds a list with the question repeated as often as it should have been asked; for the
        // row "Yes for C, No for B" that is twice.
        QCOMPARE(dialogs.texts(), QStringList(asked, QStringLiteral("Disconnect ?")));
        for (const auto &shown : dialogs.shown()) {
            QCOMPARE(shown.title, QStringLiteral("Confirm"));
            QCOMPARE(shown.icon, QMessageBox::Question);
        }
        // Nothing closes or disconnects, also in windows that said Yes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This holds for the last row too: a frame that agrees to close is only hidden, and its
        // three windows remain inside it, connected.
        QCOMPARE(sqlWindows(*m_frame).size(), 3);
        for (Tf_sql *w : sqlWindows(*m_frame))
            QVERIFY(w->connected());
    }

    void disconnectedWindowsCloseWithoutAQuestion()
    {
        {
            // The braces end this script before the next one is made for the second half of the
            // test.
            DialogScript none;
            QVERIFY(m_frame->close()); // no window at all: at once
            QCOMPARE(none.shown().size(), 0);
            // The successful close hid the frame, so it is shown again for the second half.
            m_frame->show();
        }
        newWindow(*m_frame);
        Tf_sql *b = newWindow(*m_frame);
        newWindow(*m_frame);
        b->SetConnected(true);
        DialogScript dialogs;
        // One answer is enough for three windows, because only b is connected. The question must
        // not come up for its two neighbours.
        dialogs.answerButton(QMessageBox::Yes);
        QVERIFY(m_frame->close());
        QCOMPARE(dialogs.texts(), QStringList{"Disconnect ?"});
    }

    void hintInStatusPanel()
    {
        Tf_sql *w = newWindow(*m_frame);
        auto *connect = w->findChild<QToolButton *>(QStringLiteral("sb_connect"));
        QCOMPARE(connect->toolTip(), QStringLiteral("Connect"));
        hover(connect);
        QCOMPARE(m_frame->statusPanel(1)->text(), QStringLiteral("Connect"));
        QCOMPARE(m_frame->statusPanel(0)->text(), QString());
        // The editor brings no hint of its own, so moving onto it must clear the text left by the
        // button.
        hover(w->findChild<TPlusMemo *>(QStringLiteral("PlusMemo1")));
        QCOMPARE(m_frame->statusPanel(1)->text(), QString());
        hover(w->findChild<QToolButton *>(QStringLiteral("sb_execute")));
        QCOMPARE(m_frame->statusPanel(1)->text(), QStringLiteral("Execute SQL"));
        // A highlighted menu item has no hint: the panel empties while the menu is open.
        QMenu *file = m_frame->menuBar()->actions().at(0)->menu();
        // popup() returns at once, where exec() would wait for the menu to close and hold up the
        // test.
        file->popup(m_frame->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        file->setActiveAction(file->actions().at(0));
        // The panel still read "Execute SQL" before the menu opened, so an empty text here shows
        // that the old hint was really removed.
        QCOMPARE(m_frame->statusPanel(1)->text(), QString());
        file->hide();
        QCOMPARE(m_frame->statusPanel(0)->text(), QString());
    }
};

QTEST_MAIN(TestMdi)
#include "tst_mdi.moc"
