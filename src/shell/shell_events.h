#pragma once

namespace veltrane {

// What the windowing layer reports about a window or a web view; the bridge turns these into
// page events. Payloads are in physical pixels.
enum class ShellEvent {
  Resized,         // {"width", "height"}
  Moved,           // {"x", "y"}
  CloseRequested,  // null
  Destroyed,       // null
  Focused,         // null
  Blurred,         // null
  ScaleChanged,    // {"scaleFactor", "size": {"width", "height"}}
  ThemeChanged,    // "light" | "dark"
  DragEnter,       // {"paths", "position": {"x", "y"}}
  DragOver,        // {"position"}
  DragDrop,        // {"paths", "position"}
  DragLeave,       // null
};

}  // namespace veltrane
