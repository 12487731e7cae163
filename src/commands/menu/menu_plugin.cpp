/*
 * Serves the page's menu commands by binding each name and its argument declarations to a
 * function. Most commands run at once on the main thread: a Call checks the kind, finds the entry
 * in the calling web view's resource table, then reads or changes it. Showing a context menu and
 * installing a menu bar first decode on a pool task, which returns a MenuWork that does the lookup
 * on the main thread. Entries returned to the page are registered under new resource ids. The
 * commands share one State, reached through weak pointers.
 */
#include "commands/menu/menu_plugin.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "bridge/declared_command.h"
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

// What the commands share: the channel table passed to the builders, the menu bars and the context
// menu. The plugin holds it, and a running command holds it too until it returns, so it can
// briefly outlive the plugin.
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

// These lists guard the casts made after a lookup. A kind added to one needs a matching cast in
// every command that uses the list.
constexpr std::initializer_list<MenuKind> kContainers = {MenuKind::Menu, MenuKind::Submenu};
constexpr std::initializer_list<MenuKind> kTextEntries = {MenuKind::MenuItem, MenuKind::Predefined,
                                                          MenuKind::Submenu, MenuKind::Check, MenuKind::Icon};
// Predefined is absent because the enable commands cast every kind but Submenu to MenuItem, while
// a predefined entry is handled as PredefinedMenuItem.
constexpr std::initializer_list<MenuKind> kEnableable = {MenuKind::MenuItem, MenuKind::Submenu,
                                                         MenuKind::Check, MenuKind::Icon};
constexpr std::initializer_list<MenuKind> kAcceleratable = {MenuKind::MenuItem, MenuKind::Check,
                                                            MenuKind::Icon};
constexpr std::initializer_list<MenuKind> kIconEntries = {MenuKind::Submenu, MenuKind::Icon};

// [rid, id]: the entry entered into the caller's table under a new id.
Json register_pair(ResourceStore& store, const std::shared_ptr<MenuEntry>& entry) {
  // The new rid is one more hold on the same model, not a copy, so a change made through it shows
  // under the entry's other rids too.
  return Json::array({store.add(entry), entry->id()});
}

// [rid, id, kind]
Json register_triple(ResourceStore& store, const std::shared_ptr<MenuEntry>& entry) {
  return Json::array({store.add(entry), entry->id(), std::string(to_string(entry->kind()))});
}

// `rid` and `kind` as a call names them.
struct EntryRef {
  // Both come from the page. The lookup wants exactly this kind, so a `Check` entry named as
  // `MenuItem` is refused although CheckMenuItem derives from MenuItem.
  ResourceId rid;
  MenuKind kind;
};

// One call as the commands see it, once its declared arguments are decoded: the kind check and
// the table lookup come after all of them.
class Call {
 public:
  // Stores references, so a Call is good for just the one command run it was made for.
  Call(State& state, const Invocation& invocation, Webview& webview)
      : m_state(state), m_invocation(invocation), m_webview(webview) {}

  ResourceStore& store() const { return m_webview.resources(); }
  State& state() const { return m_state; }
  const Invocation& invocation() const { return m_invocation; }

  // The entry `ref` names, when it is of one of `kinds`.
  Result<std::shared_ptr<MenuEntry>> find(const EntryRef& ref, std::initializer_list<MenuKind> kinds) const {
    if (!accepts(kinds, ref.kind)) return unexpected_menu_kind();
    return find_menu_entry(store(), ref.rid, ref.kind);
  }

  Result<std::shared_ptr<MenuContainer>> find_container(const EntryRef& ref) const {
    VELTRANE_TRY(entry, find(ref, kContainers));
    return std::static_pointer_cast<MenuContainer>(entry);
  }

  // The channel factory captures the web view's shared pointer and a copied channel context
  // instead of this Call, so it does not depend on how long the Call lives.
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

// Builds first and registers last, so a failed build returns its error with no rid entered for the
// new entry. Missing options count as an empty record.
Result<Json> command_new(const Call& call, MenuKind kind, std::optional<NewItemOptions> options,
                         ChannelRef handler) {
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

// Turns the three placements into one index before adding. With three children, Append gives 3,
// Prepend keeps its 0, and Insert at 10 is cut to 3, which puts the items at the end instead of
// failing.
Result<Json> add_items(const Call& call, const EntryRef& ref, const std::vector<MenuItemRecord>& items,
                       Placement placement, std::uint64_t position) {
  VELTRANE_TRY(container, call.find_container(ref));
  if (placement == Placement::Append) position = container->children().size();
  // Clamped while still 64 bits wide, so the later narrowing works on a value no larger than the
  // child count.
  position = std::min<std::uint64_t>(position, container->children().size());
  if (auto added = add_records(*container, static_cast<std::size_t>(position), items, call.build_context());
      !added)
    return added.take_error();
  return Json(nullptr);
}

Result<Json> command_append(const Call& call, ResourceId rid, MenuKind kind,
                            std::vector<MenuItemRecord> items) {
  // The 0 is a filler: add_items() replaces the position for Append.
  return add_items(call, {rid, kind}, items, Placement::Append, 0);
}
Result<Json> command_prepend(const Call& call, ResourceId rid, MenuKind kind,
                             std::vector<MenuItemRecord> items) {
  return add_items(call, {rid, kind}, items, Placement::Prepend, 0);
}
Result<Json> command_insert(const Call& call, ResourceId rid, MenuKind kind,
                            std::vector<MenuItemRecord> items, std::uint64_t position) {
  return add_items(call, {rid, kind}, items, Placement::Insert, position);
}

// Finds the container before the item, so when both are wrong the container's error is returned. A
// `Menu` is refused as an item before any lookup of it, since menus cannot be children.
Result<Json> command_remove(const Call& call, ResourceId rid, MenuKind kind, MenuItemRef item) {
  VELTRANE_TRY(container, call.find_container({rid, kind}));
  if (item.kind == MenuKind::Menu) return unexpected_menu_kind();
  VELTRANE_TRY(entry, find_menu_entry(call.store(), item.rid, item.kind));
  if (auto removed = container->remove(*entry); !removed) return removed.take_error();
  return Json(nullptr);
}

// A position at or past the end answers null, not an error: with two children, 1 removes the last
// and 2 returns null. The test uses the full 64-bit value, so the cast after it cannot wrap. The
// removed entry gets a rid, which keeps it alive for reuse after the container has let it go.
Result<Json> command_remove_at(const Call& call, ResourceId rid, MenuKind kind, std::uint64_t position) {
  VELTRANE_TRY(container, call.find_container({rid, kind}));
  if (position >= container->children().size()) return Json(nullptr);
  return register_triple(call.store(), container->remove_at(static_cast<std::size_t>(position)));
}

// Every call registers each child again: asking twice for a container of three adds six rids to
// the caller's table.
Result<Json> command_items(const Call& call, ResourceId rid, MenuKind kind) {
  VELTRANE_TRY(container, call.find_container({rid, kind}));
  Json items = Json::array();
  for (const auto& child : container->children()) items.push_back(register_triple(call.store(), child));
  return items;
}

// An id with no match answers null, while a bad container rid or kind is an error.
Result<Json> command_get(const Call& call, ResourceId rid, MenuKind kind, std::string id) {
  VELTRANE_TRY(container, call.find_container({rid, kind}));
  auto child = container->find(id);
  if (!child) return Json(nullptr);
  return register_triple(call.store(), child);
}

// The default branch serves MenuItem, Check and Icon, since the check and icon classes derive from
// MenuItem. kTextEntries keeps Menu from reaching it.
Result<Json> command_text(const Call& call, ResourceId rid, MenuKind kind) {
  VELTRANE_TRY(entry, call.find({rid, kind}, kTextEntries));
  switch (entry->kind()) {
    case MenuKind::Submenu:
      return Json(static_cast<Submenu&>(*entry).text());
    case MenuKind::Predefined:
      return Json(static_cast<PredefinedMenuItem&>(*entry).text());
    default:
      return Json(static_cast<MenuItem&>(*entry).text());
  }
}

// Uses the same dispatch as command_text(), so a new kind with a class of its own has to be
// handled in both.
Result<Json> command_set_text(const Call& call, ResourceId rid, MenuKind kind, std::string text) {
  VELTRANE_TRY(entry, call.find({rid, kind}, kTextEntries));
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

Result<Json> command_is_enabled(const Call& call, ResourceId rid, MenuKind kind) {
  VELTRANE_TRY(entry, call.find({rid, kind}, kEnableable));
  if (entry->kind() == MenuKind::Submenu) return Json(static_cast<Submenu&>(*entry).enabled());
  return Json(static_cast<MenuItem&>(*entry).enabled());
}

Result<Json> command_set_enabled(const Call& call, ResourceId rid, MenuKind kind, bool enabled) {
  VELTRANE_TRY(entry, call.find({rid, kind}, kEnableable));
  if (entry->kind() == MenuKind::Submenu)
    static_cast<Submenu&>(*entry).set_enabled(enabled);
  else
    static_cast<MenuItem&>(*entry).set_enabled(enabled);
  return Json(nullptr);
}

// Parses before it changes anything, so a malformed shortcut leaves the old one in place. An
// absent text goes through the parser too and ends up removing the shortcut.
Result<Json> command_set_accelerator(const Call& call, ResourceId rid, MenuKind kind,
                                     std::optional<std::string> text) {
  VELTRANE_TRY(entry, call.find({rid, kind}, kAcceleratable));
  VELTRANE_TRY(accelerator, parse_menu_accelerator(text));
  static_cast<MenuItem&>(*entry).set_accelerator(std::move(accelerator));
  return Json(nullptr);
}

Result<Json> command_is_checked(const Call& call, ResourceId rid) {
  VELTRANE_TRY(item, find_menu_entry_as<CheckMenuItem>(call.store(), rid, MenuKind::Check));
  return Json(item->checked());
}

Result<Json> command_set_checked(const Call& call, ResourceId rid, bool checked) {
  VELTRANE_TRY(item, find_menu_entry_as<CheckMenuItem>(call.store(), rid, MenuKind::Check));
  // Activations caused by setting the mark are ignored, so the page's handler hears nothing of a
  // change made by this command.
  item->set_checked(checked);
  return Json(nullptr);
}

// Resolves the icon before touching the entry, so a failure leaves the shown icon as it was. With
// no icon given, `picture` stays null and clears the entry's icon.
Result<Json> command_set_icon(const Call& call, ResourceId rid, MenuKind kind,
                              std::optional<MenuIconValue> icon) {
  VELTRANE_TRY(entry, call.find({rid, kind}, kIconEntries));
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
Result<Json> command_nsapp_role(const Call&, ResourceId) {
  return Json(nullptr);
}

// Work for the main thread, once a task has decoded the command's arguments.
using MenuWork = std::function<Result<Json>(State&, Application&, Webview&)>;

// The window a call names: the caller's for an absent label, else the open window with it.
std::shared_ptr<Window> chosen_window(Application& app, const Webview& webview,
                                      const std::optional<std::string>& label) {
  // A label that finds no window does not fall back to the calling one.
  auto window = label ? app.window(*label) : webview.window();
  // A window that is no longer alive or has no native handle counts as none; the callers then
  // answer null instead of an error.
  return window && window->alive() && window->native_handle() ? window : nullptr;
}

// Splits the work: the kind is checked on the pool, where it needs no model, and the rest waits
// for the main thread. The closure carries the rid, not the container, because the lookup belongs
// to that later step.
Result<MenuWork> task_popup(ResourceId rid, MenuKind kind, std::optional<std::string> label,
                            std::optional<PositionValue> at) {
  if (!accepts(kContainers, kind)) return unexpected_menu_kind();
  return MenuWork([rid, kind, label, at](State& state, Application& app, Webview& webview) -> Result<Json> {
    VELTRANE_TRY(container, find_menu_entry_as<MenuContainer>(webview.resources(), rid, kind));
    if (auto window = chosen_window(app, webview, label)) state.context_menu.show(*container, *window, at);
    return Json(nullptr);
  });
}

// [rid, id] of a replaced menu, entered into the caller's table, or null.
Json replaced(ResourceStore& store, const std::shared_ptr<Menu>& menu) {
  // Null means that nothing was replaced. Otherwise the pair gives the page a hold on the old
  // menu, so it can be installed again later.
  return menu ? register_pair(store, menu) : Json(nullptr);
}

Result<MenuWork> task_set_as_app_menu(ResourceId rid) {
  return MenuWork([rid](State& state, Application& app, Webview& webview) -> Result<Json> {
    VELTRANE_TRY(menu, find_menu_entry_as<Menu>(webview.resources(), rid, MenuKind::Menu));
    return replaced(webview.resources(), state.bars.set_app_menu(app, menu));
  });
}

// The menu is looked up before the window, so a wrong rid is an error even when the window is
// gone. A missing window returns before any bar changes, and its null looks the same to the page
// as having had no earlier menu.
Result<MenuWork> task_set_as_window_menu(ResourceId rid, std::optional<std::string> label) {
  return MenuWork([rid, label](State& state, Application& app, Webview& webview) -> Result<Json> {
    VELTRANE_TRY(menu, find_menu_entry_as<Menu>(webview.resources(), rid, MenuKind::Menu));
    auto window = chosen_window(app, webview, label);
    if (!window) return Json(nullptr);
    return replaced(webview.resources(), state.bars.set_window_menu(*window, menu));
  });
}

// Runs on the delivering thread, the main one, against the caller, with no hop: the arguments
// are decoded there, then `Result<Json> command(const Call&, values...)` runs.
auto on_caller_at_once(const std::weak_ptr<State>& state) {
  // Wraps a command in two steps: the outer function names the target web view, the inner one runs
  // against it. The inner one copies the invocation because it is run after the outer has
  // returned.
  return [state](auto command) -> HowItRuns {
    return OnMainThread<Webview>{
        FindOn::DeliveringThread, [state, command](const Invocation& call) -> Result<Aimed<Webview>> {
          return Aimed<Webview>{call.weak_webview(),
                                [state, command, call](Webview& webview) -> Result<Reply> {
                                  // The lock keeps State alive for the whole command, even if the
                                  // plugin is destroyed meanwhile; a failed lock means the plugin
                                  // went first.
                                  auto held = state.lock();
                                  if (!held) return target_gone();
                                  return command.run(call, Call(*held, call, webview));
                                }};
        }};
  };
}

// Decodes the arguments on a pool task, where `Result<MenuWork> task(values...)` checks them,
// then changes the menus on the main thread against the caller. Everything the model touches is
// looked up there, so the last hold on a menu is never dropped on a worker.
auto decoded_on_pool_then_on_caller(const std::weak_ptr<State>& state) {
  return [state](auto task) -> HowItRuns {
    return OnMainThread<Webview>{
        FindOn::Pool, [state, task](const Invocation& call) -> Result<Aimed<Webview>> {
          // A decoding error or a refused kind returns here, before any work is handed to the main
          // thread.
          VELTRANE_TRY(work, task.run(call));
          return Aimed<Webview>{call.weak_webview(),
                                [state, work, app = &call.app()](Webview& webview) -> Result<Reply> {
                                  auto held = state.lock();
                                  if (!held) return target_gone();
                                  return work(*held, *app, webview);
                                }};
        }};
  };
}

constexpr auto kRid =
    required_argument<ResourceId>("rid", "number: a resource id of the calling web view", R"("$Menu")");
constexpr auto kMenuRid =
    required_argument<ResourceId>("rid", "number: the resource id of a `Menu`", R"("$Menu")");
constexpr auto kContainerKind =
    required_argument<MenuKind>("kind", "string: `Menu` or `Submenu`", R"("Menu")");
constexpr auto kPosition = required_argument<std::uint64_t>("position", "number: an unsigned index", "1");
// The extra string of an optional argument says what its absence means; this one matches
// chosen_window(), which takes the caller's window when there is no label.
constexpr auto kWindow =
    optional_argument<std::string>("window", "string: a window label", "the calling window", "null");
constexpr std::string_view kItemRid = R"("$MenuItem")";
constexpr std::string_view kEntry = "[rid, id]: the resource id and the menu id";
constexpr std::string_view kTriple = "[rid, id, kind]";

// An entry of one of the kinds a command accepts, with an example of the first.
consteval auto kind_of(std::string_view kinds, std::string_view example) {
  return required_argument<MenuKind>("kind", kinds, example);
}

consteval auto rid_of(std::string_view example) {
  return required_argument<ResourceId>("rid", "number: a resource id of the calling web view", example);
}

constexpr auto kCheckRid =
    required_argument<ResourceId>("rid", "number: the resource id of a `Check` item", R"("$Check")");

// Decoded values are passed by position, so each arguments() list has to match its function's
// parameters in order and type, not counting the Call. For `insert` that is rid, kind, items,
// position.
CommandTable menu_commands(const std::weak_ptr<State>& state) {
  constexpr std::string_view kText = "string: `MenuItem`, `Predefined`, `Submenu`, `Check` or `Icon`";
  // This name and kAcceleratable hide the kind lists of the same names inside this function: here
  // they are the words that describe a parameter, above they are the kinds accepted. A change to
  // one has to be made in the other as well.
  constexpr std::string_view kEnableable = "string: `MenuItem`, `Submenu`, `Check` or `Icon`";
  constexpr std::string_view kAcceleratable = "string: `MenuItem`, `Check` or `Icon`";
  const auto on_caller = on_caller_at_once(state);
  // Goes with the three task_ functions, which return work for later. The command_ functions need
  // the Call that on_caller makes, so the two runners are not interchangeable.
  const auto pool_then_caller = decoded_on_pool_then_on_caller(state);
  return {
      command("new",
              arguments(required_argument<MenuKind>(
                            "kind", "string: `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check` or `Icon`",
                            R"("Menu")"),
                        optional_argument<NewItemOptions>(
                            "options", "an empty record",
                            R"({"id": "explorer", "items": [{"text": "First", "id": "first"}]})"),
                        required_argument<ChannelRef>("handler", R"("$channel")")),
              std::string(kEntry), on_caller, command_new),
      command("create_default", arguments(), std::string(kEntry) + " of the default menu", on_caller,
              command_create_default),
      command(
          "append",
          arguments(
              kRid, kContainerKind,
              required_argument<std::vector<MenuItemRecord>>(
                  "items",
                  R"([{"text": "Appended", "id": "appended", "accelerator": "CmdOrCtrl+Shift+P", "handler": "$channel"},)"
                  R"( {"text": "Appended check", "id": "appended-check", "checked": false, "handler": "$channel"},)"
                  R"( {"text": "Appended icon", "id": "appended-icon", "icon": "Add", "handler": "$channel"}])")),
          "null", on_caller, command_append),
      command("prepend",
              arguments(kRid, kContainerKind,
                        required_argument<std::vector<MenuItemRecord>>(
                            "items", R"([{"text": "Prepended", "id": "prepended"}])")),
              "null", on_caller, command_prepend),
      command("insert",
              arguments(kRid, kContainerKind,
                        required_argument<std::vector<MenuItemRecord>>(
                            "items", R"([{"text": "Inserted", "id": "inserted"}])"),
                        kPosition),
              "null", on_caller, command_insert),
      command("items", arguments(kRid, kContainerKind),
              "array of " + std::string(kTriple) + ": one for each direct item, in menu order", on_caller,
              command_items),
      command("get",
              arguments(kRid, kContainerKind,
                        required_argument<std::string>("id", "string: a menu id", R"("first")")),
              std::string(kTriple) + " of the direct item with that menu id, or null", on_caller,
              command_get),
      command("text", arguments(rid_of(kItemRid), kind_of(kText, R"("MenuItem")")),
              "string: the entry's text", on_caller, command_text),
      command("set_text",
              arguments(rid_of(kItemRid), kind_of(kText, R"("MenuItem")"),
                        required_argument<std::string>("text", "string", R"("Renamed")")),
              "null", on_caller, command_set_text),
      command("is_enabled", arguments(rid_of(kItemRid), kind_of(kEnableable, R"("MenuItem")")), "boolean",
              on_caller, command_is_enabled),
      command("set_enabled",
              arguments(rid_of(kItemRid), kind_of(kEnableable, R"("MenuItem")"),
                        required_argument<bool>("enabled", "boolean", "false")),
              "null", on_caller, command_set_enabled),
      command("set_accelerator",
              arguments(
                  rid_of(kItemRid), kind_of(kAcceleratable, R"("MenuItem")"),
                  optional_argument<std::string>("accelerator", "string: modifiers and one key joined by `+`",
                                                 "removes the shortcut", R"("CmdOrCtrl+Shift+R")")),
              "null", on_caller, command_set_accelerator),
      command("is_checked", arguments(kCheckRid), "boolean", on_caller, command_is_checked),
      command("set_checked", arguments(kCheckRid, required_argument<bool>("checked", "boolean", "true")),
              "null", on_caller, command_set_checked),
      command("set_icon",
              arguments(rid_of(R"("$Icon")"), kind_of("string: `Submenu` or `Icon`", R"("Icon")"),
                        optional_argument<MenuIconValue>("icon", "removes the icon", R"("Add")")),
              "null", on_caller, command_set_icon),
      command("remove",
              arguments(kRid, kContainerKind,
                        required_argument<MenuItemRef>("item", R"(["$MenuItem", "MenuItem"])")),
              "null", on_caller, command_remove),
      command("remove_at",
              arguments(kRid, kContainerKind,
                        required_argument<std::uint64_t>("position", kPosition.declaration.type, "0")),
              std::string(kTriple) + " of the removed item, or null when there is none at that position",
              on_caller, command_remove_at),
      command("set_as_window_menu", arguments(kMenuRid, kWindow),
              std::string(kEntry) + " of the window's previous menu, or null", pool_then_caller,
              task_set_as_window_menu),
      command("set_as_app_menu", arguments(kMenuRid),
              std::string(kEntry) + " of the previous application menu, or null", pool_then_caller,
              task_set_as_app_menu),
      command("set_as_windows_menu_for_nsapp", arguments(kMenuRid), "null: nothing happens on Linux",
              on_caller, command_nsapp_role),
      command("set_as_help_menu_for_nsapp", arguments(kMenuRid), "null: nothing happens on Linux", on_caller,
              command_nsapp_role),
      command("popup",
              arguments(kRid, kContainerKind, kWindow,
                        optional_argument<PositionValue>("at", "the pointer's position",
                                                         R"({"Logical": {"x": 40, "y": 40}})")),
              "null: shows the container as a context menu", pool_then_caller, task_popup),
  };
}

}  // namespace

// The table is built from m_state, so m_state has to be initialised first, and the order of
// declaration in the class decides that. menu_commands() takes a weak pointer, so the commands do
// not keep State alive by themselves.
MenuPlugin::MenuPlugin(ChannelContext channels)
    : m_state(std::make_shared<State>(std::move(channels))), m_commands(menu_commands(m_state)) {}

// Gives up the plugin's hold on State. Commands that have not taken their lock yet then answer
// target_gone(), while one already running finishes on its own hold.
MenuPlugin::~MenuPlugin() = default;

// Draws on the functions and constants that the errors themselves are made from, so the wording
// cannot drift. The icon texts keep their unfilled {} places; a real error has the sizes there,
// such as 2x2.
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
  // New windows reach MenuBars through this call, as no command reports them.
  m_state->bars.on_window_created(window);
}

}  // namespace veltrane
