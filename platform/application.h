#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <utility>

namespace app {

void setTitle(const QString &title);
QString title();

// The application's error box text: the message, with a full stop appended when the message
// is not empty and its last character comes after "." in the character table.
QString errorBoxText(const QString &message);

// Shows the error box for the exception being handled; nothing for the silent abort.
void showCurrentException() noexcept;

// Runs f and keeps every exception inside: the one guard of the program.
template <typename F> void guarded(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        showCurrentException();
    }
}

// Wraps a slot so that it runs inside the guard: connect(b, &X::clicked, this, app::guard(...)).
template <typename F> auto guard(F f)
{
    return [f = std::move(f)](auto &&...args) { guarded([&] { f(args...); }); };
}

// The application object: every event handler runs inside the guard.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace app
