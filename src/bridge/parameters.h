#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "bridge/command_table.h"
#include "bridge/invocation.h"
#include "support/arguments.h"
#include "support/decode.h"

namespace veltrane {

template <typename Declared, typename F>
class DeclaredHandler;

// One declared argument of a command, decoded by the reader of `T`: its value is a `T`, or a
// `std::optional<T>` for an optional one (absent and null both mean "not given").
template <typename T, Presence P>
struct Parameter {
  using Type = T;
  using Value = std::conditional_t<P == Presence::Required, T, std::optional<T>>;
  ArgumentDeclaration declaration;

  Result<Value> read(const Arguments& args) const {
    if constexpr (P == Presence::Required)
      return args.required<T>(declaration.name);
    else
      return args.optional<T>(declaration.name);
  }
};

// A type whose declarations write a type text of their own, starting with its JSON kind.
template <typename T>
concept DescribedByKind = requires {
  TypeWords<T>::kind;
};
// A record whose type text is written once, next to its reader.
template <typename T>
concept DescribedByRecord = requires {
  TypeWords<T>::text;
};

namespace parameter_detail {

// Not constexpr on purpose: a declaration that reaches it fails to compile, with this name in
// the compiler's message.
void declared_type_text_does_not_start_with_the_json_kind_its_cpp_type_reads();

template <typename T>
consteval std::string_view checked_type(std::string_view type) {
  if (!type.starts_with(TypeWords<T>::kind))
    declared_type_text_does_not_start_with_the_json_kind_its_cpp_type_reads();
  return type;
}

}  // namespace parameter_detail

// The builders of declarations. The type text of a plain type must start with its JSON kind
// ("number", "string", "boolean", "array", "any"); a record's comes from its reader's side.
template <DescribedByKind T>
consteval Parameter<T, Presence::Required> required_argument(std::string_view name, std::string_view type,
                                                             std::string_view example = {}) {
  return {{name, parameter_detail::checked_type<T>(type), Presence::Required, {}, example}};
}

template <DescribedByRecord T>
consteval Parameter<T, Presence::Required> required_argument(std::string_view name,
                                                             std::string_view example = {}) {
  return {{name, TypeWords<T>::text, Presence::Required, {}, example}};
}

template <DescribedByKind T>
consteval Parameter<T, Presence::Optional> optional_argument(std::string_view name, std::string_view type,
                                                             std::string_view when_absent,
                                                             std::string_view example = {}) {
  return {{name, parameter_detail::checked_type<T>(type), Presence::Optional, when_absent, example}};
}

template <DescribedByRecord T>
consteval Parameter<T, Presence::Optional> optional_argument(std::string_view name,
                                                             std::string_view when_absent,
                                                             std::string_view example = {}) {
  return {{name, TypeWords<T>::text, Presence::Optional, when_absent, example}};
}

// A command's declared arguments, in the order they are decoded: the one place their names and
// types are written. The command's table entry and its decoding both come from here.
template <typename... P>
class Parameters {
 public:
  using Values = std::tuple<typename P::Value...>;

  constexpr explicit Parameters(P... parameters) : m_parameters(std::move(parameters)...) {}

  std::vector<ArgumentDeclaration> declarations() const {
    return std::apply(
        [](const auto&... parameter) { return std::vector<ArgumentDeclaration>{parameter.declaration...}; },
        m_parameters);
  }

  // Decodes every argument in declared order; the first that fails answers.
  Result<Values> decode(const Arguments& args) const {
    std::tuple<std::optional<typename P::Value>...> slots;
    std::optional<Error> failure;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (read_into<I>(args, slots, failure), ...);
    }
    (std::index_sequence_for<P...>{});
    if (failure) return std::move(*failure);
    return std::apply([](auto&... slot) { return Values(std::move(*slot)...); }, slots);
  }

 private:
  // Only a handler bound to its declaration decodes a call, so no handler reads what its
  // command does not declare.
  template <typename Declared, typename F>
  friend class DeclaredHandler;

  Result<Values> decode(const Invocation& call) const {
    const auto names = std::apply(
        [](const auto&... parameter) {
          return std::array<std::string_view, sizeof...(P)>{parameter.declaration.name...};
        },
        m_parameters);
    return call.read_arguments(names, [this](const Arguments& args) { return decode(args); });
  }

  template <std::size_t I, typename Slots>
  void read_into(const Arguments& args, Slots& slots, std::optional<Error>& failure) const {
    if (failure) return;
    auto value = std::get<I>(m_parameters).read(args);
    if (!value) {
      failure = value.take_error();
      return;
    }
    std::get<I>(slots).emplace(std::move(value).value());
  }

  std::tuple<P...> m_parameters;
};

template <typename... P>
constexpr Parameters<P...> arguments(P... parameters) {
  return Parameters<P...>(std::move(parameters)...);
}

}  // namespace veltrane
