#include "platform/application.h"

#include "platform/dialogs.h"
#include "platform/exception.h"
#include "platform/toolbuttonaccessible.h"

namespace App {

namespace {
QString &titleStorage()
{
    static QString title;
    return title;
}
} // namespace

void setTitle(const QString &title)
{
    // Not Qt's application display name: the window system would show it after every title.
    titleStorage() = title;
}

QString title()
{
    return titleStorage();
}

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void showCurrentException() noexcept
{
    try {
        try {
            throw;
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            Dialogs::error(errorBoxText(e.message()));
        } catch (const std::exception &e) {
            Dialogs::error(errorBoxText(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            Dialogs::error(errorBoxText(QStringLiteral("Unknown error")));
        }
    } catch (...) {
        // Showing the box failed too (out of memory); nothing is left to tell the user with.
    }
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    installToolButtonAccessible();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace App
