#pragma once

#include <functional>
#include <memory>

#include "settings/theme.h"
#include "settings/window_definition.h"

namespace veltrane {

class Application;

// The desktop's colour scheme, followed on a thread of its own: that thread connects to the
// session bus, subscribes to the portal's changes (each is handed to the main loop, which applies
// it) and asks the portal on request. Nothing waits for the bus: a bus that has not let us in
// within the 5-second limit counts as no bus, and without one windows keep the theme they opened
// with. Any thread unless a method says otherwise.
class ThemeWatch {
 public:
  ThemeWatch();
  // Cancels what is still asked of the bus (those reads answer light) and ends the thread.
  ~ThemeWatch();
  ThemeWatch(const ThemeWatch&) = delete;
  ThemeWatch& operator=(const ThemeWatch&) = delete;

  // Waits, before a web view is made, until connecting to the bus has ended: at most the 5-second
  // limit, a few milliseconds for a live bus. Making a web view has the toolkit connect to the
  // same bus without any limit; it finds our connection ready (a bus that never answers was
  // replaced at start-up, see refuse_silent_session_bus()). Main thread.
  void hold_toolkit_until_bus_settles();

  // Asks the portal for the colour scheme. `done` runs once, on the watch thread, within 5 seconds
  // of the call: light when the bus, the portal or the reply fails or the limit passes first.
  void read(std::function<void(Theme)> done);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The toolkit's dark-variant preference for a new window: its definition's theme, else the
// desktop's as last heard until `watch` has read it afresh (light before anything was heard).
// Main thread.
void apply_window_theme(ThemeWatch& watch, const WindowDefinition& definition);

// Sets the dark-variant preference and raises the theme-changed event for every window. Main thread.
void apply_theme(Application& app, Theme theme);

}  // namespace veltrane
