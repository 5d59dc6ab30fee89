/*
 * Passes a URL to the installed handler, or to QDesktopServices when none is set.
 */
#include "platform/desktop.h"

#include <QDesktopServices>

namespace Desktop {

namespace {
Handler &currentHandler()
{
    static Handler handler;
    return handler;
}
} // namespace

// Returns the previous handler, so that the caller can put it back.
Handler setOpenUrlHandler(Handler handler)
{
    Handler old = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return old;
}

bool openUrl(const QUrl &url)
{
    if (const Handler &handler = currentHandler())
        return handler(url);
    return QDesktopServices::openUrl(url);
}

} // namespace Desktop
