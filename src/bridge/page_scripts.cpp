#include "bridge/page_scripts.h"

#include <fmt/format.h>

#include "bridge_scripts_js.h"
#include "event_scripts_js.h"
#include "support/json.h"

namespace veltrane {

namespace {

// A script file that is a function expression, called with its values as one JSON literal and,
// when named, a value of the enclosing script's.
std::string call_with(std::string_view function_script, const Json& values, std::string_view shared = {}) {
  std::string script(function_script);
  script += "(";
  script += values.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (!shared.empty()) {
    script += ", ";
    script += shared;
  }
  script += ");\n";
  return script;
}

// The payload of a call that gives none, shared by `invoke` and the transport and out of every
// page's reach: the transport can tell it from any object a page hands over.
constexpr std::string_view kDefaultPayload = "defaultPayload";

}  // namespace

PageScripts::PageScripts(std::string_view invoke_key, const std::vector<std::unique_ptr<Plugin>>& plugins) {
  m_transport = fmt::format("const {} = Object.freeze({{ __proto__: null }});\n", kDefaultPayload);
  m_transport += call_with(js::transport_js, Json{{"invokeKey", std::string(invoke_key)}}, kDefaultPayload);
  // No prototype freezing: the security settings leave the page's prototypes writable.
  m_main = call_with(js::pattern_js, Json{{"pattern", "brownfield"}});
  m_main += call_with(js::ipc_js, Json::object());
  m_main += call_with(js::core_js, Json::object(), kDefaultPayload);
  m_main += js::event_delivery_js;
  for (const auto& plugin : plugins)
    if (auto script = plugin->page_script(); !script.empty()) m_plugin_scripts.push_back(std::move(script));
}

std::vector<std::string> PageScripts::for_webview(std::string_view window_label,
                                                  std::string_view webview_label) const {
  std::vector<std::string> scripts;
  scripts.reserve(2 + m_plugin_scripts.size());
  scripts.emplace_back(js::bootstrap_js);
  // The transport, the labels and the main part run in that order, in one scope with the value
  // that the transport and `invoke` share.
  std::string bridge = "(function () {\n" + m_transport;
  bridge += call_with(js::metadata_js, Json{{"windowLabel", std::string(window_label)},
                                            {"webviewLabel", std::string(webview_label)}});
  bridge += m_main;
  bridge += "\n})();\n";
  scripts.push_back(std::move(bridge));
  scripts.insert(scripts.end(), m_plugin_scripts.begin(), m_plugin_scripts.end());
  return scripts;
}

}  // namespace veltrane
