// The entry point that unixODBC's SQLManageDataSources looks up in the UI plugin named by the
// caller's ODBCINSTWND: it receives that structure's hWnd, for us the parent widget.
#include "odbcadmin/odbcadmindialog.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QApplication>

#include <sql.h>

extern "C" __attribute__((visibility("default"))) BOOL ODBCManageDataSources(HWND hWnd)
{
    BOOL shown = 0;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return shown; // no widgets to show a dialog with
    App::guarded([&] {
        OdbcAdmin::OdbcAdminDialog dialog(static_cast<QWidget *>(hWnd));
        Dialogs::exec(dialog);
        shown = 1;
    });
    return shown;
}
