#pragma once

#include "tests/support/dialogscript.h"
#include "tests/support/odbcfixture.h"

#include <QByteArray>
#include <QDialog>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

class QTreeWidget;
class TOdbcEnv;
class QWidget;

// What a user types into the data-source editor.
struct Input
{
    QString driver;
    QString name;
    QString description;
    QString attributes;
};

Q_DECLARE_METATYPE(Input)

// Steps on the administrator's dialogs, as a user would take them.
namespace AdminSteps {

// What an administrator test keeps for the whole process, since unixODBC reads ODBCSYSINI
// only once: the application's title, a private ODBC configuration, unixODBC kept mapped and
// the ODBC libraries bound; they are freed again when it goes.
class BoundOdbc : public OdbcFixture
{
public:
    BoundOdbc();
    ~BoundOdbc();
    BoundOdbc(const BoundOdbc &) = delete;
    BoundOdbc &operator=(const BoundOdbc &) = delete;

    bool mapped() const { return m_mapped; } // whether unixODBC could be mapped

private:
    bool m_mapped = false;
};

QWidget *findChild(QDialog &dialog, const char *name);
template <typename T> T *child(QDialog &dialog, const char *name)
{
    T *w = qobject_cast<T *>(findChild(dialog, name));
    QTEST_ASSERT(w);
    return w;
}

// Shows the user's or the system's page and returns its list.
QTreeWidget *page(QDialog &admin, bool system);
// "name | driver | description" of each row.
QStringList rows(QTreeWidget *tree);
void select(QTreeWidget *tree, const QString &name);
void click(QDialog &dialog, const char *button);
// What the data-source editor shows.
Input shownIn(QDialog &editor);
// Fills the data-source editor as a user would and closes it with result.
DialogScript::Answer fill(const Input &in, int result = QDialog::Accepted);
// Runs the administrator the way the program does, with steps acting on its dialog.
void runAdministrator(TOdbcEnv &env, QWidget &parent, DialogScript &dialogs,
                      const std::function<void(QDialog &)> &steps);

QByteArray contents(const QString &path);
// The sections and keys of an odbc.ini as "[section]" and "key=value" lines, comments and
// blank lines left out and spaces around "=" dropped: what a reader of the file sees.
QStringList entries(const QString &path);

} // namespace AdminSteps
