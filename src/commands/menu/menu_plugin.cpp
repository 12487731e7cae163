#include "commands/menu/menu_plugin.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "bridge/invocation.h"
#include "commands/menu/accelerator.h"
#include "commands/menu/menu_bars.h"
#include "commands/menu/menu_builder.h"
#include "commands/menu/menu_errors.h"
#include "commands/menu/menu_icon.h"
#include "commands/menu/menu_item.h"
#include "commands/menu/menu_popup.h"
#include "commands/menu/menu_widgets.h"
#include "commands/menu/position_value.h"
#include "commands/menu/predefined_menu_item.h"
#include "shell/application.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane {

struct MenuPlugin::State {
  explicit State(ChannelContext context) : channel_context(std::move(context)) {}

  ChannelContext channel_context;
  std::shared_ptr<MenuChannelTable> channels = std::make_shared<MenuChannelTable>();
  MenuBars bars;
  ContextMenu context_menu;
};

namespace {

using State = MenuPlugin::State;

// Which kinds a command acts on; any other fails before the table is consulted.
bool accepts(std::initializer_list<MenuKind> kinds, MenuKind kind) {
  for (MenuKind accepted : kinds)
    if (accepted == kind) return true;
  return false;
}

constexpr std::initializer_list<MenuKind> kContainers = {MenuKind::Menu, MenuKind::Submenu};
constexpr std::initializer_list<MenuKind> kTextEntries = {MenuKind::MenuItem, MenuKind::Predefined,
                                                          MenuKind::Submenu, MenuKind::Check, MenuKind::Icon};
constexpr std::initializer_list<MenuKind> kEnableable = {MenuKind::MenuItem, MenuKind::Submenu,
                                                         MenuKind::Check, MenuKind::Icon};
constexpr std::initializer_list<MenuKind> kAcceleratable = {MenuKind::MenuItem, MenuKind::Check,
                                                            MenuKind::Icon};
constexpr std::initializer_list<MenuKind> kIconEntries = {MenuKind::Submenu, MenuKind::Icon};

// [rid, id]: the entry entered into the caller's table under a new id.
Json register_pair(ResourceStore& store, const std::shared_ptr<MenuEntry>& entry) {
  return Json::array({store.add(entry), entry->id()});
}

// [rid, id, kind]
Json register_triple(ResourceStore& store, const std::shared_ptr<MenuEntry>& entry) {
  return Json::array({store.add(entry), entry->id(), std::string(to_string(entry->kind()))});
}

// `rid` and `kind` as a call names them.
struct EntryRef {
  ResourceId rid;
  MenuKind kind;
};

// One call as the commands see it. Arguments are read in the order the command lists them;
// the kind check and the table lookup come after all of them.
class Call {
 public:
  Call(State& state, const Invocation& invocation, Webview& webview)
      : m_state(state), m_invocation(invocation), m_webview(webview) {}

  const Arguments& args() const { return m_invocation.args(); }
  ResourceStore& store() const { return m_webview.resources(); }
  State& state() const { return m_state; }
  const Invocation& invocation() const { return m_invocation; }

  Result<EntryRef> entry_ref() const {
    VELTRANE_TRY(rid, args().required<ResourceId>("rid"));
    VELTRANE_TRY(kind, args().required<MenuKind>("kind"));
    return EntryRef{rid, kind};
  }

  // The entry `ref` names, when it is of one of `kinds`.
  Result<std::shared_ptr<MenuEntry>> find(const EntryRef& ref, std::initializer_list<MenuKind> kinds) const {
    if (!accepts(kinds, ref.kind)) return unexpected_menu_kind();
    return find_menu_entry(store(), ref.rid, ref.kind);
  }

  Result<std::shared_ptr<MenuContainer>> find_container(const EntryRef& ref) const {
    VELTRANE_TRY(entry, find(ref, kContainers));
    return std::static_pointer_cast<MenuContainer>(entry);
  }

  MenuBuildContext build_context() const {
    auto webview = m_webview.shared_from_this();
    auto channel_context = m_state.channel_context;
    return MenuBuildContext{store(), m_state.channels, [webview, channel_context](const ChannelRef& ref) {
                              return std::make_shared<PageChannel>(ref.id, webview, channel_context);
                            }};
  }

 private:
  State& m_state;
  const Invocation& m_invocation;
  Webview& m_webview;
};

using MenuCommand = Result<Json> (*)(const Call&);

Result<Json> command_new(const Call& call) {
  VELTRANE_TRY(kind, call.args().required<MenuKind>("kind"));
  VELTRANE_TRY(options, call.args().optional<NewItemOptions>("options"));
  VELTRANE_TRY(handler, call.args().required<ChannelRef>("handler"));
  auto context = call.build_context();
  VELTRANE_TRY(entry, build_entry(kind, options.value_or(NewItemOptions{}), context));
  entry->set_handler(context.make_channel(handler));
  return register_pair(call.store(), entry);
}

Result<Json> command_create_default(const Call& call) {
  auto menu = build_default_menu(call.invocation().app().context().package_info, call.state().channels);
  return register_pair(call.store(), menu);
}

enum class Placement { Append, Prepend, Insert };

Result<Json> add_items(const Call& call, Placement placement) {
  VELTRANE_TRY(ref, call.entry_ref());
  VELTRANE_TRY(items, call.args().required<std::vector<MenuItemRecord>>("items"));
  std::uint64_t position = 0;
  if (placement == Placement::Insert) {
    VELTRANE_TRY(given, call.args().required<std::uint64_t>("position"));
    position = given;
  }
  VELTRANE_TRY(container, call.find_container(ref));
  if (placement == Placement::Append) position = container->children().size();
  position = std::min<std::uint64_t>(position, container->children().size());
  if (auto added = add_records(*container, static_cast<std::size_t>(position), items, call.build_context());
      !added)
    return added.take_error();
  return Json(nullptr);
}

Result<Json> command_append(const Call& call) {
  return add_items(call, Placement::Append);
}
Result<Json> command_prepend(const Call& call) {
  return add_items(call, Placement::Prepend);
}
Result<Json> command_insert(const Call& call) {
  return add_items(call, Placement::Insert);
}

Result<Json> command_remove(const Call& call) {
  VELTRANE_TRY(ref, call.entry_ref());
  VELTRANE_TRY(item, call.args().required<MenuItemRef>("item"));
  VELTRANE_TRY(container, call.find_container(ref));
  if (item.kind == MenuKind::Menu) return unexpected_menu_kind();
  VELTRANE_TRY(entry, find_menu_entry(call.store(), item.rid, item.kind));
  if (auto removed = container->remove(*entry); !removed) return removed.take_error();
  return Json(nullptr);
}

Result<Json> command_remove_at(const Call& call) {
  VELTRANE_TRY(ref, call.entry_ref());
  VELTRANE_TRY(position, call.args().required<std::uint64_t>("position"));
  VELTRANE_TRY(container, call.find_container(ref));
  if (position >= container->children().size()) return Json(nullptr);
  return register_triple(call.store(), container->remove_at(static_cast<std::size_t>(position)));
}

Result<Json> command_items(const Call& call) {
  VELTRANE_TRY(ref, call.entry_ref());
  VELTRANE_TRY(container, call.find_container(ref));
  Json items = Json::array();
  for (const auto& child : container->children()) items.push_back(register_triple(call.store(), child));
  return items;
}

Result<Json> command_get(const Call& call) {
  VELTRANE_TRY(ref, call.entry_ref());
  VELTRANE_TRY(id, call.args().required<std::string>("id"));
  VELTRANE_TRY(container, call.find_container(ref));
  auto child = container->find(id);
  if (!child) return Json(nullptr);
  return register_triple(call.store(), child);
}

Result<Json> command_text(const Call& call) {
  VELTRANE_TRY(ref, call.entry_ref());
  VELTRANE_TRY(entry, call.find(ref, kTextEntries));
  switch (entry->kind()) {
    case MenuKind::Submenu:
      return Json(static_cast<Submenu&>(*entry).text());
    case MenuKind::Predefined:
      return Json(static_cast<PredefinedMenuItem&>(*entry).text());
    default:
      return Json(static_cast<MenuItem&>(*entry).text());
  }
}

Result<Json> command_set_text(const Call& call) {
  VELTRANE_TRY(ref, call.entry_ref());
  VELTRANE_TRY(text, call.args().required<std::string>("text"));
  VELTRANE_TRY(entry, call.find(ref, kTextEntries));
  switch (entry->kind()) {
    case MenuKind::Submenu:
      static_cast<Submenu&>(*entry).set_text(std::move(text));
      break;
    case MenuKind::Predefined:
      static_cast<PredefinedMenuItem&>(*entry).set_text(std::move(text));
      break;
    default:
      static_cast<MenuItem&>(*entry).set_text(std::move(text));
      break;
  }
  return Json(nullptr);
}

Result<Json> command_is_enabled(const Call& call) {
  VELTRANE_TRY(ref, call.entry_ref());
  VELTRANE_TRY(entry, call.find(ref, kEnableable));
  if (entry->kind() == MenuKind::Submenu) return Json(static_cast<Submenu&>(*entry).enabled());
  return Json(static_cast<MenuItem&>(*entry).enabled());
}

Result<Json> command_set_enabled(const Call& call) {
  VELTRANE_TRY(ref, call.entry_ref());
  VELTRANE_TRY(enabled, call.args().required<bool>("enabled"));
  VELTRANE_TRY(entry, call.find(ref, kEnableable));
  if (entry->kind() == MenuKind::Submenu)
    static_cast<Submenu&>(*entry).set_enabled(enabled);
  else
    static_cast<MenuItem&>(*entry).set_enabled(enabled);
  return Json(nullptr);
}

Result<Json> command_set_accelerator(const Call& call) {
  VELTRANE_TRY(ref, call.entry_ref());
  VELTRANE_TRY(text, call.args().optional<std::string>("accelerator"));
  VELTRANE_TRY(entry, call.find(ref, kAcceleratable));
  VELTRANE_TRY(accelerator, parse_menu_accelerator(text));
  static_cast<MenuItem&>(*entry).set_accelerator(std::move(accelerator));
  return Json(nullptr);
}

Result<Json> command_is_checked(const Call& call) {
  VELTRANE_TRY(rid, call.args().required<ResourceId>("rid"));
  VELTRANE_TRY(item, find_menu_entry_as<CheckMenuItem>(call.store(), rid, MenuKind::Check));
  return Json(item->checked());
}

Result<Json> command_set_checked(const Call& call) {
  VELTRANE_TRY(rid, call.args().required<ResourceId>("rid"));
  VELTRANE_TRY(checked, call.args().required<bool>("checked"));
  VELTRANE_TRY(item, find_menu_entry_as<CheckMenuItem>(call.store(), rid, MenuKind::Check));
  item->set_checked(checked);
  return Json(nullptr);
}

Result<Json> command_set_icon(const Call& call) {
  VELTRANE_TRY(ref, call.entry_ref());
  VELTRANE_TRY(icon, call.args().optional<MenuIconValue>("icon"));
  VELTRANE_TRY(entry, call.find(ref, kIconEntries));
  GObjectPtr<GdkPixbuf> picture;
  if (icon) {
    VELTRANE_TRY(resolved, resolve_menu_icon(*icon, call.store()));
    picture = std::move(resolved);
  }
  if (entry->kind() == MenuKind::Submenu)
    static_cast<Submenu&>(*entry).set_icon(std::move(picture));
  else
    static_cast<IconMenuItem&>(*entry).set_icon(std::move(picture));
  return Json(nullptr);
}

// Other desktops' application menu roles; the id is still read.
Result<Json> command_nsapp_role(const Call& call) {
  VELTRANE_TRY(rid, call.args().required<ResourceId>("rid"));
  (void)rid;
  return Json(nullptr);
}

// Work for the main thread, once a task has read the command's arguments.
using MenuWork = std::function<Result<Json>(State&, Application&, Webview&)>;
using MenuTask = Result<MenuWork> (*)(const Arguments&);

// The window a call names: the caller's for an absent label, else the open window with it.
std::shared_ptr<Window> chosen_window(Application& app, const Webview& webview,
                                      const std::optional<std::string>& label) {
  auto window = label ? app.window(*label) : webview.window();
  return window && window->alive() && window->native_handle() ? window : nullptr;
}

Result<MenuWork> task_popup(const Arguments& args) {
  VELTRANE_TRY(rid, args.required<ResourceId>("rid"));
  VELTRANE_TRY(kind, args.required<MenuKind>("kind"));
  VELTRANE_TRY(label, args.optional<std::string>("window"));
  VELTRANE_TRY(at, args.optional<PositionValue>("at"));
  if (!accepts(kContainers, kind)) return unexpected_menu_kind();
  return MenuWork([rid, kind, label, at](State& state, Application& app, Webview& webview) -> Result<Json> {
    VELTRANE_TRY(container, find_menu_entry_as<MenuContainer>(webview.resources(), rid, kind));
    if (auto window = chosen_window(app, webview, label)) state.context_menu.show(*container, *window, at);
    return Json(nullptr);
  });
}

// [rid, id] of a replaced menu, entered into the caller's table, or null.
Json replaced(ResourceStore& store, const std::shared_ptr<Menu>& menu) {
  return menu ? register_pair(store, menu) : Json(nullptr);
}

Result<MenuWork> task_set_as_app_menu(const Arguments& args) {
  VELTRANE_TRY(rid, args.required<ResourceId>("rid"));
  return MenuWork([rid](State& state, Application& app, Webview& webview) -> Result<Json> {
    VELTRANE_TRY(menu, find_menu_entry_as<Menu>(webview.resources(), rid, MenuKind::Menu));
    return replaced(webview.resources(), state.bars.set_app_menu(app, menu));
  });
}

Result<MenuWork> task_set_as_window_menu(const Arguments& args) {
  VELTRANE_TRY(rid, args.required<ResourceId>("rid"));
  VELTRANE_TRY(label, args.optional<std::string>("window"));
  return MenuWork([rid, label](State& state, Application& app, Webview& webview) -> Result<Json> {
    VELTRANE_TRY(menu, find_menu_entry_as<Menu>(webview.resources(), rid, MenuKind::Menu));
    auto window = chosen_window(app, webview, label);
    if (!window) return Json(nullptr);
    return replaced(webview.resources(), state.bars.set_window_menu(*window, menu));
  });
}

// Runs on the delivering thread, the main one, against the caller: no hop.
OnMainThread<Webview> at_once(const std::weak_ptr<State>& state, MenuCommand run) {
  return {FindOn::DeliveringThread, [state, run](const Invocation& call) -> Result<Aimed<Webview>> {
            return Aimed<Webview>{call.weak_webview(), [state, run, call](Webview& webview) -> Result<Reply> {
                                    auto held = state.lock();
                                    if (!held) return target_gone();
                                    return run(Call(*held, call, webview));
                                  }};
          }};
}

// Reads the arguments on a pool task, then changes the menus on the main thread. Everything the
// model touches is looked up there, so the last hold on a menu is never dropped on a worker.
OnMainThread<Webview> as_task(const std::weak_ptr<State>& state, MenuTask decode) {
  return {FindOn::Pool, [state, decode](const Invocation& call) -> Result<Aimed<Webview>> {
            VELTRANE_TRY(work, decode(call.args()));
            return Aimed<Webview>{call.weak_webview(),
                                  [state, work, app = &call.app()](Webview& webview) -> Result<Reply> {
                                    auto held = state.lock();
                                    if (!held) return target_gone();
                                    return work(*held, *app, webview);
                                  }};
          }};
}

constexpr auto kRid = required_argument("rid", "number: a resource id of the calling web view", R"("$Menu")");
constexpr auto kMenuRid = required_argument("rid", "number: the resource id of a `Menu`", R"("$Menu")");
constexpr auto kContainerKind = required_argument("kind", "string: `Menu` or `Submenu`", R"("Menu")");
constexpr std::string_view kItemRecords =
    "array of item records: [rid, kind] of an existing item, or an object {\"item\"} (predefined), "
    "{\"text\", \"checked\"} (check), {\"text\", \"icon\"} (icon), {\"text\", \"items\"} (submenu) or "
    "{\"text\"} (plain), with optional \"id\", \"enabled\", \"accelerator\", \"handler\"";
constexpr auto kPosition = required_argument("position", "number: an unsigned index", "1");
constexpr auto kWindow = optional_argument("window", "string: a window label", "the calling window", "null");
constexpr std::string_view kItemRid = R"("$MenuItem")";
constexpr std::string_view kEntry = "[rid, id]: the resource id and the menu id";
constexpr std::string_view kTriple = "[rid, id, kind]";

// An entry of one of the kinds a command accepts, with an example of the first.
ArgumentDeclaration kind_of(std::string_view kinds, std::string_view example) {
  return required_argument("kind", kinds, example);
}

ArgumentDeclaration rid_of(std::string_view example) {
  return required_argument("rid", "number: a resource id of the calling web view", example);
}

CommandTable menu_commands(const std::weak_ptr<State>& state) {
  constexpr std::string_view kText = "string: `MenuItem`, `Predefined`, `Submenu`, `Check` or `Icon`";
  constexpr std::string_view kEnableable = "string: `MenuItem`, `Submenu`, `Check` or `Icon`";
  constexpr std::string_view kAcceleratable = "string: `MenuItem`, `Check` or `Icon`";
  return {
      {"new",
       {required_argument("kind", "string: `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check` or `Icon`",
                          R"("Menu")"),
        optional_argument("options",
                          "object: any of \"id\", \"text\", \"enabled\", \"checked\", \"accelerator\", "
                          "\"item\" (a predefined entry), \"icon\", \"items\" (item records)",
                          "an empty record",
                          R"({"id": "explorer", "items": [{"text": "First", "id": "first"}]})"),
        required_argument("handler", "string: a channel reference \"__CHANNEL__:<id>\"", R"("$channel")")},
       std::string(kEntry),
       at_once(state, command_new)},
      {"create_default",
       {},
       std::string(kEntry) + " of the default menu",
       at_once(state, command_create_default)},
      {"append",
       {kRid, kContainerKind,
        required_argument(
            "items", kItemRecords,
            R"([{"text": "Appended", "id": "appended", "accelerator": "CmdOrCtrl+Shift+P", "handler": "$channel"},)"
            R"( {"text": "Appended check", "id": "appended-check", "checked": false, "handler": "$channel"},)"
            R"( {"text": "Appended icon", "id": "appended-icon", "icon": "Add", "handler": "$channel"}])")},
       "null",
       at_once(state, command_append)},
      {"prepend",
       {kRid, kContainerKind,
        required_argument("items", kItemRecords, R"([{"text": "Prepended", "id": "prepended"}])")},
       "null",
       at_once(state, command_prepend)},
      {"insert",
       {kRid, kContainerKind,
        required_argument("items", kItemRecords, R"([{"text": "Inserted", "id": "inserted"}])"), kPosition},
       "null",
       at_once(state, command_insert)},
      {"items",
       {kRid, kContainerKind},
       "array of " + std::string(kTriple) + ": one for each direct item, in menu order",
       at_once(state, command_items)},
      {"get",
       {kRid, kContainerKind, required_argument("id", "string: a menu id", R"("first")")},
       std::string(kTriple) + " of the direct item with that menu id, or null",
       at_once(state, command_get)},
      {"text",
       {rid_of(kItemRid), kind_of(kText, R"("MenuItem")")},
       "string: the entry's text",
       at_once(state, command_text)},
      {"set_text",
       {rid_of(kItemRid), kind_of(kText, R"("MenuItem")"),
        required_argument("text", "string", R"("Renamed")")},
       "null",
       at_once(state, command_set_text)},
      {"is_enabled",
       {rid_of(kItemRid), kind_of(kEnableable, R"("MenuItem")")},
       "boolean",
       at_once(state, command_is_enabled)},
      {"set_enabled",
       {rid_of(kItemRid), kind_of(kEnableable, R"("MenuItem")"),
        required_argument("enabled", "boolean", "false")},
       "null",
       at_once(state, command_set_enabled)},
      {"set_accelerator",
       {rid_of(kItemRid), kind_of(kAcceleratable, R"("MenuItem")"),
        optional_argument("accelerator", "string: modifiers and one key joined by `+`",
                          "removes the shortcut", R"("CmdOrCtrl+Shift+R")")},
       "null",
       at_once(state, command_set_accelerator)},
      {"is_checked",
       {required_argument("rid", "number: the resource id of a `Check` item", R"("$Check")")},
       "boolean",
       at_once(state, command_is_checked)},
      {"set_checked",
       {required_argument("rid", "number: the resource id of a `Check` item", R"("$Check")"),
        required_argument("checked", "boolean", "true")},
       "null",
       at_once(state, command_set_checked)},
      {"set_icon",
       {rid_of(R"("$Icon")"), kind_of("string: `Submenu` or `Icon`", R"("Icon")"),
        optional_argument("icon",
                          "string (a native icon name) or an image (pixels object or image resource id)",
                          "removes the icon", R"("Add")")},
       "null",
       at_once(state, command_set_icon)},
      {"remove",
       {kRid, kContainerKind,
        required_argument("item", "[rid, kind] of an item of the calling web view",
                          R"(["$MenuItem", "MenuItem"])")},
       "null",
       at_once(state, command_remove)},
      {"remove_at",
       {kRid, kContainerKind, required_argument("position", kPosition.type, "0")},
       std::string(kTriple) + " of the removed item, or null when there is none at that position",
       at_once(state, command_remove_at)},
      {"set_as_window_menu",
       {kMenuRid, kWindow},
       std::string(kEntry) + " of the window's previous menu, or null",
       as_task(state, task_set_as_window_menu)},
      {"set_as_app_menu",
       {kMenuRid},
       std::string(kEntry) + " of the previous application menu, or null",
       as_task(state, task_set_as_app_menu)},
      {"set_as_windows_menu_for_nsapp",
       {kMenuRid},
       "null: nothing happens on Linux",
       at_once(state, command_nsapp_role)},
      {"set_as_help_menu_for_nsapp",
       {kMenuRid},
       "null: nothing happens on Linux",
       at_once(state, command_nsapp_role)},
      {"popup",
       {kRid, kContainerKind, kWindow,
        optional_argument(
            "at",
            "object {\"Physical\": {\"x\", \"y\"}} (integer device pixels) or {\"Logical\": "
            "{\"x\", \"y\"}} (reals), or either with [x, y]; relative to the window's client area",
            "the pointer's position", R"({"Logical": {"x": 40, "y": 40}})")},
       "null: shows the container as a context menu",
       as_task(state, task_popup)},
  };
}

}  // namespace

MenuPlugin::MenuPlugin(ChannelContext channels)
    : m_state(std::make_shared<State>(std::move(channels))), m_commands(menu_commands(m_state)) {}

MenuPlugin::~MenuPlugin() = default;

std::vector<std::string> MenuPlugin::error_texts() const {
  return {std::string(kInvalidResourceIdText),
          unexpected_menu_kind().message,
          predefined_item_required().message,
          menu_error(kNotAChildMessage).message,
          menu_error(kCycleMessage).message,
          menu_error(kEmptyAcceleratorPartText).message,
          menu_error(kAcceleratorFormatText).message,
          menu_error(kUnknownAcceleratorKeyText).message,
          menu_error(kIconTooLargeText).message,
          menu_error(kIconSizeMismatchText).message,
          std::string(kFilePathImageText),
          std::string(kEncodedImageText),
          target_gone().message};
}

void MenuPlugin::on_window_created(Window& window) {
  m_state->bars.on_window_created(window);
}

}  // namespace veltrane
