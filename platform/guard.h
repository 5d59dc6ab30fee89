#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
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

namespace Detail {

template <typename F, typename Args, typename Indices> struct TakesLeading;
template <typename F, typename Args, std::size_t... I>
struct TakesLeading<F, Args, std::index_sequence<I...>>
    : std::is_invocable<F &, std::tuple_element_t<I, Args>...>
{ };

template <typename F, typename Args, std::size_t... I>
void callWith(F &f, const Args &args, std::index_sequence<I...>)
{
    f(std::get<I>(args)...);
}

// Calls f with as many of the leading arguments as it takes, the most it can.
template <std::size_t N, typename F, typename Args> void callLeading(F &f, const Args &args)
{
    if constexpr (TakesLeading<F, Args, std::make_index_sequence<N>>::value)
        callWith(f, args, std::make_index_sequence<N>{});
    else if constexpr (N > 0)
        callLeading<N - 1>(f, args);
    else
        static_assert(N > 0, "the slot takes none of the signal's leading arguments");
}

} // namespace Detail

// Wraps a slot so that it runs inside the guard, whatever the signal's arguments: the slot
// takes the leading ones it names, as with connect(), or none.
//     connect(button, &QToolButton::clicked, this, App::guard([this] { Connect(); }));
template <typename F> auto guard(F f)
{
    return [f = std::move(f)](auto &&...args) {
        guarded([&] { Detail::callLeading<sizeof...(args)>(f, std::forward_as_tuple(args...)); });
    };
}

} // namespace App
