#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/scheme_request.h"
#include "shell/shell_events.h"
#include "support/json.h"

namespace veltrane {

class Application;
class Webview;
class Window;

// The script-message handler on which the documents of a web view say who they are.
inline constexpr char kDocumentMessageHandler[] = "__SHELL_DOCUMENT__";

// One commit of a web view's top-level frame: the document's number, and the entry of the
// history that it shows among the entries the history holds now. An entry keeps its number for
// as long as it stays in the history.
struct DocumentCommit {
  std::uint64_t document = 0;
  std::uint64_t entry = 0;
  std::vector<std::uint64_t> history;
};

// The seam between the windowing layer and the bridge: the shell calls these on the main
// thread; the bridge answers pages, routes calls and raises events.
class ShellHooks {
 public:
  virtual ~ShellHooks() = default;

  // Scripts installed, in order, into every document of a new web view's top-level frame,
  // after the web-view layer's own script.
  virtual std::vector<std::string> page_scripts(const Webview& webview) = 0;

  // A request on the "ipc" scheme.
  virtual void on_ipc_request(SchemeRequest request) = 0;
  // A text posted on the web view's "ipc" script-message channel.
  virtual void on_script_message(Webview& webview, std::string message) = 0;

  // Whether a page wants to decide about closing this window itself.
  virtual bool keeps_window_open(Window& window) = 0;

  // `webview` is set when the web view itself reported the event.
  virtual void on_shell_event(ShellEvent event, Window& window, Webview* webview, const Json& payload) = 0;

  virtual void on_window_created(Window& window) = 0;
  virtual void on_webview_created(Webview& webview) = 0;
  // The web view's top-level frame committed a document (navigation, reload, recovery, or one
  // the engine restored from its page cache); what the page recorded for the one before stops
  // counting, and may count again if that one comes back.
  virtual void on_document_committed(Webview& webview, const DocumentCommit& commit) = 0;
  // A text posted on the web view's document channel, where documents say who they are.
  virtual void on_document_message(Webview& webview, std::string message) = 0;
  // Called while the window and its web views still answer their labels.
  virtual void on_window_destroyed(Window& window) = 0;
};

}  // namespace veltrane
