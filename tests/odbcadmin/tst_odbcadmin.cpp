#include "application.h"
#include "dialogscript.h"
#include "odbc.h"
#include "odbc_comp.h"
#include "odbcfixture.h"
#include "readonlyfile.h"
#include "validation.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <QTreeWidget>
#include <dlfcn.h>

#include <functional>
#include <memory>

namespace {

struct Input
{
    QString driver;
    QString name;
    QString description;
    QString attributes;
};

} // namespace

Q_DECLARE_METATYPE(Input)

namespace {

template <typename T> T *child(QDialog &dialog, const char *name)
{
    T *w = dialog.findChild<T *>(QString::fromLatin1(name));
    QTEST_ASSERT(w);
    return w;
}

QTreeWidget *page(QDialog &admin, bool system)
{
    child<QTabWidget>(admin, "pages")->setCurrentIndex(system ? 1 : 0);
    return child<QTreeWidget>(admin, system ? "systemList" : "userList");
}

QStringList rows(QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        out << item->text(0) + " | " + item->text(1) + " | " + item->text(2);
    }
    return out;
}

void select(QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly, 0);
    QTEST_ASSERT(found.size() == 1);
    tree->setCurrentItem(found.first());
}

void click(QDialog &dialog, const char *button)
{
    child<QPushButton>(dialog, button)->click();
}

// Fills the data-source editor as a user would and closes it with result.
DialogScript::Answer fill(const Input &in, int result = QDialog::Accepted)
{
    return [in, result](QDialog &editor) {
        auto *driver = child<QComboBox>(editor, "driverCombo");
        driver->setCurrentIndex(driver->findText(in.driver));
        child<QLineEdit>(editor, "nameEdit")->setText(in.name);
        child<QLineEdit>(editor, "descriptionEdit")->setText(in.description);
        child<QPlainTextEdit>(editor, "attributesEdit")->setPlainText(in.attributes);
        return result;
    };
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestOdbcAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        app::setTitle(QStringLiteral("Tarnix"));
        // unixODBC reads ODBCSYSINI once per process: one configuration for every case.
        m_odbc = std::make_unique<OdbcFixture>();
        // Kept mapped after the release: unixODBC's caches would otherwise read as leaks.
        for (const char *library : {"libodbcinst.so.2", "libodbc.so.2"})
            QVERIFY(dlopen(library, RTLD_NOW));
        LoadOdbcLibraries();
        QVERIFY(Odbc::SQLManageDataSources.bound());
    }
    void cleanupTestCase()
    {
        FreeOdbcLibraries();
        m_odbc.reset();
    }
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

private:
    // Runs the administrator the way the program does, with steps acting on its dialog.
    void runAdministrator(DialogScript &dialogs, std::function<void(QDialog &)> steps)
    {
        dialogs.answer([steps](QDialog &admin) {
            steps(admin);
            return int(QDialog::Accepted);
        });
        m_env.ManageDataSources(&m_parent);
    }

    std::unique_ptr<OdbcFixture> m_odbc;
    TOdbcEnv m_env;
    QWidget m_parent;
};

void TestOdbcAdmin::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("problem"); // a part of the message, empty when accepted

    QTest::newRow("plain") << "Ucty 2024"
                           << "Database = /x.db\n\nTimeout=5"
                           << "";
    QTest::newRow("empty name") << ""
                                << ""
                                << "needs a name";
    QTest::newRow("blank name") << "   "
                                << ""
                                << "needs a name";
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
}

void TestOdbcAdmin::checks()
{
    QFETCH(QString, name);
    QFETCH(QString, attributes);
    QFETCH(QString, problem);
    OdbcAdmin::Attributes parsed;
    QString got = OdbcAdmin::checkName(name);
    if (got.isEmpty())
        got = OdbcAdmin::parseAttributes(attributes, &parsed);
    if (problem.isEmpty()) {
        QCOMPARE(got, QString());
        QCOMPARE(parsed, (OdbcAdmin::Attributes{{"Database", "/x.db"}, {"Timeout", "5"}}));
    } else {
        QVERIFY2(got.contains(problem), qPrintable(got));
    }
}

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
    QCOMPARE(m_env.DataSources(), (QByteArrayList{"Ucty", "Mzdy"}));
    m_env.Close();
}

void TestOdbcAdmin::addConfigureRemove()
{
    m_env.Open();
    const QString db = m_odbc->dir() + "/nova.db";
    DialogScript dialogs;
    QStringList listed;
    runAdministrator(dialogs, [&](QDialog &admin) {
        page(admin, false);
        dialogs.answer(fill({"SQLite3", "Nova", "Nova databaze", "Database = " + db}));
        click(admin, "addButton");
        listed = rows(page(admin, false));
    });
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QCOMPARE(
        listed,
        (QStringList{"Ucty | SQLite3 | SQLite test database", "Nova | SQLite3 | Nova databaze"}));
    // What the driver manager lists after the dialog: unixODBC describes a source by its driver.
    QCOMPARE(m_env.DataSources(), (QByteArrayList{"Ucty", "Nova", "Mzdy"}));
    QCOMPARE(m_env.Descriptions(), (QByteArrayList{"SQLite3", "SQLite3", "SQLite3"}));
    QVERIFY(contents(m_odbc->userIniPath()).contains("Description=Nova databaze"));

    // Configure shows the attributes read back and writes the changed ones.
    Input shown;
    runAdministrator(dialogs, [&](QDialog &admin) {
        select(page(admin, false), "Nova");
        dialogs.answer([&](QDialog &editor) {
            shown = {child<QComboBox>(editor, "driverCombo")->currentText(),
                     child<QLineEdit>(editor, "nameEdit")->text(),
                     child<QLineEdit>(editor, "descriptionEdit")->text(),
                     child<QPlainTextEdit>(editor, "attributesEdit")->toPlainText()};
            return fill({"SQLite3", "Nova", "Zmenena", "Database = " + db + "\nTimeout = 1500"})(
                editor);
        });
        click(admin, "configureButton");
        listed = rows(page(admin, false));
    });
    QCOMPARE(shown.driver, QStringLiteral("SQLite3"));
    QCOMPARE(shown.name, QStringLiteral("Nova"));
    QCOMPARE(shown.description, QStringLiteral("Nova databaze"));
    QCOMPARE(shown.attributes, "Database = " + db);
    QCOMPARE(listed.last(), QStringLiteral("Nova | SQLite3 | Zmenena"));
    const QByteArray ini = contents(m_odbc->userIniPath());
    QVERIFY(ini.contains("Description=Zmenena") && ini.contains("Timeout=1500"));
    QVERIFY(!ini.contains("Nova databaze"));

    runAdministrator(dialogs, [&](QDialog &admin) {
        select(page(admin, false), "Nova");
        dialogs.answerButton(QMessageBox::Yes);
        click(admin, "removeButton");
        listed = rows(page(admin, false));
    });
    QCOMPARE(dialogs.texts().last(), QStringLiteral("Remove the data source \"Nova\"?"));
    QCOMPARE(listed, QStringList{"Ucty | SQLite3 | SQLite test database"});
    QCOMPARE(m_env.DataSources(), (QByteArrayList{"Ucty", "Mzdy"}));
    m_env.Close();
}

void TestOdbcAdmin::removeNeedsYes_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
}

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
    QTest::newRow("existing system name, other case")
        << true << with([](Input &i) { i.name = "mzdy"; }) << "\"Mzdy\" exists already";
    QTest::newRow("attribute without =")
        << false << with([](Input &i) { i.attributes = "Database /tmp/x.db"; }) << "no \"=\"";
}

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
    QCOMPARE(dialogs.shown().size(), 4);
    const DialogScript::Shown &warning = dialogs.shown().at(2);
    QCOMPARE(warning.title, QStringLiteral("Warning"));
    QVERIFY2(warning.text.contains(problem), qPrintable(warning.text));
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
    ReadOnlyFile readOnly(m_odbc->systemIniPath());
    QVERIFY2(readOnly.ok(), qPrintable(readOnly.error()));

    DialogScript dialogs;
    QStringList listed;
    runAdministrator(dialogs, [&](QDialog &admin) {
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
    const DialogScript::Shown &error = dialogs.shown().last();
    QCOMPARE(error.title, QStringLiteral("Tarnix"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    // unixODBC's own words for a file it cannot write.
    QVERIFY2(error.text.startsWith("General "), qPrintable(error.text));
    QCOMPARE(listed, QStringList{"Mzdy | SQLite3 | SQLite test database"});
    QCOMPARE(contents(m_odbc->systemIniPath()), sys);
    QCOMPARE(contents(m_odbc->userIniPath()), user);
}

QTEST_MAIN(TestOdbcAdmin)
#include "tst_odbcadmin.moc"
