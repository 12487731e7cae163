#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace veltrane {

// A failure as the page or the log sees it: one message text.
struct Error {
  std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : m_value(std::in_place_index<1>, std::move(error)) {}
  // From a result of a narrower value type, such as a JSON value where a reply is expected.
  template <typename U>
    requires(!std::is_same_v<U, T> && std::is_constructible_v<T, U &&>)
  Result(Result<U> other)
      : m_value(other ? std::variant<T, Error>(std::in_place_index<0>, std::move(other).value())
                      : std::variant<T, Error>(std::in_place_index<1>, other.take_error())) {}

  bool ok() const { return m_value.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(m_value); }
  const T& value() const& { return std::get<0>(m_value); }
  T&& value() && { return std::get<0>(std::move(m_value)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<1>(m_value); }
  Error&& take_error() { return std::get<1>(std::move(m_value)); }

 private:
  std::variant<T, Error> m_value;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : m_error(std::move(error)), m_failed(true) {}

  bool ok() const { return !m_failed; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return m_error; }
  Error&& take_error() { return std::move(m_error); }

 private:
  Error m_error;
  bool m_failed = false;
};

}  // namespace veltrane

// Propagates the error of a Result-returning expression, else yields its value.
#define VELTRANE_TRY(var, expr)                         \
  auto var##_result = (expr);                           \
  if (!var##_result) return var##_result.take_error();  \
  auto var = std::move(var##_result).value()
