#pragma once

#include "odbcadmin/installer.h"

#include <QDialog>

#include <memory>

namespace Ui {
class DataSourceDialog;
}

namespace OdbcAdmin {

// Asks for a data source's driver, name, description and attributes. It only collects the
// input; the administrator checks it and writes it.
class DataSourceDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Add, Configure };

    DataSourceDialog(Mode mode, const QByteArrayList &drivers, QWidget *parent);
    ~DataSourceDialog() override;

    void setDataSource(const DataSource &source);
    QString driver() const;
    QString name() const;
    QString description() const;
    QString attributesText() const;

private:
    std::unique_ptr<Ui::DataSourceDialog> ui;
};

} // namespace OdbcAdmin
