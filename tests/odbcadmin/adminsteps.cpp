/*
 * Drives the ODBC administrator's dialogs for tests and reads back what they show or write.
 * Opening the administrator goes through the environment component; the given steps run as the
 * scripted answer to its dialog, find widgets by object name, and abort the test when one is
 * absent or of another type. File contents are reduced to plain lines for comparing.
 */
#include "tests/odbcadmin/adminsteps.h"

#include "odbc/odbc.h"
#include "odbc/odbc_comp.h"
#include "platform/application.h"
#include "tests/support/odbcmapped.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace AdminSteps {

BoundOdbc::BoundOdbc()
{
    App::setTitle(QStringLiteral("Tarnix"));
    // The base class has already set up the private configuration by now, which must be in place
    // before unixODBC is loaded. A failure to map it is kept for mapped(), not asserted.
    m_mapped = keepOdbcMapped();
    LoadOdbcLibraries();
}

BoundOdbc::~BoundOdbc()
{
    // Runs before the base destructor, so the libraries go while the configuration still exists.
    FreeOdbcLibraries();
}

QWidget *findChild(QDialog &dialog, const char *name)
{
    QWidget *w = dialog.findChild<QWidget *>(QString::fromLatin1(name));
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

Input shownIn(QDialog &editor)
{
    return {child<QComboBox>(editor, "driverCombo")->currentText(),
            child<QLineEdit>(editor, "nameEdit")->text(),
            child<QLineEdit>(editor, "descriptionEdit")->text(),
            child<QPlainTextEdit>(editor, "attributesEdit")->toPlainText()};
}

DialogScript::Answer fill(const Input &in, int result)
{
    // Captures by value because the answer runs later, when the caller's input may be gone.
    return [in, result](QDialog &editor) {
        auto *driver = child<QComboBox>(editor, "driverCombo");
        driver->setCurrentIndex(driver->findText(in.driver));
        child<QLineEdit>(editor, "nameEdit")->setText(in.name);
        child<QLineEdit>(editor, "descriptionEdit")->setText(in.description);
        child<QPlainTextEdit>(editor, "attributesEdit")->setPlainText(in.attributes);
        return result;
    };
}

void runAdministrator(TOdbcEnv &env, QWidget &parent, DialogScript &dialogs,
                      const std::function<void(QDialog &)> &steps)
{
    // Queued first, since ManageDataSources() is the call that opens the dialog the steps act on.
    dialogs.answer([steps](QDialog &admin) {
        steps(admin);
        return int(QDialog::Accepted);
    });
    env.ManageDataSources(&parent);
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // The marker tells a file that cannot be opened from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString &path)
{
    QStringList out;
    for (QByteArray line : contents(path).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        // Splits at the first = alone, so "a = b=c" becomes "a=b=c"; a section line stays whole
        // even with an = in it.
        const qsizetype eq = line.indexOf('=');
        if (line.startsWith('[') || eq < 0)
            out << QString::fromUtf8(line);
        else
            out << QString::fromUtf8(line.left(eq).trimmed() + '=' + line.mid(eq + 1).trimmed());
    }
    return out;
}

} // namespace AdminSteps
