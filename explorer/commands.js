// The 97 command keys granted to the main window, with example arguments for each.
// Placeholders in arguments are filled in when a command runs (see explorer.js):
//   "$callback"  a fresh callback id whose calls appear in the event log
//   "$channel"   a fresh channel reference whose messages appear in the channel log
//   "$Menu", "$Submenu", "$MenuItem", "$Check", "$Icon", "$Predefined"
//                the resource id of the last menu object of that kind the explorer received
//   "$image"     the resource id of the last image made with plugin:image|new
//   "$listener"  the event id of the last plugin:event|listen
"use strict";

const noArgs = {};
const pixels = { rgba: [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255], width: 2, height: 2 };

const EXPLORER_COMMANDS = {
  app: {
    bundle_type: noArgs,
    identifier: noArgs,
    name: noArgs,
    register_listener: noArgs,
    remove_listener: noArgs,
    shell_version: noArgs,
    supports_multiple_windows: noArgs,
    version: noArgs,
  },
  event: {
    listen: { event: "explorer-ping", target: { kind: "Any" }, handler: "$callback" },
    emit: { event: "explorer-ping", payload: { from: "commands" } },
    emit_to: { target: { kind: "Window", label: "main" }, event: "explorer-ping", payload: { to: "main" } },
    unlisten: { event: "explorer-ping", eventId: "$listener" },
  },
  image: {
    new: pixels,
    rgba: { rid: "$image" },
    size: { rid: "$image" },
    from_bytes: { bytes: [137, 80, 78, 71] },
    from_path: { path: "/usr/share/icons/hicolor/32x32/apps/veltrane.png" },
  },
  menu: {
    new: { kind: "Menu", options: { id: "explorer", items: [{ text: "First", id: "first" }] }, handler: "$channel" },
    create_default: noArgs,
    append: {
      rid: "$Menu",
      kind: "Menu",
      items: [
        { text: "Appended", id: "appended", accelerator: "CmdOrCtrl+Shift+P", handler: "$channel" },
        { text: "Appended check", id: "appended-check", checked: false, handler: "$channel" },
        { text: "Appended icon", id: "appended-icon", icon: "Add", handler: "$channel" },
      ],
    },
    prepend: { rid: "$Menu", kind: "Menu", items: [{ text: "Prepended", id: "prepended" }] },
    insert: { rid: "$Menu", kind: "Menu", items: [{ text: "Inserted", id: "inserted" }], position: 1 },
    items: { rid: "$Menu", kind: "Menu" },
    get: { rid: "$Menu", kind: "Menu", id: "first" },
    text: { rid: "$MenuItem", kind: "MenuItem" },
    set_text: { rid: "$MenuItem", kind: "MenuItem", text: "Renamed" },
    is_enabled: { rid: "$MenuItem", kind: "MenuItem" },
    set_enabled: { rid: "$MenuItem", kind: "MenuItem", enabled: false },
    set_accelerator: { rid: "$MenuItem", kind: "MenuItem", accelerator: "CmdOrCtrl+Shift+R" },
    is_checked: { rid: "$Check", kind: "Check" },
    set_checked: { rid: "$Check", kind: "Check", checked: true },
    set_icon: { rid: "$Icon", kind: "Icon", icon: "Add" },
    remove: { rid: "$Menu", kind: "Menu", item: ["$MenuItem", "MenuItem"] },
    remove_at: { rid: "$Menu", kind: "Menu", position: 0 },
    set_as_window_menu: { rid: "$Menu", window: null },
    set_as_app_menu: { rid: "$Menu" },
    set_as_windows_menu_for_nsapp: { rid: "$Menu" },
    set_as_help_menu_for_nsapp: { rid: "$Menu" },
    popup: { rid: "$Menu", kind: "Menu", window: null, at: { Logical: { x: 40, y: 40 } } },
  },
  path: {
    basename: { path: "/usr/lib/libexample.so", ext: ".so" },
    dirname: { path: "/usr/lib/libexample.so" },
    extname: { path: "archive.tar.gz" },
    is_absolute: { path: "/etc" },
    join: { paths: ["/usr", "lib", "..", "share"] },
    normalize: { path: "/a//b/../c/." },
    resolve: { paths: ["relative", "path"] },
    resolve_directory: { directory: 14, path: "settings.json" },
    resolve_external_bin: { name: "helper" },
  },
  resources: {
    close: { rid: "$image" },
  },
  tray: Object.fromEntries(
    [
      "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_templated",
      "set_icon_with_as_template", "set_menu", "set_native_icon", "set_show_menu_on_left_click",
      "set_show_menu_on_right_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible", "show_menu",
    ].map((name) => [name, noArgs])
  ),
  webview: {
    get_all_webviews: noArgs,
    internal_toggle_devtools: noArgs,
    webview_position: { label: null },
    webview_size: { label: null },
  },
  window: Object.assign(
    Object.fromEntries(
      [
        "activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
        "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
        "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "outer_position", "outer_size",
        "primary_monitor", "scale_factor", "scene_identifier", "theme", "title",
      ].map((name) => [name, noArgs])
    ),
    { monitor_from_point: { x: 10, y: 10 } }
  ),
};

// The shell's own events the explorer listens for at start.
const EXPLORER_SHELL_EVENTS = [
  "shell://resize",
  "shell://move",
  "shell://focus",
  "shell://blur",
  "shell://theme-changed",
  "shell://scale-change",
  "shell://drag-enter",
  "shell://drag-over",
  "shell://drag-drop",
  "shell://drag-leave",
  "shell://close-requested",
];
