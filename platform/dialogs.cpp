#include "platform/dialogs.h"

#include "platform/application.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

namespace Dialogs {

namespace {

Handler &currentHandler()
{
    static Handler handler;
    return handler;
}

int showBox(QMessageBox::Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons);
    box.setTextFormat(Qt::PlainText);
    box.adjustSize();
    centreOnScreen(box);
    return exec(box);
}

// The program keeps no settings between runs: the user's settings that Qt writes for this
// process go to a folder of its own, removed when the process ends.
void keepUserSettingsInProcess()
{
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tarnix-XXXXXX"));
    // Nothing can be written under a device, should no folder be made.
    const QString path = folder.isValid() ? folder.path() : QStringLiteral("/dev/null");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, path);
}

} // namespace

Handler setHandler(Handler handler)
{
    Handler old = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return old;
}

int exec(QDialog &dialog)
{
    if (const Handler &handler = currentHandler())
        return handler(dialog);
    return dialog.exec();
}

void centreOnScreen(QWidget &window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = window.frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        window.move(r.topLeft());
    }
}

std::unique_ptr<QFileDialog> newFileDialog(QWidget *parent)
{
    keepUserSettingsInProcess();
    auto dialog = std::make_unique<QFileDialog>(parent);
    // A desktop's own dialog would keep a list of the files chosen in the user's home.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

void warning(const QString &text)
{
    showBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
}

QMessageBox::StandardButton confirm(const QString &text)
{
    const int answer = showBox(QMessageBox::Question, QStringLiteral("Confirm"), text,
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    switch (answer) {
    case QMessageBox::Yes:
    case QMessageBox::No:
    case QMessageBox::Cancel: return QMessageBox::StandardButton(answer);
    default: return QMessageBox::Cancel; // closed without a button
    }
}

void error(const QString &text)
{
    showBox(QMessageBox::Critical, App::title(), text, QMessageBox::Ok);
}

} // namespace Dialogs
