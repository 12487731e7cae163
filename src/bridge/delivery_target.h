#pragma once

#include <string>
#include <string_view>

#include "support/decode.h"
#include "support/json.h"

namespace veltrane {

// Whose listeners an emission is for, or, on a listener, which emissions it wants.
struct DeliveryTarget {
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };

  Kind kind = Kind::Any;
  std::string label;  // empty for Any and App

  static DeliveryTarget any() { return {Kind::Any, {}}; }
  static DeliveryTarget app() { return {Kind::App, {}}; }
  static DeliveryTarget any_label(std::string label) { return {Kind::AnyLabel, std::move(label)}; }
  static DeliveryTarget window(std::string label) { return {Kind::Window, std::move(label)}; }
  static DeliveryTarget webview(std::string label) { return {Kind::Webview, std::move(label)}; }
  static DeliveryTarget webview_window(std::string label) { return {Kind::WebviewWindow, std::move(label)}; }

  static bool has_label(Kind kind) { return kind != Kind::Any && kind != Kind::App; }

  // {"kind": "Window", "label": "main"}; kinds without a label have no "label" member.
  Json to_json() const;

  bool operator==(const DeliveryTarget&) const = default;
};

std::string_view kind_name(DeliveryTarget::Kind kind);

// Internally tagged on "kind", as the page sends it.
template <>
struct Decoder<DeliveryTarget> {
  static Result<DeliveryTarget> decode(const Json& value);
};
template <>
struct TypeWords<DeliveryTarget> {
  static constexpr std::string_view text =
      "object: a delivery target {\"kind\": \"Any\", \"AnyLabel\", \"App\", \"Window\", \"Webview\" or "
      "\"WebviewWindow\", \"label\": string, for the kinds that name one}";
};

// The listeners one emission is for.
class Audience {
 public:
  // Every listener (emit, and emit_to with target Any).
  static Audience everyone() { return Audience(Scope::Everyone, DeliveryTarget::any()); }
  // emit_to with the given target.
  static Audience to(DeliveryTarget target);
  // Events of one window: its Window and WebviewWindow listeners.
  static Audience window(std::string label) {
    return Audience(Scope::Window, DeliveryTarget::window(std::move(label)));
  }
  // Events of one web view: its Webview and WebviewWindow listeners.
  static Audience webview(std::string label) {
    return Audience(Scope::Webview, DeliveryTarget::webview(std::move(label)));
  }

  // Whether the listener's own target names this audience; a listener with target Any does not count
  // (except for `everyone`, which names every listener).
  bool names(const DeliveryTarget& listener) const;
  // Whether the emission reaches every listener, whatever its target.
  bool reaches_everyone() const { return m_scope == Scope::Everyone; }
  // Whether the emission reaches the listener: listeners with target Any hear every emission.
  bool reaches(const DeliveryTarget& listener) const {
    return listener.kind == DeliveryTarget::Kind::Any || names(listener);
  }

 private:
  enum class Scope { Everyone, To, Window, Webview };
  Audience(Scope scope, DeliveryTarget target) : m_scope(scope), m_target(std::move(target)) {}

  Scope m_scope;
  DeliveryTarget m_target;
};

}  // namespace veltrane
