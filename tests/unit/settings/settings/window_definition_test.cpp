/*
 * Pins the default window definition and the main window's departures from it. To compare whole
 * records, fields turns a definition into a tuple of references, and differing_fields walks two
 * such tuples next to a table of names and collects the names whose values differ. The main window
 * is then held to an exact set of differences, so a new departure fails even if no assertion
 * mentions that field. The member order, the tuple order and the name table have to agree, as
 * names are matched by position alone.
 */
#include "settings/window_definition.h"

#include <array>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// Binding all members fails to compile unless the record has exactly these 66, in this order.
auto fields(const WindowDefinition& d) {
  // Binding by const reference makes each name an alias for the member of d, so nothing is copied
  // here. A member added to or removed from the record stops the build at this line; two members
  // swapped in the record do not, and the names would then silently stand for each other.
  const auto& [label, create, url, user_agent, drag_drop_enabled, center, x, y, width, height, min_width,
               min_height, max_width, max_height, prevent_overflow, resizable, maximizable, minimizable,
               closable, title, fullscreen, focus, focusable, transparent, maximized, visible, decorations,
               always_on_bottom, always_on_top, visible_on_all_workspaces, content_protected, skip_taskbar,
               window_classname, no_redirection_bitmap, theme, title_bar_style, traffic_light_position,
               hidden_title, accept_first_mouse, tabbing_identifier, additional_browser_args, shadow,
               window_effects, incognito, parent, proxy_url, zoom_hotkeys_enabled, browser_extensions_enabled,
               browser_accelerator_keys, use_https_scheme, devtools, background_color, background_throttling,
               javascript_disabled, allow_link_preview, disable_input_accessory_view, data_directory,
               data_store_identifier, profile_identifier, scroll_bar_style,
               limit_navigations_to_app_bound_domains, activity_name, created_by_activity_name,
               requested_by_scene_identifier, general_autofill_enabled, on_new_window] = d;
  // std::tie keeps references, so the tuple is valid only as long as the definition passed in; do
  // not store it or call this on a temporary that ends before the tuple is used. The order must
  // repeat the binding above, because a field's position here selects its name in kFieldNames.
  return std::tie(
      label, create, url, user_agent, drag_drop_enabled, center, x, y, width, height, min_width, min_height,
      max_width, max_height, prevent_overflow, resizable, maximizable, minimizable, closable, title,
      fullscreen, focus, focusable, transparent, maximized, visible, decorations, always_on_bottom,
      always_on_top, visible_on_all_workspaces, content_protected, skip_taskbar, window_classname,
      no_redirection_bitmap, theme, title_bar_style, traffic_light_position, hidden_title, accept_first_mouse,
      tabbing_identifier, additional_browser_args, shadow, window_effects, incognito, parent, proxy_url,
      zoom_hotkeys_enabled, browser_extensions_enabled, browser_accelerator_keys, use_https_scheme, devtools,
      background_color, background_throttling, javascript_disabled, allow_link_preview,
      disable_input_accessory_view, data_directory, data_store_identifier, profile_identifier,
      scroll_bar_style, limit_navigations_to_app_bound_domains, activity_name, created_by_activity_name,
      requested_by_scene_identifier, general_autofill_enabled, on_new_window);
}

constexpr std::array<std::string_view, 66> kFieldNames{"label",
                                                       "create",
                                                       "url",
                                                       "user_agent",
                                                       "drag_drop_enabled",
                                                       "center",
                                                       "x",
                                                       "y",
                                                       "width",
                                                       "height",
                                                       "min_width",
                                                       "min_height",
                                                       "max_width",
                                                       "max_height",
                                                       "prevent_overflow",
                                                       "resizable",
                                                       "maximizable",
                                                       "minimizable",
                                                       "closable",
                                                       "title",
                                                       "fullscreen",
                                                       "focus",
                                                       "focusable",
                                                       "transparent",
                                                       "maximized",
                                                       "visible",
                                                       "decorations",
                                                       "always_on_bottom",
                                                       "always_on_top",
                                                       "visible_on_all_workspaces",
                                                       "content_protected",
                                                       "skip_taskbar",
                                                       "window_classname",
                                                       "no_redirection_bitmap",
                                                       "theme",
                                                       "title_bar_style",
                                                       "traffic_light_position",
                                                       "hidden_title",
                                                       "accept_first_mouse",
                                                       "tabbing_identifier",
                                                       "additional_browser_args",
                                                       "shadow",
                                                       "window_effects",
                                                       "incognito",
                                                       "parent",
                                                       "proxy_url",
                                                       "zoom_hotkeys_enabled",
                                                       "browser_extensions_enabled",
                                                       "browser_accelerator_keys",
                                                       "use_https_scheme",
                                                       "devtools",
                                                       "background_color",
                                                       "background_throttling",
                                                       "javascript_disabled",
                                                       "allow_link_preview",
                                                       "disable_input_accessory_view",
                                                       "data_directory",
                                                       "data_store_identifier",
                                                       "profile_identifier",
                                                       "scroll_bar_style",
                                                       "limit_navigations_to_app_bound_domains",
                                                       "activity_name",
                                                       "created_by_activity_name",
                                                       "requested_by_scene_identifier",
                                                       "general_autofill_enabled",
                                                       "on_new_window"};

// Returns the names of the fields in which two definitions differ, and an empty set when they are
// equal. The views in the set point at string literals, so they outlive both definitions.
std::set<std::string_view> differing_fields(const WindowDefinition& a, const WindowDefinition& b) {
  // Both tuples refer into a and b, which live until the function returns.
  auto left = fields(a);
  auto right = fields(b);
  // Ties the tuple to the name table by count only; it cannot notice entries in the wrong order.
  static_assert(std::tuple_size_v<decltype(left)> == kFieldNames.size());
  std::set<std::string_view> names;
  // Tuple elements can only be picked by a constant index, so a plain loop will not do. The lambda
  // receives the indices 0 to 65 as a pack, and the comma fold runs one comparison for each: index
  // 8 compares the widths and, when they differ, inserts "width". Both arms of the conditional are
  // void so that their types match. Every field type needs an equality operator, or this does not
  // compile.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((std::get<I>(left) == std::get<I>(right) ? void() : void(names.insert(kFieldNames[I]))), ...);
  }
  (std::make_index_sequence<kFieldNames.size()>{});
  return names;
}

TEST(WindowDefinitionTest, MainDiffersFromTheDefaultInExactlySixFields) {
  const WindowDefinition main = main_window_definition();
  // The sets must match both ways: a field that differs without being listed fails, and so does a
  // listed field that has gone back to its default. Changing another field of the main window
  // means adding its name here.
  const std::set<std::string_view> expected{"center", "width", "height", "min_width", "min_height", "title"};
  EXPECT_EQ(differing_fields(main, WindowDefinition{}), expected);

  // The set above proves only that these fields differ; the values themselves are fixed here. For
  // min_width, for instance, the difference is between an absent limit and 900.
  EXPECT_TRUE(main.center);
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 850);
  EXPECT_EQ(main.min_width, 900);
  EXPECT_EQ(main.min_height, 650);
  EXPECT_EQ(main.title, "Veltrane - AI Protection");
}

TEST(WindowDefinitionTest, DefaultsOfADefinitionThatLeavesEverythingOut) {
  // Nothing is set, so each value read below comes from the record's own defaults. The main window
  // inherits them for the fields it does not override, so a changed default changes that window
  // too.
  const WindowDefinition d;
  EXPECT_EQ(d.label, "main");
  EXPECT_TRUE(d.create);
  // The default address is the index page, which resolves to the frontend's base address, so a
  // window that names no page opens there.
  EXPECT_EQ(d.url, ContentAddress{PagePath{"index.html"}});
  EXPECT_EQ(d.width, 800);
  EXPECT_EQ(d.height, 600);
  EXPECT_EQ(d.title, "Shell App");
  // These are absent, not zero or false, so a definition that leaves them out can be told from one
  // that sets them.
  EXPECT_FALSE(d.min_width.has_value());
  EXPECT_FALSE(d.max_width.has_value());
  EXPECT_FALSE(d.theme.has_value());
  EXPECT_FALSE(d.devtools.has_value());
  EXPECT_EQ(d.title_bar_style, TitleBarStyle::Visible);
  EXPECT_EQ(d.scroll_bar_style, ScrollBarStyle::Default);
  // The flags are joined, so a failure tells only that one of them is false, not which; split the
  // expression to find it.
  EXPECT_TRUE(d.drag_drop_enabled && d.resizable && d.maximizable && d.minimizable && d.closable && d.focus &&
              d.focusable && d.visible && d.decorations && d.shadow && d.browser_accelerator_keys &&
              d.allow_link_preview && d.general_autofill_enabled);
  // Joined with || under EXPECT_FALSE, so a single flag that defaults to true fails the whole
  // check.
  EXPECT_FALSE(d.center || d.fullscreen || d.transparent || d.maximized || d.always_on_top ||
               d.always_on_bottom || d.skip_taskbar || d.incognito || d.zoom_hotkeys_enabled ||
               d.use_https_scheme || d.javascript_disabled);
}

}  // namespace
}  // namespace veltrane
