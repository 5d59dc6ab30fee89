/*
 * Tests the platform helpers: exceptions turned into error boxes, warning and confirm boxes, tool
 * buttons pressed through accessibility, and shared libraries loaded at run time. Tests that may
 * raise a box first create a DialogScript, which answers it without a user and records its title,
 * text, icon and buttons for the comparisons that follow. Slots ending in _data supply rows to the
 * test of the same name, which reads them with QFETCH. The application title is set once before
 * all of them, and the guard test expects it on its boxes.
 */
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "platform/module.h"
#include "platform/toolbuttonaccessible.h"
#include "tests/support/dialogscript.h"

#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <new>

// Source of a signal with three arguments, so that slots taking none, one, two or all of them can
// be connected to it. Because Q_OBJECT is used in a .cpp file, the moc output has to be included
// at the end.
class Sender : public QObject
{
    Q_OBJECT

signals:
    void fired(int number, const QString &text, bool flag);
};

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { App::setTitle(QStringLiteral("Tarnix")); }

    // The rows fix a rule on the last character's code: above that of '.' (46) a full stop is
    // added, otherwise the text stays as it is. So "a/" (47) gains one, while "a -" (45), "(x)"
    // (41) and a closing line break (10) do not. An empty message stays empty.
    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letter") << "No SQL statement available"
                                << "No SQL statement available.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("quote") << "database '12'"
                               << "database '12'";
        QTest::newRow("bracket") << "(x)"
                                 << "(x)";
        QTest::newRow("hyphen") << "a -"
                                << "a -";
        QTest::newRow("slash is above full stop") << "a/"
                                                  << "a/.";
        QTest::newRow("digit") << "code 7"
                               << "code 7.";
        QTest::newRow("line break") << "two\n"
                                    << "two\n";
        // č is U+010D, above 46 as a character, though its last UTF-8 byte would be negative in a
        // signed char.
        QTest::newRow("non-ASCII") << QString::fromUtf8("chyba č") << QString::fromUtf8("chyba č.");
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(App::errorBoxText(message), shown);
    }

    void guardShowsErrorBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("Exception") << 0 << QStringList{"Cannot open file /x."};
        QTest::newRow("silent abort") << 1 << QStringList{};
        // This text is the standard library's own what() for bad_alloc, with the full stop added.
        QTest::newRow("other exception") << 2 << QStringList{"std::bad_alloc."};
        QTest::newRow("nothing thrown") << 3 << QStringList{};
    }
    void guardShowsErrorBox()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, boxes);
        // Has to exist before the slot runs. No answers are queued, so a box gets its default
        // answer, OK.
        DialogScript dialogs;
        auto slot = App::guard([kind] {
            switch (kind) {
            case 0: throw Exception(QStringLiteral("Cannot open file /x"));
            case 1: throw EAbort();
            case 2: throw std::bad_alloc();
            default: break;
            }
        });
        // guard only wraps the lambda; the throw happens here, and an exception that got out would
        // fail the test.
        slot();
        QCOMPARE(dialogs.texts(), boxes);
        for (const auto &s : dialogs.shown()) {
            QCOMPARE(s.title, QStringLiteral("Tarnix"));
            QCOMPARE(s.icon, QMessageBox::Critical);
            QCOMPARE(s.buttons, QStringList{"OK"});
        }
    }

    // A guarded slot takes as many of the signal's leading arguments as it names, down to
    // none, and what it throws stays inside.
    void guardedSlotTakesLeadingArguments()
    {
        DialogScript dialogs;
        Sender sender;
        QStringList calls;
        // The receiver lives in the sender's thread, so the slots run inside the emit, in the
        // order of connection. That is why calls can be compared right after it, entry by entry.
        connect(&sender, &Sender::fired, this, App::guard([&calls] { calls << "none"; }));
        connect(&sender, &Sender::fired, this,
                App::guard([&calls](int number) { calls << QString::number(number); }));
        connect(&sender, &Sender::fired, this,
                App::guard([&calls](int number, const QString &text, bool flag) {
                    calls << QStringLiteral("%1 %2 %3").arg(number).arg(text).arg(flag);
                }));
        // Names two of the three arguments and throws "seven 7"; the box shows "seven 7." because
        // a digit gains a full stop.
        connect(&sender, &Sender::fired, this, App::guard([](int number, const QString &text) {
            throw Exception(QStringLiteral("%1 %2").arg(text).arg(number));
        }));
        emit sender.fired(7, QStringLiteral("seven"), true);
        QCOMPARE(calls, (QStringList{"none", "7", "7 seven 1"}));
        QCOMPARE(dialogs.texts(), QStringList{"seven 7."});
    }

    void messageBoxKinds()
    {
        DialogScript dialogs;
        // Queued in the order of the calls below: OK goes to the warning, No to the confirmation.
        dialogs.answerButton(QMessageBox::Ok);
        dialogs.answerButton(QMessageBox::No);
        Dialogs::warning(QStringLiteral("Nenactena libodbc.so.2"));
        QCOMPARE(Dialogs::confirm(QStringLiteral("Disconnect ?")), QMessageBox::No);
        QCOMPARE(dialogs.shown().size(), 2);
        const auto &w = dialogs.shown().at(0);
        QCOMPARE(w.title, QStringLiteral("Warning"));
        QCOMPARE(w.icon, QMessageBox::Warning);
        QCOMPARE(w.buttons, QStringList{"OK"});
        const auto &c = dialogs.shown().at(1);
        QCOMPARE(c.title, QStringLiteral("Confirm"));
        QCOMPARE(c.icon, QMessageBox::Question);
        QCOMPARE(c.buttons.size(), 3);
    }

    void confirmClosedWithoutButtonIsCancel()
    {
        DialogScript dialogs;
        // Rejected is 0, which is no button's value, so the Cancel expected here has to be made
        // from it on the way back through confirm.
        dialogs.answer([](QDialog &) { return int(QDialog::Rejected); });
        QCOMPARE(Dialogs::confirm(QStringLiteral("Disconnect ?")), QMessageBox::Cancel);
    }

    // An assistive technology's press on a tool button clicks it as the mouse would: once the
    // press has returned to the caller, and once.
    void toolButtonPress_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::newRow("button") << false;
        QTest::newRow("checkable button") << true;
    }
    void toolButtonPress()
    {
        QFETCH(bool, checkable);
        // Needed before the query below: QAccessible keeps the interface it first creates for an
        // object, so a later installation would not reach this button.
        App::installToolButtonAccessible();
        QToolButton button;
        button.setCheckable(checkable);
        int clicks = 0;
        connect(&button, &QToolButton::clicked, this, [&] { ++clicks; });
        QAccessibleActionInterface *actions
            = QAccessible::queryAccessibleInterface(&button)->actionInterface();
        const QString press = checkable ? QAccessibleActionInterface::toggleAction()
                                        : QAccessibleActionInterface::pressAction();
        // value(0) gives an empty string when no action is offered, so that case fails the
        // comparison instead of reading past the list.
        QCOMPARE(actions->actionNames().value(0), press);
        actions->doAction(press);
        // Still 0 because the click must not happen inside doAction; the next line runs the event
        // loop until it arrives.
        QCOMPARE(clicks, 0);
        QTRY_COMPARE(clicks, 1);
        // One click leaves a checkable button checked, and a plain button is never checked; a
        // second click would have unchecked it again.
        QCOMPARE(button.isChecked(), checkable);
        // A disabled button must neither offer the action nor obey it. Events are processed before
        // the count is compared, so that a deferred click would show up.
        button.setEnabled(false);
        QVERIFY(!actions->actionNames().contains(press));
        actions->doAction(press);
        QCoreApplication::processEvents();
        QCOMPARE(clicks, 1);
    }

    // The menu is set before the interface is queried, since the choice of interface is made then.
    void toolButtonWithMenuKeepsQtsAccessible()
    {
        App::installToolButtonAccessible();
        QToolButton button;
        QMenu menu;
        button.setMenu(&menu);
        QCOMPARE(QAccessible::queryAccessibleInterface(&button)->role(),
                 QAccessible::ButtonDropDown);
    }

    void moduleLoader()
    {
        QVERIFY(!Module::load("libtarnix-does-not-exist.so.9"));
        Module::release(nullptr); // no effect
        Module::Handle h = Module::load("libc.so.6");
        QVERIFY(h);
        QVERIFY(Module::symbol(h, "strlen"));
        QVERIFY(!Module::symbol(h, "tarnix_no_such_symbol"));
        // On Linux a null handle means RTLD_DEFAULT to dlsym, which would find strlen in the
        // process, so the loader has to refuse null itself.
        QVERIFY(!Module::symbol(nullptr, "strlen"));
        std::size_t (*length)(const char *) = nullptr;
        QVERIFY(Module::resolve(h, length, "strlen"));
        QCOMPARE(length("four"), std::size_t(4));
        // length still points to strlen from the call before, so the check after this one proves
        // that a failed resolve clears the pointer.
        QVERIFY(!Module::resolve(h, length, "tarnix_no_such_symbol"));
        QVERIFY(!length);
        Module::release(h);
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
