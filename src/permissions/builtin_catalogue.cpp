/*
 * Holds the built-in plug-in manifests as constant tables: for each family, the commands it knows
 * and the permissions in its default set. One array ties each pair of lists to a manifest key and
 * says whether the umbrella set includes that manifest, and builtin_manifests() hands out a view
 * of it. A command missing from its family's default list stays known but has to be granted by
 * naming its permission in a capability.
 */
#include "permissions/builtin_catalogue.h"

#include <array>
#include <string_view>

namespace veltrane {

namespace {

// Each command name gives the permissions allow-<name> and deny-<name> (underscores as hyphens);
// a command is granted when its allow- permission is a member of its manifest's default set.

constexpr std::string_view kPathCommands[] = {
    "basename",  "dirname", "extname",           "is_absolute",          "join",
    "normalize", "resolve", "resolve_directory", "resolve_external_bin",
};
// All nine path commands are granted by default. The order of members does not affect what is
// granted, but a repeated member would store its entry twice under the same command key. A member
// that names neither a set nor a permission makes the whole expansion fail, so a misspelt name
// costs the entire grant and not just one command.
constexpr std::string_view kPathDefaults[] = {
    "allow-resolve-directory",
    "allow-resolve-external-bin",
    "allow-resolve",
    "allow-normalize",
    "allow-join",
    "allow-dirname",
    "allow-extname",
    "allow-basename",
    "allow-is-absolute",
};

constexpr std::string_view kEventCommands[] = {"emit", "emit_to", "listen", "unlisten"};
// Covers all four event commands, so a page granted this set can both send and receive events.
constexpr std::string_view kEventDefaults[] = {"allow-listen", "allow-unlisten", "allow-emit",
                                               "allow-emit-to"};

// Names need to be unique only within one family. The table key carries the plug-in name, so
// "plugin:window|is_enabled" and "plugin:menu|is_enabled" are separate grants.
constexpr std::string_view kWindowCommands[] = {
    "activity_name",
    "available_monitors",
    "center",
    "close",
    "create",
    "current_monitor",
    "cursor_position",
    "destroy",
    "get_all_windows",
    "hide",
    "inner_position",
    "inner_size",
    "internal_toggle_maximize",
    "is_always_on_top",
    "is_closable",
    "is_decorated",
    "is_enabled",
    "is_focused",
    "is_fullscreen",
    "is_maximizable",
    "is_maximized",
    "is_minimizable",
    "is_minimized",
    "is_resizable",
    "is_visible",
    "maximize",
    "minimize",
    "monitor_from_point",
    "outer_position",
    "outer_size",
    "primary_monitor",
    "request_user_attention",
    "scale_factor",
    "scene_identifier",
    "set_always_on_bottom",
    "set_always_on_top",
    "set_background_color",
    "set_badge_count",
    "set_badge_label",
    "set_closable",
    "set_content_protected",
    "set_cursor_grab",
    "set_cursor_icon",
    "set_cursor_position",
    "set_cursor_visible",
    "set_decorations",
    "set_effects",
    "set_enabled",
    "set_focus",
    "set_focusable",
    "set_fullscreen",
    "set_fullscreen_on_monitor",
    "set_icon",
    "set_ignore_cursor_events",
    "set_max_size",
    "set_maximizable",
    "set_min_size",
    "set_minimizable",
    "set_overlay_icon",
    "set_position",
    "set_progress_bar",
    "set_resizable",
    "set_shadow",
    "set_simple_fullscreen",
    "set_size",
    "set_size_constraints",
    "set_skip_taskbar",
    "set_theme",
    "set_title",
    "set_title_bar_style",
    "set_visible_on_all_workspaces",
    "show",
    "start_dragging",
    "start_resize_dragging",
    "theme",
    "title",
    "toggle_maximize",
    "unmaximize",
    "unminimize",
};
// Nearly all of these only read state; internal_toggle_maximize is the one that changes a window.
// No set_ command is here, nor are create, close, destroy, show, hide or start_dragging. A page
// that must set its title therefore needs "core:window:allow-set-title" beside the default set.
constexpr std::string_view kWindowDefaults[] = {
    "allow-get-all-windows",    "allow-scale-factor",
    "allow-inner-position",     "allow-outer-position",
    "allow-inner-size",         "allow-outer-size",
    "allow-is-fullscreen",      "allow-is-minimized",
    "allow-is-maximized",       "allow-is-focused",
    "allow-is-decorated",       "allow-is-resizable",
    "allow-is-maximizable",     "allow-is-minimizable",
    "allow-is-closable",        "allow-is-visible",
    "allow-is-enabled",         "allow-title",
    "allow-current-monitor",    "allow-primary-monitor",
    "allow-monitor-from-point", "allow-available-monitors",
    "allow-cursor-position",    "allow-theme",
    "allow-is-always-on-top",   "allow-activity-name",
    "allow-scene-identifier",   "allow-internal-toggle-maximize",
};

constexpr std::string_view kWebviewCommands[] = {
    "clear_all_browsing_data",
    "create_webview",
    "create_webview_window",
    "get_all_webviews",
    "internal_toggle_devtools",
    "print",
    "reparent",
    "set_webview_auto_resize",
    "set_webview_background_color",
    "set_webview_focus",
    "set_webview_position",
    "set_webview_size",
    "set_webview_zoom",
    "webview_close",
    "webview_hide",
    "webview_position",
    "webview_show",
    "webview_size",
};
// Four of the eighteen commands: listing web views, reading position and size, and the developer
// tools toggle. Creating, closing, moving or printing a web view, or clearing its browsing data,
// takes an explicit permission.
constexpr std::string_view kWebviewDefaults[] = {
    "allow-get-all-webviews",
    "allow-webview-position",
    "allow-webview-size",
    "allow-internal-toggle-devtools",
};

constexpr std::string_view kAppCommands[] = {
    "app_hide",
    "app_show",
    "bundle_type",
    "default_window_icon",
    "exit",
    "fetch_data_store_identifiers",
    "fetch_profile_identifiers",
    "identifier",
    "name",
    "register_listener",
    "remove_data_store",
    "remove_listener",
    "remove_profile",
    "set_app_theme",
    "set_dock_visibility",
    "supports_multiple_windows",
    "shell_version",
    "version",
};
// Grants the descriptive queries and the listener pair. Commands that act on the whole application
// or its stored data, such as exit, app_hide, set_app_theme, remove_data_store and remove_profile,
// are left out, and so are the identifier-listing commands and default_window_icon.
constexpr std::string_view kAppDefaults[] = {
    "allow-version",         "allow-name",
    "allow-shell-version",   "allow-identifier",
    "allow-bundle-type",     "allow-register-listener",
    "allow-remove-listener", "allow-supports-multiple-windows",
};

constexpr std::string_view kImageCommands[] = {"from_bytes", "from_path", "new", "rgba", "size"};
// Covers all five image commands, from_path among them, so the default set also lets a page ask
// for an image by path.
constexpr std::string_view kImageDefaults[] = {
    "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size",
};

constexpr std::string_view kResourcesCommands[] = {"close"};
// This grants "plugin:resources|close" and nothing else. The window family has a close command
// too, but its default set leaves that out, so closing a window stays a separate grant.
constexpr std::string_view kResourcesDefaults[] = {"allow-close"};

constexpr std::string_view kMenuCommands[] = {
    "append",
    "create_default",
    "get",
    "insert",
    "is_checked",
    "is_enabled",
    "items",
    "new",
    "popup",
    "prepend",
    "remove",
    "remove_at",
    "set_accelerator",
    "set_as_app_menu",
    "set_as_help_menu_for_nsapp",
    "set_as_window_menu",
    "set_as_windows_menu_for_nsapp",
    "set_checked",
    "set_enabled",
    "set_icon",
    "set_text",
    "text",
};
// Covers all 22 menu commands, those that change a menu as well as those that read it. A command
// added to the list above is not granted by default until its allow- name is added here too.
constexpr std::string_view kMenuDefaults[] = {
    "allow-new",
    "allow-append",
    "allow-prepend",
    "allow-insert",
    "allow-remove",
    "allow-remove-at",
    "allow-items",
    "allow-get",
    "allow-popup",
    "allow-create-default",
    "allow-set-as-app-menu",
    "allow-set-as-window-menu",
    "allow-text",
    "allow-set-text",
    "allow-is-enabled",
    "allow-set-enabled",
    "allow-set-accelerator",
    "allow-set-as-windows-menu-for-nsapp",
    "allow-set-as-help-menu-for-nsapp",
    "allow-is-checked",
    "allow-set-checked",
    "allow-set-icon",
};

// No tray family exists; its keys are granted and then find no plug-in.
constexpr std::string_view kTrayCommands[] = {
    "get_by_id",
    "new",
    "remove_by_id",
    "set_icon",
    "set_icon_as_template",
    "set_icon_templated",
    "set_icon_with_as_template",
    "set_menu",
    "set_native_icon",
    "set_show_menu_on_left_click",
    "set_show_menu_on_right_click",
    "set_temp_dir_path",
    "set_title",
    "set_tooltip",
    "set_visible",
    "show_menu",
};
// Covers all sixteen tray commands. Its allow-set-title and allow-set-icon concern
// "plugin:tray|..." keys alone and do not open the window commands of the same names.
constexpr std::string_view kTrayDefaults[] = {
    "allow-new",
    "allow-get-by-id",
    "allow-remove-by-id",
    "allow-set-icon",
    "allow-set-menu",
    "allow-set-tooltip",
    "allow-set-title",
    "allow-set-visible",
    "allow-set-temp-dir-path",
    "allow-set-icon-templated",
    "allow-set-native-icon",
    "allow-set-show-menu-on-left-click",
    "allow-set-show-menu-on-right-click",
    "allow-show-menu",
    "allow-set-icon-as-template",
    "allow-set-icon-with-as-template",
};

// No log family exists, and the umbrella set does not reach it.
constexpr std::string_view kLogCommands[] = {"log"};
// Reached only when a capability names this manifest itself, as in "log:default" or
// "log:allow-log"; "core:default" alone leaves the command "plugin:log|log" ungranted.
constexpr std::string_view kLogDefaults[] = {"allow-log"};

// The first field is what a permission identifier carries before its last colon, so
// "core:window:allow-title" finds the row "core:window". Expansion then strips "core:" to get the
// plug-in name, which gives the command key "plugin:window|title"; "log" has no such prefix and is
// used whole. Changing a key here therefore changes both the identifiers that capabilities must
// use and the command keys that pages are checked against.
constexpr std::array kManifests = {
    ManifestSource{"core:path", Umbrella::member, kPathCommands, kPathDefaults},
    ManifestSource{"core:event", Umbrella::member, kEventCommands, kEventDefaults},
    ManifestSource{"core:window", Umbrella::member, kWindowCommands, kWindowDefaults},
    ManifestSource{"core:webview", Umbrella::member, kWebviewCommands, kWebviewDefaults},
    ManifestSource{"core:app", Umbrella::member, kAppCommands, kAppDefaults},
    ManifestSource{"core:image", Umbrella::member, kImageCommands, kImageDefaults},
    ManifestSource{"core:resources", Umbrella::member, kResourcesCommands, kResourcesDefaults},
    ManifestSource{"core:menu", Umbrella::member, kMenuCommands, kMenuDefaults},
    ManifestSource{"core:tray", Umbrella::member, kTrayCommands, kTrayDefaults},
    ManifestSource{"log", Umbrella::outside, kLogCommands, kLogDefaults},
};

}  // namespace

std::span<const ManifestSource> builtin_manifests() {
  // The array has static storage, so the returned span stays valid for the whole run.
  return kManifests;
}

}  // namespace veltrane
