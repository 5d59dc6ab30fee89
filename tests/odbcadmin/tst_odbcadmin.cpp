/*
 * Drives the data source administrator as a user would and compares the rows listed, the boxes
 * shown and the contents of the ini files that the BoundOdbc fixture provides. Answers for nested
 * dialogs are queued on a DialogScript before the click that opens them, and the steps run inside
 * the administrator while it is open. The refusal tests take a copy of the ini files first and
 * expect the same bytes afterwards. Two tests go without dialogs: checks() calls the validation
 * functions and installerRefusesUncheckedText() calls the installer directly.
 */
#include "odbc/odbc.h"
#include "odbc/odbc_comp.h"
#include "odbcadmin/installer.h"
#include "odbcadmin/validation.h"
#include "platform/exception.h"
#include "tests/odbcadmin/adminsteps.h"
#include "tests/odbcadmin/readonlyfile.h"
#include "tests/support/dialogscript.h"
#include "tests/support/odbcfixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace AdminSteps;

// Qt Test runs the private slots: initTestCase() once, then init() before each test function and
// each of its data rows. A slot named with _data fills the table for the slot of the same name
// without it.
class TestOdbcAdmin : public QObject
{
    Q_OBJECT

private slots:
    // A failed check here makes Qt Test skip the test functions, so none of them runs without the
    // ODBC binding.
    void initTestCase()
    {
        m_odbc = std::make_unique<BoundOdbc>();
        QVERIFY(m_odbc->mapped());
        QVERIFY(OdbcBinding::SQLManageDataSources.bound());
    }
    void cleanupTestCase() { m_odbc.reset(); }
    // Every row starts from one user data source, Ucty, and one system data source, Mzdy. The
    // expected lists and the "exists already" rows below rely on these names and scopes.
    void init()
    {
        m_odbc->removeAll();
        m_odbc->addSqlite("Ucty", m_odbc->dir() + "/ucty.db");
        m_odbc->addSqlite("Mzdy", m_odbc->dir() + "/mzdy.db", true);
    }

    void checks_data();
    void checks();
    void managerOpensOurDialog();
    void addConfigureRemove();
    void removeNeedsYes_data();
    void removeNeedsYes();
    void badInputWritesNothing_data();
    void badInputWritesNothing();
    void installerRefusalChangesNothing_data();
    void installerRefusalChangesNothing();
    void longestValuesReadBackWhole();
    void installerRefusesUncheckedText_data();
    void installerRefusesUncheckedText();

private:
    void runAdministrator(DialogScript &dialogs, const std::function<void(QDialog &)> &steps)
    {
        // The qualification is needed: inside the class the plain name finds this member, which
        // hides the function from the using directive.
        AdminSteps::runAdministrator(m_env, m_parent, dialogs, steps);
    }

    std::unique_ptr<BoundOdbc> m_odbc;
    // Opened and closed by the tests that list data sources through it; the other tests pass it to
    // the administrator without calling Open().
    TOdbcEnv m_env;
    // A QWidget needs a running QApplication. QTEST_MAIN creates that before the test object, so a
    // plain member works.
    QWidget m_parent;
};

void TestOdbcAdmin::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("problem"); // a part of the message, empty when accepted

    // The one accepted row. It also shows that a blank line is skipped and that spaces around "="
    // do not become part of the key or value.
    QTest::newRow("plain") << "Ucty 2024"
                           << "Database = /x.db\n\nTimeout=5"
                           << "";
    QTest::newRow("empty name") << ""
                                << ""
                                << "needs a name";
    QTest::newRow("blank name") << "   "
                                << ""
                                << "needs a name";
    // One row per forbidden character, each placed between two letters so that the rule about
    // leading and trailing spaces cannot be what refuses it.
    for (const QChar c : QStringLiteral("[]{}(),;?*=!@\\"))
        QTest::addRow("name with %c", c.toLatin1())
            << QStringLiteral("a%1b").arg(c) << "" << QStringLiteral("character \"%1\"").arg(c);
    QTest::newRow("leading space") << " a"
                                   << ""
                                   << "begin or end with a space";
    QTest::newRow("line without =") << "a"
                                    << "Database = /x.db\nTimeout 5"
                                    << "line 2 has no \"=\"";
    QTest::newRow("line without name") << "a"
                                       << "= 5"
                                       << "no name before";
    QTest::newRow("driver as attribute") << "a"
                                         << "driver = X"
                                         << "field of its own";
    QTest::newRow("long line without =") << "a" << QString(5000, 'x') << "line 1 has no \"=\"";
}

void TestOdbcAdmin::checks()
{
    QFETCH(QString, name);
    QFETCH(QString, attributes);
    QFETCH(QString, problem);
    OdbcAdmin::Attributes parsed;
    QString got = OdbcAdmin::checkName(name);
    // The attributes are parsed only when the name is accepted, so a row that tests an attribute
    // problem needs a valid name such as "a".
    if (got.isEmpty())
        got = OdbcAdmin::parseAttributes(attributes, &parsed);
    if (problem.isEmpty()) {
        QCOMPARE(got, QString());
        // The expected list is fixed, so another accepted row must parse to the same two
        // attributes or bring its expected list along as a column.
        QCOMPARE(parsed, (OdbcAdmin::Attributes{{"Database", "/x.db"}, {"Timeout", "5"}}));
    } else {
        QVERIFY2(got.contains(problem), qPrintable(got));
        QVERIFY2(got.size() < 200, "a message never echoes a long text");
    }
}

// Follows the call through to the dialog: its class, title and parent, the rows on both pages and
// how the buttons follow the selection. The steps only collect values; the comparisons come after
// the dialog has closed.
void TestOdbcAdmin::managerOpensOurDialog()
{
    m_env.Open();
    DialogScript dialogs;
    QStringList user, system;
    QWidget *parent = nullptr;
    QList<bool> enabled; // Configure and Remove: before and after picking a data source
    runAdministrator(dialogs, [&](QDialog &admin) {
        parent = admin.parentWidget();
        user = rows(page(admin, false));
        QTreeWidget *systemList = page(admin, true);
        system = rows(systemList);
        auto *configure = child<QPushButton>(admin, "configureButton");
        auto *remove = child<QPushButton>(admin, "removeButton");
        enabled << configure->isEnabled() << remove->isEnabled();
        select(systemList, "Mzdy");
        enabled << configure->isEnabled() << remove->isEnabled();
        // Going back to the user page, where nothing was selected, has to disable Configure again,
        // although Mzdy was picked on the system page. That is the fifth value in the list.
        page(admin, false);
        enabled << configure->isEnabled();
    });
    QCOMPARE(enabled, (QList<bool>{false, false, true, true, false}));
    QCOMPARE(dialogs.shown().size(), 1);
    QCOMPARE(dialogs.shown().first().className, QStringLiteral("OdbcAdmin::OdbcAdminDialog"));
    QCOMPARE(dialogs.shown().first().title, QStringLiteral("ODBC Data Source Administrator"));
    QCOMPARE(parent, &m_parent);
    QCOMPARE(user, QStringList{"Ucty | SQLite3 | SQLite test database"});
    QCOMPARE(system, QStringList{"Mzdy | SQLite3 | SQLite test database"});
    // User data sources come before system ones in this list, which is why Mzdy stays last when
    // addConfigureRemove() adds Nova.
    QCOMPARE(m_env.dataSources(), (QByteArrayList{"Ucty", "Mzdy"}));
    m_env.Close();
}

// Takes one data source through its whole life in three administrator sessions. Each session
// relies on the one before: Configure edits the Nova that Add wrote, and Remove deletes it, which
// leaves the lists as init() made them.
void TestOdbcAdmin::addConfigureRemove()
{
    m_env.Open();
    const QString db = m_odbc->dir() + "/nova.db";
    DialogScript dialogs;
    QStringList listed;
    runAdministrator(dialogs, [&](QDialog &admin) {
        page(admin, false);
        // Queued before the click because the editor opens during click(); the list is read
        // afterwards, when the editor has been answered.
        dialogs.answer(fill({"SQLite3", "Nova", "Nova databaze", "Database = " + db}));
        click(admin, "addButton");
        listed = rows(page(admin, false));
    });
    // An answer left over would mean that the editor never opened.
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QCOMPARE(
        listed,
        (QStringList{"Ucty | SQLite3 | SQLite test database", "Nova | SQLite3 | Nova databaze"}));
    // What the driver manager lists after the dialog: unixODBC describes a source by its driver.
    QCOMPARE(m_env.dataSources(), (QByteArrayList{"Ucty", "Nova", "Mzdy"}));
    QCOMPARE(m_env.descriptions(), (QByteArrayList{"SQLite3", "SQLite3", "SQLite3"}));
    QVERIFY(contents(m_odbc->userIniPath()).contains("Description=Nova databaze"));

    // Configure shows the attributes read back and writes the changed ones.
    Input shown;
    runAdministrator(dialogs, [&](QDialog &admin) {
        select(page(admin, false), "Nova");
        dialogs.answer([&](QDialog &editor) {
            // Read before fill() overwrites the fields. fill() returns a function that takes the
            // dialog, and here it is called at once on the open editor.
            shown = shownIn(editor);
            return fill({"SQLite3", "Nova", "Zmenena", "Database = " + db + "\nTimeout = 1500"})(
                editor);
        });
        click(admin, "configureButton");
        listed = rows(page(admin, false));
    });
    QCOMPARE(shown.driver, QStringLiteral("SQLite3"));
    QCOMPARE(shown.name, QStringLiteral("Nova"));
    QCOMPARE(shown.description, QStringLiteral("Nova databaze"));
    // Driver and Description have fields of their own and do not appear among the attributes,
    // although they are keys of the same section in the file.
    QCOMPARE(shown.attributes, "Database = " + db);
    QCOMPARE(listed.last(), QStringLiteral("Nova | SQLite3 | Zmenena"));
    const QByteArray ini = contents(m_odbc->userIniPath());
    QVERIFY(ini.contains("Description=Zmenena") && ini.contains("Timeout=1500"));
    // The old description must be gone, which shows that the key was replaced and not written a
    // second time.
    QVERIFY(!ini.contains("Nova databaze"));

    runAdministrator(dialogs, [&](QDialog &admin) {
        select(page(admin, false), "Nova");
        dialogs.answerButton(QMessageBox::Yes);
        click(admin, "removeButton");
        listed = rows(page(admin, false));
    });
    QCOMPARE(dialogs.texts().last(), QStringLiteral("Remove the data source \"Nova\"?"));
    QCOMPARE(listed, QStringList{"Ucty | SQLite3 | SQLite test database"});
    QCOMPARE(m_env.dataSources(), (QByteArrayList{"Ucty", "Mzdy"}));
    m_env.Close();
}

void TestOdbcAdmin::removeNeedsYes_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
}

// Both ways of declining the question must leave the system ini byte for byte as it was. Mzdy is a
// system data source, so that is the file a removal would change.
void TestOdbcAdmin::removeNeedsYes()
{
    QFETCH(int, answer);
    const QByteArray before = contents(m_odbc->systemIniPath());
    DialogScript dialogs;
    runAdministrator(dialogs, [&](QDialog &admin) {
        select(page(admin, true), "Mzdy");
        dialogs.answerButton(QMessageBox::StandardButton(answer));
        click(admin, "removeButton");
    });
    QCOMPARE(dialogs.shown().last().title, QStringLiteral("Confirm"));
    QCOMPARE(contents(m_odbc->systemIniPath()), before);
}

void TestOdbcAdmin::badInputWritesNothing_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("problem");
    const Input good{"SQLite3", "Nova", "d", "Database = /tmp/x.db"};
    // Copies the valid input and spoils it in one place, so that each row has a single reason to
    // be refused.
    auto with = [&](auto change) {
        Input in = good;
        change(in);
        return in;
    };
    QTest::newRow("empty name") << false << with([](Input &i) { i.name.clear(); })
                                << "needs a name";
    QTest::newRow("forbidden character")
        << true << with([](Input &i) { i.name = "a;b"; }) << "character \";\"";
    QTest::newRow("existing user name")
        << false << with([](Input &i) { i.name = "Ucty"; }) << "\"Ucty\" exists already";
    // Names are compared without regard to case, and the message gives the stored spelling: typing
    // "mzdy" reports "Mzdy".
    QTest::newRow("existing system name, other case")
        << true << with([](Input &i) { i.name = "mzdy"; }) << "\"Mzdy\" exists already";
    QTest::newRow("attribute without =")
        << false << with([](Input &i) { i.attributes = "Database /tmp/x.db"; }) << "no \"=\"";

    // Text that would start lines of its own in odbc.ini, or be cut or dropped when read. (The
    // attributes editor turns a CR into a line break itself.)
    const QString nul(QChar(0));
    QTest::newRow("description with line breaks") << false << with([](Input &i) {
        i.description = "first line\n[Evil]\nDriver=/tmp/evil.so";
    }) << "description may not contain a line break";
    QTest::newRow("description with CR") << true << with([](Input &i) { i.description = "a\rb"; })
                                         << "description may not contain a line break";
    // The NUL is joined on as a QString because a plain string literal with a NUL inside would be
    // cut there on conversion.
    QTest::newRow("description with NUL")
        << false << with([&](Input &i) { i.description = "a" + nul + "b"; })
        << "description may not contain a line break or a NUL";
    QTest::newRow("name with LF") << false << with([](Input &i) { i.name = "No\nva"; })
                                  << "data source name may not contain a line break";
    QTest::newRow("name with CR") << true << with([](Input &i) { i.name = "No\rva"; })
                                  << "data source name may not contain a line break";
    QTest::newRow("name with NUL") << false << with([&](Input &i) { i.name = "No" + nul + "va"; })
                                   << "data source name may not contain a line break";
    // Appended after a valid Database line, so the first character of the key is what gets
    // refused.
    for (const char *key : {"[x]", ";x", "#x"})
        QTest::addRow("key %s", key) << false << with([&](Input &i) {
            i.attributes += "\n" + QString::fromLatin1(key) + " = 1";
        }) << QStringLiteral("\"%1\" may not begin with").arg(QString::fromLatin1(key));
    QTest::newRow("value with NUL")
        << true << with([&](Input &i) { i.attributes = "Database = /tmp/x" + nul + ".db"; })
        << "value of \"Database\" may not contain";
    // The installer reads a line of 999 bytes whole: key, "=" and value.
    QTest::newRow("value too long")
        << false << with([](Input &i) { i.attributes = "Database = " + QString(991, 'v'); })
        << "value of \"Database\" is too long: the ODBC installer reads back at most 990 bytes";
    // "Description" takes 11 bytes and "=" one, which leaves 999 - 12 = 987; 988 is one too many.
    QTest::newRow("description too long")
        << true << with([](Input &i) { i.description = QString(988, 'd'); })
        << "description is too long: the ODBC installer reads back at most 987 bytes";
    // Keys are compared without regard to case as well, and the message quotes the second spelling
    // along with its line.
    QTest::newRow("key twice") << false << with([](Input &i) {
        i.attributes = "Database = /a.db\ndatabase = /b.db";
    }) << "line 2 sets \"database\" a second time";
}

// Refused input must bring a warning, then the editor again with the typed text still in it, and
// must leave both ini files unchanged. Both are compared, so a write to the wrong scope would show
// too.
void TestOdbcAdmin::badInputWritesNothing()
{
    QFETCH(bool, system);
    QFETCH(Input, input);
    QFETCH(QString, problem);
    const QByteArray user = contents(m_odbc->userIniPath());
    const QByteArray sys = contents(m_odbc->systemIniPath());

    DialogScript dialogs;
    QString typedName;
    runAdministrator(dialogs, [&](QDialog &admin) {
        page(admin, system);
        // The three answers are used in the order they are queued: fill the editor, accept the
        // warning, cancel the reopened editor.
        dialogs.answer(fill(input));
        dialogs.answer([&](QDialog &) { return int(QMessageBox::Ok); }); // the warning
        // The editor comes back with what was typed; cancelled then.
        dialogs.answer([&](QDialog &editor) {
            typedName = child<QLineEdit>(editor, "nameEdit")->text();
            return int(QDialog::Rejected);
        });
        click(admin, "addButton");
    });
    QCOMPARE(dialogs.pendingAnswers(), 0);
    // The administrator, the editor, the warning and the editor again, in that order, so index 2
    // is the warning.
    QCOMPARE(dialogs.shown().size(), 4);
    const DialogScript::Shown &warning = dialogs.shown().at(2);
    QCOMPARE(warning.title, QStringLiteral("Warning"));
    QVERIFY2(warning.text.contains(problem), qPrintable(warning.text));
    QVERIFY2(warning.text.size() < 200, "a message never echoes a long value");
    QCOMPARE(typedName, input.name);
    QCOMPARE(contents(m_odbc->userIniPath()), user);
    QCOMPARE(contents(m_odbc->systemIniPath()), sys);
}

void TestOdbcAdmin::installerRefusalChangesNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("add") << "add";
    QTest::newRow("configure") << "configure";
    QTest::newRow("remove") << "remove";
}

void TestOdbcAdmin::installerRefusalChangesNothing()
{
    QFETCH(QString, action);
    const QByteArray user = contents(m_odbc->userIniPath());
    const QByteArray sys = contents(m_odbc->systemIniPath());
    // Has to exist before the administrator writes, and lasts until the function returns. The file
    // is then writable again for the init() of the next row.
    ReadOnlyFile readOnly(m_odbc->systemIniPath());
    QVERIFY2(readOnly.ok(), qPrintable(readOnly.error()));

    DialogScript dialogs;
    QStringList listed;
    runAdministrator(dialogs, [&](QDialog &admin) {
        // The three actions work on the system page, since the system ini is the file made
        // read-only.
        QTreeWidget *list = page(admin, true);
        if (action == "add") {
            dialogs.answer(fill({"SQLite3", "Nova", "d", "Database = /tmp/x.db"}));
            click(admin, "addButton");
        } else if (action == "configure") {
            select(list, "Mzdy");
            dialogs.answer(fill({"SQLite3", "Mzdy", "changed", "Database = /tmp/y.db"}));
            click(admin, "configureButton");
        } else {
            select(list, "Mzdy");
            dialogs.answerButton(QMessageBox::Yes);
            click(admin, "removeButton");
        }
        listed = rows(page(admin, true));
    });
    // The error box is the last dialog shown, so after a failed write the editor does not come
    // back as it does after a refused input.
    const DialogScript::Shown &error = dialogs.shown().last();
    QCOMPARE(error.title, QStringLiteral("Tarnix"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    // unixODBC's own words for a file it cannot write.
    QVERIFY2(error.text.startsWith("General "), qPrintable(error.text));
    // The list is read after the failed action and must still show the old row: no Nova, no
    // changed description, no missing Mzdy.
    QCOMPARE(listed, QStringList{"Mzdy | SQLite3 | SQLite test database"});
    QCOMPARE(contents(m_odbc->systemIniPath()), sys);
    QCOMPARE(contents(m_odbc->userIniPath()), user);
}

// Counterpart of the "too long" rows: values of exactly the greatest length are written and must
// come back from Configure uncut. The second editor is cancelled, so it only reads.
void TestOdbcAdmin::longestValuesReadBackWhole()
{
    // Each line fills the 999 bytes exactly: Description 11 + 1 + 987, Database 8 + 1 + 990, K 1 +
    // 1 + 997.
    const Input typed{"SQLite3", "Nova", QString(987, 'd'),
                      "Database = " + QString(990, 'b') + "\nK = " + QString(997, 'k')};
    DialogScript dialogs;
    Input shown;
    runAdministrator(dialogs, [&](QDialog &admin) {
        page(admin, false);
        dialogs.answer(fill(typed));
        click(admin, "addButton");
        select(page(admin, false), "Nova");
        dialogs.answer([&](QDialog &editor) {
            shown = shownIn(editor);
            return int(QDialog::Rejected);
        });
        click(admin, "configureButton");
    });
    // No message box may appear, neither a warning about the length nor an error from the
    // installer.
    QCOMPARE(boxTexts(dialogs), QStringList());
    QCOMPARE(shown.description, typed.description);
    QCOMPARE(shown.attributes, typed.attributes);
}

void TestOdbcAdmin::installerRefusesUncheckedText_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("problem");
    // Added to one field per row. Written out unchecked, it would end the current line and begin a
    // section of its own with a driver in it.
    const QByteArray evil = "\n[Evil]\nDriver=/tmp/evil.so";
    QTest::newRow("driver") << QByteArray("Nova") << "SQLite3" + evil << QByteArray("d")
                            << QByteArray("Database") << QByteArray("/x.db") << "driver may not";
    QTest::newRow("name") << "Nova" + evil << QByteArray("SQLite3") << QByteArray("d")
                          << QByteArray("Database") << QByteArray("/x.db")
                          << "data source name may not";
    QTest::newRow("description") << QByteArray("Nova") << QByteArray("SQLite3") << "d" + evil
                                 << QByteArray("Database") << QByteArray("/x.db")
                                 << "description may not";
    QTest::newRow("key") << QByteArray("Nova") << QByteArray("SQLite3") << QByteArray("d")
                         << "Data" + evil << QByteArray("/x.db") << "may not contain a line break";
    QTest::newRow("section key") << QByteArray("Nova") << QByteArray("SQLite3") << QByteArray("d")
                                 << QByteArray("[Evil]") << QByteArray("1")
                                 << "\"[Evil]\" may not begin with";
    QTest::newRow("value") << QByteArray("Nova") << QByteArray("SQLite3") << QByteArray("d")
                           << QByteArray("Database") << "/x.db" + evil
                           << "value of \"Database\" may not";
    QTest::newRow("value with CR")
        << QByteArray("Nova") << QByteArray("SQLite3") << QByteArray("d") << QByteArray("Database")
        << QByteArray("/x.db\r[Evil]") << "value of \"Database\" may not";
    // The length 9 is given because the constructor would otherwise stop at the NUL and keep just
    // "Data".
    QTest::newRow("key with NUL") << QByteArray("Nova") << QByteArray("SQLite3") << QByteArray("d")
                                  << QByteArray("Data\0base", 9) << QByteArray("/x.db")
                                  << "may not contain a line break or a NUL";
    // One byte over the limit: "K" and "=" take 2 of the 999, which leaves 997.
    QTest::newRow("long value") << QByteArray("Nova") << QByteArray("SQLite3") << QByteArray("d")
                                << QByteArray("K") << QByteArray(998, 'v')
                                << "reads back at most 997 bytes";
}

// The installer's own gate, for callers that did not check first.
void TestOdbcAdmin::installerRefusesUncheckedText()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, driver);
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QString, problem);
    const QByteArray user = contents(m_odbc->userIniPath());
    OdbcAdmin::Installer installer;
    QString refused;
    // If write() throws nothing, refused stays empty and the check below fails, since every row
    // expects a non-empty text.
    try {
        installer.write(OdbcAdmin::Scope::User, {name, driver, description, {{key, value}}},
                        nullptr);
    } catch (const Exception &e) {
        refused = e.message();
    }
    QVERIFY2(refused.contains(problem), qPrintable(refused));
    // The refusal has to come before anything is written, so the file must be the same to the
    // byte.
    QCOMPARE(contents(m_odbc->userIniPath()), user);
}

// The class is declared in a .cpp file, so the moc output has to be included here, after the
// declaration.
QTEST_MAIN(TestOdbcAdmin)
#include "tst_odbcadmin.moc"
