/*
 * Checks the About box in two ways: built directly on a shown frame, for its looks, keys, links
 * and hints, and opened from the frame's menu, for its lifetime. One frame and one ODBC fixture
 * serve the whole run, while the handler for opened links is replaced around each test function.
 * That handler records the addresses and reports failure, so no test starts a real mail program or
 * browser. Dialogs opened through the menu are answered by a DialogScript, which must be set up
 * before the menu item is triggered.
 */
#include "platform/desktop.h"
#include "platform/exception.h"
#include "tests/support/dialogscript.h"
#include "tests/support/odbcfixture.h"
#include "tests/support/odbcmapped.h"
#include "workbench/about.h"
#include "workbench/maker.h"
#include "workbench/mdi.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The length is passed along because a string_view need not end with a null byte.
QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

    std::unique_ptr<OdbcFixture> m_odbc;
    std::unique_ptr<Tf_mdi> m_frame;
    // The addresses that the links passed to the desktop since init(), in click order.
    QList<QUrl> m_handedOver;
    // The handler that was in place before init(), put back by cleanup().
    Desktop::Handler m_oldHandler;

    // About is the last entry of the menu bar, with or without a SQL window's menu merged in. Its
    // first item opens the box.
    QAction *aboutItem() const
    {
        return m_frame->menuBar()->actions().last()->menu()->actions().first();
    }
    // Gives null for an unknown name, and the callers use the result unchecked.
    static QLabel *label(QWidget *box, const char *name)
    {
        return box->findChild<QLabel *>(QLatin1String(name));
    }

private slots:
    void initTestCase()
    {
        keepOdbcMapped();
        // Keeps the closing of a window from asking the application to quit.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_odbc = std::make_unique<OdbcFixture>();
        m_frame = std::make_unique<Tf_mdi>();
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    void cleanupTestCase()
    {
        // The frame goes before the fixture, the reverse of the order in which they were made.
        m_frame.reset();
        m_odbc.reset();
    }
    void init()
    {
        m_handedOver.clear();
        // The desktop refuses every link: the box must not care.
        m_oldHandler = Desktop::setOpenUrlHandler([this](const QUrl &url) {
            m_handedOver << url;
            return false;
        });
    }
    void cleanup() { Desktop::setOpenUrlHandler(std::move(m_oldHandler)); }

    void boxAsDesigned()
    {
        Tf_about box(m_frame.get());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        QCOMPARE(box.size(), QSize(347, 198));
        // Equal minimum and maximum sizes mean that the user cannot resize the box.
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QCOMPARE(label(&box, "RxLabel1")->text(), QStringLiteral("Tarnix"));
        QCOMPARE(label(&box, "Label1")->text(), "author: " + text(Maker::name));
        QCOMPARE(label(&box, "l_email")->text(), text(Maker::email));
        QCOMPARE(label(&box, "l_url")->text(), text(Maker::web));
        QCOMPARE(label(&box, "l_email")->toolTip(), QStringLiteral("Odeslat email"));
        QCOMPARE(label(&box, "l_url")->toolTip(), QStringLiteral("Internetovská adresa"));
        for (const char *link : {"l_email", "l_url"})
            QCOMPARE(label(&box, link)->cursor().shape(), Qt::PointingHandCursor);
        // The author line and the e-mail link can both be read, between heading and web link.
        const QRect heading = label(&box, "RxLabel1")->geometry();
        const QRect author = label(&box, "Label1")->geometry();
        const QRect email = label(&box, "l_email")->geometry();
        const QRect web = label(&box, "l_url")->geometry();
        QVERIFY(!author.intersects(email));
        QVERIFY(author.top() >= heading.bottom() && email.bottom() <= web.top());
        QCOMPARE(web.topLeft(), QPoint(16, 80));
        auto *ok = box.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->geometry(), QRect(120, 160, 75, 25));
        // Gathers the widgets that can take the keyboard focus by any means. The list must hold
        // the OK button alone, so Tab cannot land on a link.
        QList<QWidget *> focusable;
        for (QWidget *w : box.findChildren<QWidget *>()) {
            if (w->focusPolicy() != Qt::NoFocus)
                focusable << w;
        }
        QCOMPARE(focusable, QList<QWidget *>{ok});
        ok->click();
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }

    // OK, Enter and the close box close the box; Escape does not.
    void closingKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        // The Escape row expects the box to stay visible after the key.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }
    void closingKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        Tf_about box(m_frame.get());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(&box, Qt::Key(key));
        QCOMPARE(box.isVisible(), !closes);
        if (closes)
            QCOMPARE(box.result(), int(QDialog::Accepted));
        // The close box still closes it.
        box.show();
        // In the Escape row the box was still open and show() changed nothing; in the other rows
        // it had just been opened again.
        QVERIFY(box.close());
        QVERIFY(!box.isVisible());
    }

    void linksHandOverAndStayOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url");
        QTest::newRow("e-mail") << "l_email"
                                << "mailto:" + text(Maker::email);
        QTest::newRow("web") << "l_url" << text(Maker::web);
    }
    void linksHandOverAndStayOpen()
    {
        QFETCH(QString, link);
        QFETCH(QString, url);
        DialogScript dialogs;
        Tf_about box(m_frame.get());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLabel *l = label(&box, qPrintable(link));
        QTest::mouseClick(l, Qt::LeftButton);
        // The second click shows that the first one, although refused by the handler, left the
        // link working.
        QTest::mouseClick(l, Qt::LeftButton);
        QCOMPARE(m_handedOver.size(), 2);
        for (const QUrl &handed : m_handedOver)
            QCOMPARE(handed.toString(), url);
        QVERIFY(box.isVisible());
        QCOMPARE(dialogs.texts(), QStringList()); // the refusal shows nothing
    }

    void hintReachesTheFrame()
    {
        Tf_about box(m_frame.get());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLabel *web = label(&box, "l_url");
        // The pointer entering and leaving the link, as the window system reports it.
        const QPointF centre = web->rect().center();
        // The event takes a local, a window and a global position. Sending it straight to the
        // label makes the test independent of where the real pointer is.
        QEnterEvent enter(centre, centre, web->mapToGlobal(centre));
        QCoreApplication::sendEvent(web, &enter);
        QCOMPARE(m_frame->statusPanel(1)->text(), QStringLiteral("Internetovská adresa"));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(web, &leave);
        // Leaving the link must empty the panel again, or the hint would outlast the hover.
        QCOMPARE(m_frame->statusPanel(1)->text(), QString());
    }

    void eachShowingIsAFreshBox()
    {
        DialogScript dialogs;
        // A QPointer turns null when its dialog is destroyed, so the list can tell a released box
        // from one that is still alive.
        QList<QPointer<QDialog>> shown;
        for (int i = 0; i < 2; ++i) {
            // One answer is queued for each of the two showings. It notes the dialog and then
            // accepts it.
            dialogs.answer([&shown](QDialog &d) {
                shown << &d;
                return int(QDialog::Accepted);
            });
        }
        aboutItem()->trigger();
        QVERIFY(shown.at(0));
        // The frame is the parent, so a box that was not released would live on as long as the
        // frame does.
        QCOMPARE(shown.at(0)->parent(), m_frame.get());
        // A deleteLater() waits for its event, which is sent by hand here because the test has not
        // returned to the event loop. Just before this the box still existed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown.at(0).isNull()); // released after its showing
        aboutItem()->trigger();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1)->metaObject()->className(), "Tf_about");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown.at(1).isNull());
    }

    void releasedAlsoWhenTheShowingFails()
    {
        DialogScript dialogs;
        QPointer<QDialog> box;
        // The return type is written out because a body that only throws would be deduced as void.
        // The pointer is noted before the throw, so the release can be checked afterwards.
        dialogs.answer([&box](QDialog &d) -> int {
            box = &d;
            throw Exception(QStringLiteral("showing failed"));
        });
        aboutItem()->trigger();
        QCOMPARE(dialogs.shown().size(), 2); // the box, then the error box
        // The error box adds the full stop: the exception's text has none.
        QCOMPARE(dialogs.shown().last().text, QStringLiteral("showing failed."));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
