// The SQL window's connection: Connect, Disconnect and the data-source administrator.
#include "workbench/sql.h"

#include "dataaccess/sddatabase.h"
#include "odbc/odbc_comp.h"
#include "platform/exception.h"
#include "ui_sql.h"
#include "workbench/mdi.h"
#include "workbench/sqllog.h"
#include "workbench/tools.h"

namespace {

// The high 16 bits are the major number and the low 16 bits the minor one: 0x000A0032 with the
// label Server gives "Server 10.50".
QString versionLine(const char *label, quint32 number)
{
    return QStringLiteral("%1 %2.%3")
        .arg(QLatin1String(label))
        .arg(number >> 16)
        .arg(number & 0xFFFF);
}

bool sameNameIgnoringCase(const QByteArray &a, const QByteArray &b)
{
    const QString ua = QString::fromUtf8(a);
    const QString ub = QString::fromUtf8(b);
    // Bytes that are not valid UTF-8 decode to replacement characters and do not encode back to
    // themselves, so the round trip shows whether both names are text and Unicode case rules
    // apply.
    if (ua.toUtf8() == a && ub.toUtf8() == b)
        return ua.compare(ub, Qt::CaseInsensitive) == 0;
    // Not valid text: compare the bytes, letters of ASCII folded.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void Tf_sql::Connect()
{
    const QByteArray S = GetRemoteDatabase();
    SDDatabase1->setRemoteDatabase(S);
    try {
        SDDatabase1->Open();
    } catch (const Exception &e) {
        // The error is logged and passed on; SetConnected(true) is not reached, so the controls
        // stay in the disconnected state.
        AddLog(e.message());
        throw;
    }
    SetConnected(true);
    logVersionBlock();
}

void Tf_sql::logVersionBlock()
{
    AddLog(QStringLiteral("Connect"));
    AddLog(QString());
    SqlLog::addText(*ui->Memo1, SDDatabase1->serverVersion());
    // addText puts no break after the version text. This empty line ends it, or leaves a blank
    // line when the text already ends with a break.
    AddLog(QString());
    AddLog(versionLine("Server", SDDatabase1->serverVersionNumber()));
    AddLog(versionLine("Client", SDDatabase1->clientVersionNumber()));
}

void Tf_sql::Disconnect()
{
    SDDatabase1->Close();
    SetConnected(false);
    AddLog(QStringLiteral("Disconnect"));
}

void Tf_sql::OdbcConfig()
{
    // Refilling the list below clears the selection, so the chosen name is kept to find it again.
    const QByteArray remembered = ui->cb_datasources->currentIndex() < 0
        ? QByteArray()
        : ui->cb_datasources->currentData().toByteArray();
    f_mdi->OdbcEnv1->ManageDataSources(this);
    setDataSourceItems(f_mdi->OdbcEnv1->dataSources());
    if (IsBlank(QByteArrayView(remembered)))
        return;
    // A source that is gone from the new list is replaced by the first entry, if there is one.
    const int found = indexOfDataSource(remembered);
    if (found >= 0)
        ui->cb_datasources->setCurrentIndex(found);
    else if (ui->cb_datasources->count() > 0)
        ui->cb_datasources->setCurrentIndex(0);
    else
        ui->cb_datasources->setCurrentIndex(-1);
}

int Tf_sql::indexOfDataSource(const QByteArray &name) const
{
    for (int i = 0; i < ui->cb_datasources->count(); ++i) {
        if (sameNameIgnoringCase(ui->cb_datasources->itemData(i).toByteArray(), name))
            return i;
    }
    return -1;
}
