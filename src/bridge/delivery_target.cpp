/*
 * Converts delivery targets to and from tagged JSON and decides which listeners an emission is
 * for. Encoding and decoding read the same name table, so the two directions stay in step. An
 * Audience pairs a scope with a target: the fixed scopes settle the answer by themselves, while
 * the scope To goes on to compare by the target's kind.
 */
#include "bridge/delivery_target.h"

#include <array>

namespace veltrane {

namespace {

using Kind = DeliveryTarget::Kind;

// Indexed by the numeric value of Kind, and decode turns a position back into a Kind, so the order
// here must follow the enumerators.
constexpr std::array<std::string_view, 6> kKindNames = {"Any",    "AnyLabel", "App",
                                                        "Window", "Webview",  "WebviewWindow"};

}  // namespace

std::string_view kind_name(Kind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}

Json DeliveryTarget::to_json() const {
  Json json = {{"kind", kind_name(kind)}};
  if (has_label(kind)) json["label"] = label;
  return json;
}

Result<DeliveryTarget> Decoder<DeliveryTarget>::decode(const Json& value) {
  if (!value.is_object()) return invalid_type(value, "internally tagged enum DeliveryTarget");
  auto tag = value.find("kind");
  if (tag == value.end()) return missing_field("kind");
  if (!tag->is_string()) return invalid_type(*tag, "variant identifier");
  const auto& name = tag->get_ref<const std::string&>();
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] != name) continue;
    auto kind = static_cast<Kind>(i);
    // A label sent along with Any or App is ignored rather than refused, which keeps the label
    // empty for those kinds.
    if (!DeliveryTarget::has_label(kind)) return DeliveryTarget{kind, {}};
    auto label = decode_field<std::string>(value, "label");
    if (!label) return label.take_error();
    return DeliveryTarget{kind, std::move(label).value()};
  }
  return unknown_variant(name, kKindNames);
}

Audience Audience::to(DeliveryTarget target) {
  if (target.kind == Kind::Any) return everyone();
  return Audience(Scope::To, std::move(target));
}

bool Audience::names(const DeliveryTarget& listener) const {
  const auto kind = listener.kind;
  // Compared only where the kind leaves it open: an emission walks every listener of its event.
  auto same_label = [&] { return listener.label == m_target.label; };
  switch (m_scope) {
    case Scope::Everyone:
      return true;
    case Scope::Window:
      return (kind == Kind::Window || kind == Kind::WebviewWindow) && same_label();
    case Scope::Webview:
      return (kind == Kind::Webview || kind == Kind::WebviewWindow) && same_label();
    case Scope::To:
      break;
  }
  switch (m_target.kind) {
    case Kind::Any:
      return true;
    case Kind::App:
      return kind == Kind::App;
    case Kind::AnyLabel:
      return kind != Kind::Any && kind != Kind::App && same_label();
    case Kind::Window:
    case Kind::Webview:
    case Kind::WebviewWindow:
      // A target Window "main" names Window and AnyLabel listeners labelled "main", but not a
      // WebviewWindow one. The scope Window above does the reverse with those last two.
      return (kind == m_target.kind || kind == Kind::AnyLabel) && same_label();
  }
  return false;
}

}  // namespace veltrane
