#pragma once

#include <QUrl>

#include <functional>

// Hands a link to the desktop (mail program, browser); tests watch what is handed over.
namespace Desktop {

using Handler = std::function<bool(const QUrl &)>;

Handler setOpenUrlHandler(Handler handler);
bool openUrl(const QUrl &url);

} // namespace Desktop
