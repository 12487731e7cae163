#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/plugin.h"

namespace veltrane {

// The bridge's scripts for every document of a web view's top-level frame, in installation
// order. The transport and the main part are rendered once per process and put together with the
// web view's labels once per web view.
class PageScripts {
 public:
  PageScripts(std::string_view invoke_key, const std::vector<std::unique_ptr<Plugin>>& plugins);

  std::vector<std::string> for_webview(std::string_view window_label, std::string_view webview_label) const;

 private:
  std::string m_transport;
  std::string m_main;
  std::vector<std::string> m_plugin_scripts;
};

}  // namespace veltrane
