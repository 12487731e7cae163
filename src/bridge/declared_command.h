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

// The run modes of a command built from its declaration. Each decodes the declared arguments on
// the thread its handler runs on, just before the handler, and answers the first failure.

// On the main thread, as the call is delivered: `Result<...> handler(const Invocation&, values...)`.
inline constexpr auto at_once = []<typename... P, typename F>(Parameters<P...> declared,
                                                              F handler) -> HowItRuns {
  return AtOnce{[declared, handler](const Invocation& call) -> Result<Reply> {
    VELTRANE_TRY(values, declared.decode(call));
    return call_declared(handler, std::move(values), call);
  }};
};

// As a task on the pool, with the same handler shape as `at_once`.
inline constexpr auto as_task = []<typename... P, typename F>(Parameters<P...> declared,
                                                              F handler) -> HowItRuns {
  return AsTask{[declared, handler](const Invocation& call) -> Result<Reply> {
    VELTRANE_TRY(values, declared.decode(call));
    return call_declared(handler, std::move(values), call);
  }};
};

// As a pool task handed the resolver: `void handler(const Invocation&, Resolver, values...)`.
inline constexpr auto as_task_answering_later = []<typename... P, typename F>(Parameters<P...> declared,
                                                                              F handler) -> HowItRuns {
  return AsTaskAnsweringLater{[declared, handler](const Invocation& call, Resolver resolver) {
    auto values = declared.decode(call);
    if (!values) return resolver.reject(values.error());
    call_declared(handler, std::move(values).value(), call, std::move(resolver));
  }};
};

// Finds a target where `find_on` says, then works on it on the main thread:
// `Result<Aimed<Target>> find(const Invocation&, values...)`.
template <typename Target>
constexpr auto on_main_thread(FindOn find_on) {
  return [find_on]<typename... P, typename F>(Parameters<P...> declared, F find) -> HowItRuns {
    return OnMainThread<Target>{find_on, [declared, find](const Invocation& call) -> Result<Aimed<Target>> {
                                  VELTRANE_TRY(values, declared.decode(call));
                                  return call_declared(find, std::move(values), call);
                                }};
  };
}

// One table entry: the name, the declared arguments, what it answers, and how it runs. The
// listed arguments and the handler's decoding come from the same declaration.
template <typename... P, typename How, typename F>
Command command(std::string_view name, Parameters<P...> declared, std::string answer, const How& how,
                F handler) {
  auto listed = declared.declarations();
  return Command{name, std::move(listed), std::move(answer), how(std::move(declared), std::move(handler))};
}

}  // namespace veltrane
