#pragma once

#include "odbcadmin/installer.h"

#include <QDialog>

#include <memory>

class QTreeWidget;

namespace Ui {
class OdbcAdminDialog;
}

namespace OdbcAdmin {

class DataSourceDialog;

// The data-source administrator: the user's and the system's data sources, each on a page of
// its own, added, configured and removed through the installer.
class OdbcAdminDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OdbcAdminDialog(QWidget *parent);
    ~OdbcAdminDialog() override;

    void addDataSource();
    void configureDataSource();
    void removeDataSource();

private:
    Scope currentScope() const;
    QTreeWidget *list(Scope scope) const;
    QByteArray selectedName() const;
    void refresh(const QByteArray &select = {});
    void updateActions();
    // Shows the editor until its input passes the checks or it is cancelled.
    bool edit(DataSourceDialog &editor, bool adding, DataSource *result);
    QString problemWith(const DataSourceDialog &editor, bool adding, DataSource *result) const;

    std::unique_ptr<Ui::OdbcAdminDialog> ui;
    Installer m_installer;
};

} // namespace OdbcAdmin
