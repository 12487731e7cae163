#pragma once

#include <memory>
#include <string>

#include "bridge/command_call.h"
#include "bridge/resolver.h"
#include "shell/application.h"
#include "shell/webview.h"
#include "shell/window.h"
#include "support/arguments.h"

namespace veltrane {

// One routed call as a family sees it. Only the dispatcher makes these, after the access check.
class Invocation {
 public:
  Invocation(std::string command, CallBody body, Headers headers, std::shared_ptr<Webview> webview,
             Application& app, Resolver resolver)
      : m_command(command),
        m_args(std::move(command), std::move(body)),
        m_headers(std::move(headers)),
        m_webview(std::move(webview)),
        m_app(app),
        m_resolver(std::move(resolver)) {}

  // The command name without the plug-in part.
  const std::string& command() const { return m_command; }
  const Arguments& args() const { return m_args; }
  const Headers& headers() const { return m_headers; }
  // The calling web view and its window (the window may be gone already).
  const std::shared_ptr<Webview>& webview() const { return m_webview; }
  std::shared_ptr<Window> window() const { return m_webview->window(); }
  Application& app() const { return m_app; }

  Resolver& resolver() { return m_resolver; }
  // For commands that answer later, from a task or the main thread.
  Resolver take_resolver() { return std::move(m_resolver); }

 private:
  std::string m_command;
  Arguments m_args;
  Headers m_headers;
  std::shared_ptr<Webview> m_webview;
  Application& m_app;
  Resolver m_resolver;
};

}  // namespace veltrane
