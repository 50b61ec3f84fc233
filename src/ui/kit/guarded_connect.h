#pragma once
// The one guard every handler of the program's windows runs behind.
//
// An exception that leaves a Qt slot is not something Qt can carry: it
// prints "Qt has caught an exception" and the program stops or goes on in
// an unknown state.  RunGuardedHandler runs a handler and, when it throws,
// first runs the recovery step the main window installs (so the window's
// company state is brought back in line with what is really open) and then
// shows "<caption> could not be completed." with the reason through the
// prompt service.  GuardedConnect is QObject::connect with the slot run
// behind that guard, captioned with the title of the receiver's window;
// every form connects its controls through it.
//
// The slot may be a callable or a member function of the receiver, and may
// take the first few of the signal's arguments, as with QObject::connect.

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tv {

// Runs `fn`; an exception is shown captioned `caption` instead of leaving
// the caller.  Nothing is rethrown.
void RunGuardedHandler(std::string_view caption, const std::function<void()>& fn);

// The step run after a handler failed and before its message is shown
// (none: nothing runs).  The main window installs its own while it exists.
void SetHandlerRecovery(std::function<void()> recovery);

// The caption a guarded slot of `receiver` shows: the title of its window
// (or of the first widget among its parents), else the program's name.
std::string HandlerCaption(const QObject* receiver);

namespace guarded_detail {

template <typename F, typename Tuple, std::size_t... I>
void InvokePrefix(F& f, Tuple& args, std::index_sequence<I...>) {
    std::invoke(f, std::get<I>(args)...);
}

// Calls `f` with as many of the leading arguments as it takes.
template <std::size_t N, typename F, typename Tuple>
void InvokeLeading(F& f, Tuple& args) {
    if constexpr ([]<std::size_t... I>(std::index_sequence<I...>) {
                      return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>&...>;
                  }(std::make_index_sequence<N>{})) {
        InvokePrefix(f, args, std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the slot cannot be called with the signal's arguments");
        if constexpr (N > 0) InvokeLeading<N - 1>(f, args);
    }
}

template <typename Receiver, typename Slot>
auto Bind(Receiver* receiver, Slot slot) {
    if constexpr (std::is_member_function_pointer_v<Slot>) {
        return [receiver, slot](auto&&... args)
                   -> decltype(std::invoke(slot, receiver, std::forward<decltype(args)>(args)...)) {
            return std::invoke(slot, receiver, std::forward<decltype(args)>(args)...);
        };
    } else {
        return slot;
    }
}

}  // namespace guarded_detail

// QObject::connect(sender, signal, receiver, slot) with the slot run
// behind RunGuardedHandler.  The connection ends with either object.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection GuardedConnect(Sender* sender, Signal signal, Receiver* receiver, Slot slot,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
    auto bound = guarded_detail::Bind(receiver, std::move(slot));
    const QObject* context = receiver;
    return QObject::connect(
        sender, signal, receiver,
        [context, bound = std::move(bound)](auto... args) mutable {
            auto held = std::make_tuple(args...);
            RunGuardedHandler(HandlerCaption(context),
                              [&] { guarded_detail::InvokeLeading<sizeof...(args)>(bound, held); });
        },
        type);
}

}  // namespace tv
