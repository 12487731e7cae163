/*
 * Stands in for live web views in event tests and turns the scripts they receive back into values.
 * FakeWebviews registers a recorder under a label, and the function from lookup() lets an EventBus
 * find it. The recorder stores scripts until a test drains them, and the two helpers at the end
 * parse their arguments, so tests compare JSON rather than script text. The registry and each
 * recorder lock a mutex of their own.
 */
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/event_bus.h"
#include "support/json.h"
#include "support/script_target.h"

namespace veltrane::testing {

// A web view that only records the scripts handed to it.
class RecordingWebview : public ScriptTarget {
 public:
  explicit RecordingWebview(std::string label) : m_label(std::move(label)) {}
  const std::string& label() const override { return m_label; }
  void evaluate_script(std::string script) override {
    std::lock_guard lock(m_mutex);
    m_scripts.push_back(std::move(script));
  }
  std::vector<std::string> take_scripts() {
    std::lock_guard lock(m_mutex);
    // The exchange leaves an empty list behind, so a second call returns only the scripts that
    // arrived since the first.
    return std::exchange(m_scripts, {});
  }

 private:
  std::string m_label;
  std::mutex m_mutex;
  std::vector<std::string> m_scripts;
};

// The live web views an EventBus looks its pages up in.
class FakeWebviews {
 public:
  std::shared_ptr<RecordingWebview> open(const std::string& label) {
    auto webview = std::make_shared<RecordingWebview>(label);
    std::lock_guard lock(m_mutex);
    // Opening a label again replaces its entry. The earlier recorder lives on while a test holds
    // its pointer, but lookups no longer reach it.
    m_live[label] = webview;
    return webview;
  }
  void close(const std::string& label) {
    std::lock_guard lock(m_mutex);
    m_live.erase(label);
  }
  EventBus::WebviewLookup lookup() {
    // The closure holds `this`, so this object must outlive every use of the returned function.
    // The shared_ptr it hands out keeps a recorder alive even if close() runs right afterwards.
    return [this](std::string_view label) -> std::shared_ptr<ScriptTarget> {
      std::lock_guard lock(m_mutex);
      auto it = m_live.find(std::string(label));
      return it == m_live.end() ? nullptr : it->second;
    };
  }

 private:
  std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<RecordingWebview>> m_live;
};

// The arguments a generated script passes to its fixed page function `function_text`.
inline Json script_arguments(const std::string& script, std::string_view function_text) {
  const auto prefix = std::string(function_text) + "(";
  EXPECT_TRUE(script.starts_with(prefix) && script.ends_with(");")) << script;
  // EXPECT_TRUE does not leave the function, so the condition is tested again before the substr
  // arithmetic relies on it.
  if (!script.starts_with(prefix) || !script.ends_with(");")) return Json::array();
  const auto inner = script.substr(prefix.size(), script.size() - prefix.size() - 2);
  return Json::parse("[" + inner + "]");
}

// The envelope and the listener ids of a delivery script, with runs of ids written out.
inline std::pair<Json, std::vector<EventId>> delivery_arguments(const std::string& script) {
  constexpr std::string_view kCall = "window.__internal_unstable_listeners_function_id__(";
  const auto open = script.rfind(kCall);
  EXPECT_TRUE(open != std::string::npos && script.ends_with(");")) << script;
  if (open == std::string::npos || !script.ends_with(");")) return {};
  const auto start = open + kCall.size();
  const auto args = Json::parse("[" + script.substr(start, script.size() - start - 2) + "]");
  std::vector<EventId> ids;
  // Runs are a flat list of pairs, first id then count: [5, 3, 9, 1] becomes 5, 6, 7, 9.
  if (args.at(1).is_object()) {
    const auto& runs = args.at(1).at("runs");
    for (std::size_t i = 0; i + 1 < runs.size(); i += 2)
      for (EventId n = 0; n < runs[i + 1].get<EventId>(); ++n) ids.push_back(runs[i].get<EventId>() + n);
  } else {
    ids = args.at(1).get<std::vector<EventId>>();
  }
  return {args.at(0), ids};
}

}  // namespace veltrane::testing
