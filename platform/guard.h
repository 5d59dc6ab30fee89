#pragma once

#include <utility>

// The one guard of the program, apart from the application object so that code on QtCore
// alone (a model's virtuals) can run inside it too.
namespace App {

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

// Wraps a slot so that it runs inside the guard: connect(b, &X::clicked, this, App::guard(...)).
template <typename F> auto guard(F f)
{
    return [f = std::move(f)](auto &&...args) { guarded([&] { f(args...); }); };
}

} // namespace App
