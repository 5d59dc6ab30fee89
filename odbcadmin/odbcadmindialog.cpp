/*
 * Lists the user's and the system's data sources on two pages and carries out adding, configuring
 * and removing them through m_installer. An action takes its target from the visible page and its
 * selection, runs the editor or a question, calls the installer, and then refills both lists
 * through refresh. No copy of the data sources is kept between actions: the lists are for display,
 * and configuring reads the chosen source again by name. Checks come before a write, in
 * problemWith, which edit repeats until the input passes or the user cancels.
 */
#include "odbcadmin/odbcadmindialog.h"

#include "odbcadmin/datasourcedialog.h"
#include "odbcadmin/validation.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "ui_odbcadmindialog.h"

namespace OdbcAdmin {

OdbcAdminDialog::OdbcAdminDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::OdbcAdminDialog>())
{
    // Creates the widgets that the connections below refer to, so it has to come first.
    ui->setupUi(this);
    connect(ui->addButton, &QPushButton::clicked, this, App::guard([this] { addDataSource(); }));
    connect(ui->configureButton, &QPushButton::clicked, this,
            App::guard([this] { configureDataSource(); }));
    connect(ui->removeButton, &QPushButton::clicked, this,
            App::guard([this] { removeDataSource(); }));
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pages, &QTabWidget::currentChanged, this, App::guard([this] { updateActions(); }));
    for (QTreeWidget *tree : {ui->userList, ui->systemList}) {
        connect(tree, &QTreeWidget::itemSelectionChanged, this,
                App::guard([this] { updateActions(); }));
        connect(tree, &QTreeWidget::itemDoubleClicked, this,
                App::guard([this] { configureDataSource(); }));
    }
    // Comes last because it fills the lists and sets the buttons, which no selection signal has
    // done yet.
    refresh();
}

OdbcAdminDialog::~OdbcAdminDialog() = default;

Scope OdbcAdminDialog::currentScope() const
{
    return ui->pages->currentWidget() == ui->systemPage ? Scope::System : Scope::User;
}

QTreeWidget *OdbcAdminDialog::list(Scope scope) const
{
    return scope == Scope::System ? ui->systemList : ui->userList;
}

QByteArray OdbcAdminDialog::selectedName() const
{
    // Only the visible page counts; a selection left on the other page is ignored. An empty result
    // means that nothing is selected.
    const QList<QTreeWidgetItem *> items = list(currentScope())->selectedItems();
    return items.isEmpty() ? QByteArray() : items.first()->text(0).toLocal8Bit();
}

void OdbcAdminDialog::refresh(const QByteArray &select)
{
    for (Scope scope : {Scope::User, Scope::System}) {
        QTreeWidget *tree = list(scope);
        tree->clear();
        for (const DataSource &s : m_installer.dataSources(scope)) {
            // Passing the tree to the constructor appends the item and makes the tree its owner,
            // so clear() above deletes it on the next refresh.
            auto *item = new QTreeWidgetItem(tree,
                                             {QString::fromLocal8Bit(s.name),
                                              QString::fromLocal8Bit(s.driver),
                                              QString::fromLocal8Bit(s.description)});
            // The two scopes can hold the same name, so only the list on the visible page gets the
            // selection.
            if (scope == currentScope() && s.name == select)
                tree->setCurrentItem(item);
        }
        tree->resizeColumnToContents(0);
    }
    updateActions();
}

void OdbcAdminDialog::updateActions()
{
    const bool selected = !selectedName().isEmpty();
    ui->configureButton->setEnabled(selected);
    ui->removeButton->setEnabled(selected);
}

// Fills result as it goes, so its content counts only when the returned text is empty. The
// duplicate check comes last, since it reads the data sources again.
QString OdbcAdminDialog::problemWith(const DataSourceDialog &editor, bool adding,
                                     DataSource *result) const
{
    if (editor.driver().isEmpty())
        return tr("Pick the driver of the data source.");
    QString problem = checkName(editor.name());
    if (!problem.isEmpty())
        return problem;
    result->name = editor.name().toLocal8Bit();
    result->driver = editor.driver().toLocal8Bit();
    result->description = editor.description().toLocal8Bit();
    problem = parseAttributes(editor.attributesText(), &result->attributes);
    if (problem.isEmpty())
        problem = checkDataSource(*result);
    // When configuring, the source's own name is already in the list and would be refused as a
    // duplicate.
    if (!problem.isEmpty() || !adding)
        return problem;
    for (const DataSource &s : m_installer.dataSources(currentScope())) {
        // The installer matches sections without regard to case, so adding "nova" beside "Nova"
        // would write into the existing one.
        if (s.name.compare(result->name, Qt::CaseInsensitive) == 0)
            return tr("A data source named \"%1\" exists already.")
                .arg(QString::fromLocal8Bit(s.name));
    }
    return {};
}

bool OdbcAdminDialog::edit(DataSourceDialog &editor, bool adding, DataSource *result)
{
    // The same editor object is shown again after a warning. When this returns true, result holds
    // the checked input.
    while (Dialogs::exec(editor) == QDialog::Accepted) {
        const QString problem = problemWith(editor, adding, result);
        if (problem.isEmpty())
            return true;
        Dialogs::warning(problem);
    }
    return false;
}

void OdbcAdminDialog::addDataSource()
{
    DataSourceDialog editor(DataSourceDialog::Mode::Add, m_installer.drivers(), this);
    DataSource source;
    if (!edit(editor, true, &source))
        return;
    const Scope scope = currentScope();
    // If this throws, refresh is not reached and the lists stay as they were.
    m_installer.write(scope, source, nullptr);
    refresh(source.name);
}

void OdbcAdminDialog::configureDataSource()
{
    const QByteArray name = selectedName();
    if (name.isEmpty())
        return;
    const Scope scope = currentScope();
    // Read before the editor opens and kept until the write, which needs the old state to find
    // what differs.
    const DataSource previous = m_installer.dataSource(scope, name);
    DataSourceDialog editor(DataSourceDialog::Mode::Configure, m_installer.drivers(), this);
    editor.setDataSource(previous);
    DataSource source;
    if (!edit(editor, false, &source))
        return;
    m_installer.write(scope, source, &previous);
    refresh(source.name);
}

void OdbcAdminDialog::removeDataSource()
{
    const QByteArray name = selectedName();
    if (name.isEmpty())
        return;
    const QString question = tr("Remove the data source \"%1\"?").arg(QString::fromLocal8Bit(name));
    // No, Cancel and closing the box all leave the data source in place.
    if (Dialogs::confirm(question) != QMessageBox::Yes)
        return;
    m_installer.remove(currentScope(), name);
    refresh();
}

} // namespace OdbcAdmin
