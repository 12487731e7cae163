#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bridge/command_table.h"
#include "bridge/invocation.h"
#include "bridge/parameters.h"
#include "bridge/resolver.h"

namespace veltrane {

// The parameter types of a handler: a function pointer or a callable with one call operator.
template <typename F>
struct HandlerSignature : HandlerSignature<decltype(&F::operator())> {};
template <typename R, typename... A>
struct HandlerSignature<R (*)(A...)> {
  using Parameters = std::tuple<std::remove_cvref_t<A>...>;
};
template <typename R, typename C, typename... A>
struct HandlerSignature<R (C::*)(A...) const> {
  using Parameters = std::tuple<std::remove_cvref_t<A>...>;
};
template <typename R, typename C, typename... A>
struct HandlerSignature<R (C::*)(A...)> {
  using Parameters = std::tuple<std::remove_cvref_t<A>...>;
};

// Calls `handler` with what its run mode hands it (`lead`), then the decoded values. Its
// parameters must be exactly those: a handler that takes another type, or the declared
// arguments in another order, does not compile.
template <typename F, typename... V, typename... Lead>
decltype(auto) call_declared(const F& handler, std::tuple<V...>&& values, Lead&&... lead) {
  static_assert(std::is_same_v<typename HandlerSignature<F>::Parameters,
                               std::tuple<std::remove_cvref_t<Lead>..., V...>>,
                "a handler takes what its run mode hands it, then the values of its declared arguments, in "
                "declared order");
  return std::apply(
      [&](auto&&... value) { return handler(std::forward<Lead>(lead)..., std::move(value)...); },
      std::move(values));
}

template <typename... P, typename How, typename F>
Command command(std::string_view name, Parameters<P...> declared, std::string answer, const How& how,
                F handler);

// A handler bound to its command's declaration, as its run mode holds it. Only `command` makes
// one, so a run mode decodes exactly what the table lists.
template <typename Declared, typename F>
class DeclaredHandler {
 public:
  // Decodes the declared arguments of `call` in declared order, then calls the handler with
  // `lead` (what the run mode hands it) and the values. The first argument that fails answers
  // in place of the handler: as the error of the handler's `Result`, or as a failed
  // `Result<void>` for a handler that answers by itself (its lead, such as a resolver, is then
  // left untouched).
  template <typename... Lead>
  auto run(const Invocation& call, Lead&&... lead) const {
    using Answer = decltype(call_declared(m_handler, std::declval<typename Declared::Values>(),
                                          std::forward<Lead>(lead)...));
    auto values = m_declared.decode(call);
    if constexpr (std::is_void_v<Answer>) {
      if (!values) return Result<void>(values.take_error());
      call_declared(m_handler, std::move(values).value(), std::forward<Lead>(lead)...);
      return Result<void>();
    } else {
      if (!values) return Answer(values.take_error());
      return call_declared(m_handler, std::move(values).value(), std::forward<Lead>(lead)...);
    }
  }

 private:
  template <typename... P, typename How, typename G>
  friend Command command(std::string_view name, Parameters<P...> declared, std::string answer, const How& how,
                         G handler);

  DeclaredHandler(Declared declared, F handler)
      : m_declared(std::move(declared)), m_handler(std::move(handler)) {}

  Declared m_declared;
  F m_handler;
};

// The run modes of a command built from its declaration. Each is handed the bound handler and
// runs it on the thread the handler runs on, so the arguments are decoded there, just before.

// On the main thread, as the call is delivered: `Result<...> handler(const Invocation&, values...)`.
inline constexpr auto at_once = [](auto handler) -> HowItRuns {
  return AtOnce{[handler](const Invocation& call) -> Result<Reply> { return handler.run(call, call); }};
};

// As a task on the pool, with the same handler shape as `at_once`.
inline constexpr auto as_task = [](auto handler) -> HowItRuns {
  return AsTask{[handler](const Invocation& call) -> Result<Reply> { return handler.run(call, call); }};
};

// As a pool task handed the resolver: `void handler(const Invocation&, Resolver, values...)`.
inline constexpr auto as_task_answering_later = [](auto handler) -> HowItRuns {
  return AsTaskAnsweringLater{[handler](const Invocation& call, Resolver resolver) {
    // The resolver moves into the handler only once the arguments are decoded.
    if (auto ran = handler.run(call, call, std::move(resolver)); !ran) resolver.reject(ran.error());
  }};
};

// Finds a target where `find_on` says, then works on it on the main thread:
// `Result<Aimed<Target>> find(const Invocation&, values...)`.
template <typename Target>
constexpr auto on_main_thread(FindOn find_on) {
  return [find_on](auto find) -> HowItRuns {
    return OnMainThread<Target>{
        find_on, [find](const Invocation& call) -> Result<Aimed<Target>> { return find.run(call, call); }};
  };
}

// One table entry: the name, the declared arguments, what it answers, and how it runs. The
// listed arguments and the handler's decoding come from the same declaration.
template <typename... P, typename How, typename F>
Command command(std::string_view name, Parameters<P...> declared, std::string answer, const How& how,
                F handler) {
  auto listed = declared.declarations();
  return Command{name, std::move(listed), std::move(answer),
                 how(DeclaredHandler<Parameters<P...>, F>(std::move(declared), std::move(handler)))};
}

}  // namespace veltrane
