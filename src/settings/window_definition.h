#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "settings/content_address.h"
#include "settings/theme.h"
#include "support/url.h"

namespace veltrane {

// A margin, in logical pixels, that a window keeps from the edges of its monitor's work area.
struct OverflowMargin {
  double width = 0;
  double height = 0;
  bool operator==(const OverflowMargin&) const = default;
};

enum class OverflowGuard { Off, On };

// Whether a window is kept inside its monitor's work area, and with what margin.
using PreventOverflow = std::variant<OverflowGuard, OverflowMargin>;

enum class TitleBarStyle { Visible, Transparent, Overlay };

// Where the title-bar buttons sit on desktops that place them freely, in logical pixels.
struct TrafficLightPosition {
  double x = 0;
  double y = 0;
  bool operator==(const TrafficLightPosition&) const = default;
};

struct RgbaColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 0;
  bool operator==(const RgbaColor&) const = default;
};

enum class WindowEffect { Blur, Acrylic, Mica, Tabbed, Vibrancy };
enum class WindowEffectState { FollowsWindowActiveState, Active, Inactive };

// Compositor effects behind a transparent window. Linux has no equivalent; carried unchanged.
struct WindowEffects {
  std::vector<WindowEffect> effects;
  std::optional<WindowEffectState> state;
  std::optional<double> radius;
  std::optional<RgbaColor> color;
  bool operator==(const WindowEffects&) const = default;
};

// What the web engine may do with a page that is in the background.
enum class BackgroundThrottling { Disabled, Suspend, Throttle };

enum class ScrollBarStyle { Default, FluentOverlay };

// What happens when a page asks for a new window.
enum class NewWindowPolicy { Allow, Deny };

// 16 bytes naming a web data store or profile.
using StoreIdentifier = std::array<std::uint8_t, 16>;

// One window and its web view. Members are in the order of the settings record; the initialisers
// are the values a definition takes for anything it leaves out. Lengths are logical pixels.
struct WindowDefinition {
  std::string label = "main";
  bool create = true;
  ContentAddress url = PagePath{"index.html"};
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = "Shell App";
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  bool no_redirection_bitmap = false;
  std::optional<Theme> theme;  // none: follow the desktop
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<TrafficLightPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;  // label of the parent window
  std::optional<Url> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool browser_accelerator_keys = true;
  bool use_https_scheme = false;
  std::optional<bool> devtools;  // none: the build's default
  std::optional<RgbaColor> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::filesystem::path> data_directory;
  std::optional<StoreIdentifier> data_store_identifier;
  std::optional<StoreIdentifier> profile_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  bool limit_navigations_to_app_bound_domains = false;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  bool general_autofill_enabled = true;
  std::optional<NewWindowPolicy> on_new_window;

  bool operator==(const WindowDefinition&) const = default;
};

// The definition of the one window this program opens.
WindowDefinition main_window_definition();

}  // namespace veltrane
