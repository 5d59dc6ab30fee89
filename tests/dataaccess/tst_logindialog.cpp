/*
 * Drives LoginDialog through its widgets and checks its texts, focus, keys, position and the
 * credentials it hands over. Each test builds a dialog of its own, so nothing carries over from
 * one to the next. The edits come from the helpers in loginanswer.h, the buttons from button().
 * Where focus or typing matters, the dialog is shown with show() and the test waits until it is
 * exposed, as exec() would block.
 */
#include "dataaccess/logindialog.h"
#include "tests/support/loginanswer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

namespace {

// Looks a button up by its object name, so renaming it in the dialog breaks the tests. A missing
// one ends the process here, because QVERIFY cannot be used in a function that returns a value and
// callers use the pointer unchecked.
QPushButton *button(LoginDialog &d, const char *name)
{
    auto *b = d.findChild<QPushButton *>(QLatin1String(name));
    if (!b)
        qFatal("no %s", name);
    return b;
}

} // namespace

class TestLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void showsAliasAndFields()
    {
        LoginDialog d(QStringLiteral("482913"), QStringLiteral("scott"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Database Login"));
        QVERIFY(d.isModal());
        QCOMPARE(d.databaseName(), QStringLiteral("482913"));
        QStringList labels;
        for (QLabel *l : d.findChildren<QLabel *>())
            labels << l->text();
        QVERIFY(labels.contains(QStringLiteral("Database:")));
        QVERIFY(labels.contains(QStringLiteral("482913")));
        QVERIFY(labels.contains(QStringLiteral("&User Name:")));
        QVERIFY(labels.contains(QStringLiteral("&Password:")));
        // The ampersand in a label makes a shortcut that moves the focus to the label's buddy;
        // without a buddy the shortcut would lead nowhere.
        for (QLabel *l : d.findChildren<QLabel *>()) {
            if (l->text() == QStringLiteral("&User Name:"))
                QCOMPARE(l->buddy(), loginUserNameEdit(d));
            if (l->text() == QStringLiteral("&Password:"))
                QCOMPARE(l->buddy(), loginPasswordEdit(d));
        }
        QCOMPARE(loginUserNameEdit(d)->text(), QStringLiteral("scott"));
        QVERIFY(loginPasswordEdit(d)->text().isEmpty());
        QCOMPARE(loginPasswordEdit(d)->echoMode(), QLineEdit::Password);
        // The mask character comes from the style, which may answer differently for each widget,
        // so the edit itself is passed along.
        QCOMPARE(loginPasswordEdit(d)->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                          nullptr, loginPasswordEdit(d)),
                 int('*'));
        QCOMPARE(button(d, "okButton")->text(), QStringLiteral("&OK"));
        QVERIFY(button(d, "okButton")->isDefault());
        QCOMPARE(button(d, "cancelButton")->text(), QStringLiteral("Cancel"));
    }

    void editsTakeLongCredentials()
    {
        LoginDialog d(QStringLiteral("1"), QString());
        // Longer than the limit on purpose: setText() cuts the 300 characters to 255 without an
        // error.
        const QString longText(300, QLatin1Char('k'));
        for (QLineEdit *e : {loginUserNameEdit(d), loginPasswordEdit(d)}) {
            QCOMPARE(e->maxLength(), 255);
            e->setText(longText);
            QCOMPARE(e->text().size(), 255);
        }
    }

    void focus_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("inPassword");
        // With a name already filled in, only the password is left to type, so the focus starts
        // there.
        QTest::newRow("user name offered") << QStringLiteral("scott") << true;
        QTest::newRow("none offered") << QString() << false;
    }
    void focus()
    {
        QFETCH(QString, user);
        QFETCH(bool, inPassword);
        LoginDialog d(QStringLiteral("7"), user);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // focusWidget() gives the child that holds the focus within the dialog, even if the window
        // is not the active one.
        QCOMPARE(d.focusWidget(),
                 inPassword ? static_cast<QWidget *>(loginPasswordEdit(d)) : loginUserNameEdit(d));
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter confirms") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        LoginDialog d(QStringLiteral("7"), QStringLiteral("u"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The spy has to exist before the key is sent, as the signal is emitted during keyClick().
        // The key goes to the password edit and must take effect from there.
        QSignalSpy finished(&d, &QDialog::finished);
        QTest::keyClick(loginPasswordEdit(d), Qt::Key(key));
        // Exactly one signal, whose first argument is the dialog's result code.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
    }

    // The dialog is not shown here, so its position must already be right after construction.
    void centredOnScreen()
    {
        LoginDialog d(QStringLiteral("7"), QString());
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Horizontal and vertical offset together may be 2 pixels, which leaves room for rounding
        // when sizes are odd or even.
        QVERIFY((d.frameGeometry().center() - screenCentre).manhattanLength() <= 2);
    }

    void handsOverWhatWasTyped()
    {
        LoginDialog d(QStringLiteral("7"), QStringLiteral("offered"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QLineEdit *user = loginUserNameEdit(d);
        // Selected text is replaced by the first key; without this the typed name would be added
        // to the offered one.
        user->selectAll();
        QTest::keyClicks(user, QStringLiteral("typed"));
        loginPasswordEdit(d)->insert(QString::fromUtf8("pässword")); // no key for "ä" here
        QCOMPARE(d.userName(), QStringLiteral("typed"));
        // The password comes out as UTF-8, with the umlaut as two bytes. Taking it also empties
        // the edit, so the check on the next line has to come after this call.
        QCOMPARE(d.takePassword(), QByteArray("p\xc3\xa4ssword"));
        QVERIFY(loginPasswordEdit(d)->text().isEmpty());
    }
};

QTEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
