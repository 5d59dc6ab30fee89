/*
 * Fills a form from a DataSource and hands back what the user left in it as plain text, unchecked.
 * The mode set at construction decides the title and whether the name can be edited; to configure,
 * call setDataSource before showing the dialog.
 */
#include "odbcadmin/datasourcedialog.h"

#include "odbcadmin/validation.h"
#include "ui_datasourcedialog.h"

namespace OdbcAdmin {

DataSourceDialog::DataSourceDialog(Mode mode, const QByteArrayList &drivers, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::DataSourceDialog>())
{
    ui->setupUi(this);
    for (const QByteArray &d : drivers)
        ui->driverCombo->addItem(QString::fromLocal8Bit(d));
    const bool adding = mode == Mode::Add;
    setWindowTitle(adding ? tr("Add Data Source") : tr("Configure Data Source"));
    // A data source keeps its name; renaming is removing and adding.
    ui->nameEdit->setReadOnly(!adding);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
DataSourceDialog::~DataSourceDialog() = default;

void DataSourceDialog::setDataSource(const DataSource &source)
{
    const QString driver = QString::fromLocal8Bit(source.driver);
    // The match is exact and case-sensitive, so a driver spelt in another case is added as an
    // entry of its own.
    int index = ui->driverCombo->findText(driver);
    if (index < 0 && !driver.isEmpty()) {
        // A driver that is no longer installed still shows as the one configured.
        ui->driverCombo->addItem(driver);
        index = ui->driverCombo->count() - 1;
    }
    // An empty driver that is not in the list leaves the index at -1, which selects nothing.
    ui->driverCombo->setCurrentIndex(index);
    ui->nameEdit->setText(QString::fromLocal8Bit(source.name));
    ui->descriptionEdit->setText(QString::fromLocal8Bit(source.description));
    ui->attributesEdit->setPlainText(formatAttributes(source.attributes));
}

QString DataSourceDialog::driver() const
{
    return ui->driverCombo->currentText();
}

QString DataSourceDialog::name() const
{
    return ui->nameEdit->text();
}

QString DataSourceDialog::description() const
{
    return ui->descriptionEdit->text();
}

QString DataSourceDialog::attributesText() const
{
    return ui->attributesEdit->toPlainText();
}

} // namespace OdbcAdmin
