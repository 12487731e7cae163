#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/command_call.h"
#include "bridge/json_members.h"
#include "shell/application.h"
#include "shell/webview.h"
#include "shell/window.h"
#include "support/arguments.h"

namespace veltrane {

class Dispatcher;
template <typename... P>
class Parameters;

// One routed call as a handler sees it, on any thread. Only the dispatcher makes these, after the
// access check. It holds the caller weakly, so a task never keeps a web view alive. Handlers get
// their arguments decoded by their command's declaration, never by reading the call themselves.
class Invocation {
 public:
  // The command name without the plug-in part.
  const std::string& command() const { return m_command; }
  const Headers& headers() const { return m_headers; }
  // The calling web view and its window; null once they are gone (never on the delivering thread).
  std::shared_ptr<Webview> webview() const { return m_webview.lock(); }
  std::shared_ptr<Window> window() const { return m_window.lock(); }
  const std::weak_ptr<Webview>& weak_webview() const { return m_webview; }
  const std::weak_ptr<Window>& weak_window() const { return m_window; }
  // Taken when the call arrived, so they hold on any thread.
  const std::string& webview_label() const { return m_webview_label; }
  std::uint64_t document() const { return m_document; }
  Application& app() const { return *m_app; }

 private:
  friend class Dispatcher;
  template <typename... P>
  friend class Parameters;

  // Hands `read` the call's arguments; of a body kept as text, only the members `names` are built.
  template <typename Read>
  auto read_arguments(std::span<const std::string_view> names, Read read) const {
    if (const auto* text = std::get_if<CheckedJsonText>(&m_args))
      return read(Arguments(m_command, json_members(text->view(), names)));
    return read(std::get<Arguments>(m_args));
  }

  // A built body is read as it is; a checked text is kept for read_arguments to build from.
  static std::variant<Arguments, CheckedJsonText> arguments_of(std::string command, CallPayload body) {
    if (auto* text = std::get_if<CheckedJsonText>(&body)) return std::move(*text);
    if (auto* json = std::get_if<Json>(&body)) return Arguments(std::move(command), std::move(*json));
    return Arguments(std::move(command), std::move(std::get<Bytes>(body)));
  }

  Invocation(std::string command, CallPayload body, Headers headers, const std::shared_ptr<Webview>& webview,
             Application& app)
      : m_command(command),
        m_args(arguments_of(std::move(command), std::move(body))),
        m_headers(std::move(headers)),
        m_webview(webview),
        m_window(webview->window()),
        m_webview_label(webview->label()),
        m_document(webview->document()),
        m_app(&app) {}

  std::string m_command;
  std::variant<Arguments, CheckedJsonText> m_args;
  Headers m_headers;
  std::weak_ptr<Webview> m_webview;
  std::weak_ptr<Window> m_window;
  std::string m_webview_label;
  std::uint64_t m_document;
  Application* m_app;
};

}  // namespace veltrane
