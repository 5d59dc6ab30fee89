#include "dialogs.h"

#include "application.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

namespace Dialogs {

namespace {

Handler &currentHandler()
{
    static Handler handler;
    return handler;
}

void centreOnScreen(QWidget &w)
{
    w.adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = w.frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        w.move(r.topLeft());
    }
}

int showBox(QMessageBox::Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons);
    box.setTextFormat(Qt::PlainText);
    centreOnScreen(box);
    return exec(box);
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
    showBox(QMessageBox::Critical, app::title(), text, QMessageBox::Ok);
}

} // namespace Dialogs
