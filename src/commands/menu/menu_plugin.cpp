#include "commands/menu/menu_plugin.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>

#include "bridge/invocation.h"
#include "commands/menu/menu_bars.h"
#include "commands/menu/menu_builder.h"
#include "commands/menu/menu_errors.h"
#include "commands/menu/menu_item.h"
#include "commands/menu/menu_widgets.h"
#include "commands/menu/position_value.h"
#include "commands/menu/predefined_menu_item.h"
#include "shell/application.h"
#include "shell/client_frame.h"
#include "shell/main_thread.h"
#include "shell/task_pool.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace veltrane {

struct MenuPlugin::State {
  ChannelContext channel_context;
  std::shared_ptr<MenuChannelTable> channels = std::make_shared<MenuChannelTable>();
  MenuBars bars;
  // The context menu shown last; a new one closes it first.
  GObjectPtr<GtkMenu> popup;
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
  Call(State& state, Invocation& invocation) : m_state(state), m_invocation(invocation) {}

  const Arguments& args() const { return m_invocation.args(); }
  ResourceStore& store() const { return m_invocation.webview()->resources(); }
  State& state() const { return m_state; }
  Invocation& invocation() const { return m_invocation; }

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
    auto webview = m_invocation.webview();
    auto channel_context = m_state.channel_context;
    return MenuBuildContext{store(), m_state.channels, [webview, channel_context](const ChannelRef& ref) {
                              return std::make_shared<PageChannel>(ref.id, webview, channel_context);
                            }};
  }

 private:
  State& m_state;
  Invocation& m_invocation;
};

using Command = Result<Json> (*)(const Call&);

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

struct SyncCommand {
  std::string_view name;
  Command run;
};

constexpr SyncCommand sync_commands[] = {
    {"new", command_new},
    {"create_default", command_create_default},
    {"append", command_append},
    {"prepend", command_prepend},
    {"insert", command_insert},
    {"remove", command_remove},
    {"remove_at", command_remove_at},
    {"items", command_items},
    {"get", command_get},
    {"text", command_text},
    {"set_text", command_set_text},
    {"is_enabled", command_is_enabled},
    {"set_enabled", command_set_enabled},
    {"set_accelerator", command_set_accelerator},
    {"is_checked", command_is_checked},
    {"set_checked", command_set_checked},
    {"set_icon", command_set_icon},
    {"set_as_windows_menu_for_nsapp", command_nsapp_role},
    {"set_as_help_menu_for_nsapp", command_nsapp_role},
};

// --- the three tasks -------------------------------------------------------------------------

// What a task carries to the main thread. Everything the model touches is looked up there, so
// the last hold on a menu is never dropped on a worker thread.
struct TaskContext {
  std::weak_ptr<State> state;
  std::weak_ptr<Webview> webview;
  std::shared_ptr<Resolver> resolver;
};

// The window a call names: the caller's for an absent label, else the open window with it.
std::shared_ptr<Window> chosen_window(Application& app, const Webview& webview,
                                      const std::optional<std::string>& label) {
  auto window = label ? app.window(*label) : webview.window();
  return window && window->alive() && window->native_handle() ? window : nullptr;
}

// Runs `work` on the main thread with the live state and web view; answers its result.
void on_main_thread(TaskContext task, std::function<Result<Json>(State&, Application&, Webview&)> work) {
  main_thread::post([task = std::move(task), work = std::move(work)] {
    auto state = task.state.lock();
    auto webview = task.webview.lock();
    Application* app = Application::current();
    if (!state || !webview || !webview->alive() || !app) return;  // the resolver answers on its own
    task.resolver->settle(work(*state, *app, *webview));
  });
}

// The rectangle the popup is placed at, in the coordinates of the window's surface. Without a
// position the menu opens at the pointer: a popup always gets a rectangle, and Wayland shows none
// without one.
GdkRectangle popup_point(GtkWindow* window, GdkDevice* pointer, const std::optional<PositionValue>& at) {
  GdkRectangle rect{0, 0, 1, 1};
  if (!at) {
    gdk_window_get_device_position(gtk_widget_get_window(GTK_WIDGET(window)), pointer, &rect.x, &rect.y,
                                   nullptr);
    return rect;
  }
  PopupAnchor anchor = popup_anchor(*at, std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window))));
  rect.x = anchor.x;
  rect.y = anchor.y;
  // Positions are the client area's; a title bar and shadow the window draws itself lie before it.
  int left = 0, top = 0;
  gtk_widget_translate_coordinates(client_frame::client_area(window), GTK_WIDGET(window), 0, 0, &left, &top);
  // Saturated like the anchor itself: a position near the int limits must not wrap past them.
  auto shifted = [](int at, int by) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(at) + by, INT_MIN, INT_MAX));
  };
  rect.x = shifted(rect.x, left);
  rect.y = shifted(rect.y, top);
  return rect;
}

// A context menu is made for one showing and destroyed once it closes; destruction waits for
// the loop, since GTK closes the menu before it activates the chosen entry.
void on_popup_closed(GtkMenuShell* menu, gpointer) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(data));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(menu), g_object_unref);
}

// The toolkit wants the event that asked for a menu, and warns without one. A call from the page
// comes with none: a press of no button by the seat's pointer stands in for it.
GdkEvent* stand_in_trigger(GdkWindow* surface, GdkDevice* pointer) {
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(surface));
  event->button.time = gtk_get_current_event_time();
  event->button.button = 0;
  gdk_event_set_device(event, pointer);
  return event;
}

void show_popup(State& state, MenuContainer& container, GtkWindow* window,
                const std::optional<PositionValue>& at) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (!surface) return;
  // A popup grabs the seat's pointer and keyboard; a display without them (a compositor with no
  // input devices) could show no menu and nobody could choose from one, so there is none.
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  if (state.popup && gtk_widget_get_visible(GTK_WIDGET(state.popup.get())))
    gtk_menu_popdown(state.popup.get());
  GObjectPtr<GtkMenu> menu = container.make_popup_menu();
  gtk_menu_attach_to_widget(menu.get(), GTK_WIDGET(window), nullptr);
  g_signal_connect(menu.get(), "deactivate", G_CALLBACK(on_popup_closed), nullptr);
  GdkRectangle rect = popup_point(window, pointer, at);
  GdkEvent* current = gtk_get_current_event();
  GdkEvent* trigger = current ? current : stand_in_trigger(surface, pointer);
  gtk_menu_popup_at_rect(menu.get(), surface, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
  state.popup = std::move(menu);
}

void task_popup(TaskContext task, Arguments args) {
  auto rid = args.required<ResourceId>("rid");
  auto kind = args.required<MenuKind>("kind");
  auto label = args.optional<std::string>("window");
  auto at = args.optional<PositionValue>("at");
  for (const Error* error : {rid ? nullptr : &rid.error(), kind ? nullptr : &kind.error(),
                             label ? nullptr : &label.error(), at ? nullptr : &at.error()})
    if (error) return task.resolver->reject(*error);
  if (!accepts(kContainers, *kind)) return task.resolver->reject(unexpected_menu_kind());
  on_main_thread(std::move(task),
                 [rid = *rid, kind = *kind, label = *label, at = *at](State& state, Application& app,
                                                                      Webview& webview) -> Result<Json> {
                   VELTRANE_TRY(container, find_menu_entry_as<MenuContainer>(webview.resources(), rid, kind));
                   if (auto window = chosen_window(app, webview, label))
                     show_popup(state, *container, static_cast<GtkWindow*>(window->native_handle()), at);
                   return Json(nullptr);
                 });
}

// [rid, id] of a replaced menu, entered into the caller's table, or null.
Json replaced(ResourceStore& store, const std::shared_ptr<Menu>& menu) {
  return menu ? register_pair(store, menu) : Json(nullptr);
}

void task_set_as_app_menu(TaskContext task, Arguments args) {
  auto rid = args.required<ResourceId>("rid");
  if (!rid) return task.resolver->reject(rid.error());
  on_main_thread(std::move(task),
                 [rid = *rid](State& state, Application& app, Webview& webview) -> Result<Json> {
                   VELTRANE_TRY(menu, find_menu_entry_as<Menu>(webview.resources(), rid, MenuKind::Menu));
                   return replaced(webview.resources(), state.bars.set_app_menu(app, menu));
                 });
}

void task_set_as_window_menu(TaskContext task, Arguments args) {
  auto rid = args.required<ResourceId>("rid");
  if (!rid) return task.resolver->reject(rid.error());
  auto label = args.optional<std::string>("window");
  if (!label) return task.resolver->reject(label.error());
  on_main_thread(
      std::move(task),
      [rid = *rid, label = *label](State& state, Application& app, Webview& webview) -> Result<Json> {
        VELTRANE_TRY(menu, find_menu_entry_as<Menu>(webview.resources(), rid, MenuKind::Menu));
        auto window = chosen_window(app, webview, label);
        if (!window) return Json(nullptr);
        return replaced(webview.resources(), state.bars.set_window_menu(*window, menu));
      });
}

using Task = void (*)(TaskContext, Arguments);

struct AsyncCommand {
  std::string_view name;
  Task run;
};

constexpr AsyncCommand async_commands[] = {
    {"popup", task_popup},
    {"set_as_app_menu", task_set_as_app_menu},
    {"set_as_window_menu", task_set_as_window_menu},
};

}  // namespace

MenuPlugin::MenuPlugin(const BridgeServices& services) : m_state(std::make_shared<State>()) {
  m_state->channel_context = services.channels;
}

MenuPlugin::~MenuPlugin() = default;

MenuBars& MenuPlugin::menu_bars() {
  return m_state->bars;
}

void MenuPlugin::on_window_created(Window& window) {
  m_state->bars.on_window_created(window);
}

bool MenuPlugin::handle(Invocation& invocation) {
  const auto& name = invocation.command();
  for (const auto& command : sync_commands) {
    if (command.name != name) continue;
    main_thread::assert_current();
    invocation.resolver().settle(command.run(Call(*m_state, invocation)));
    return true;
  }
  for (const auto& command : async_commands) {
    if (command.name != name) continue;
    TaskContext task{m_state, invocation.webview(), std::make_shared<Resolver>(invocation.take_resolver())};
    task_pool::spawn([run = command.run, task = std::move(task), args = invocation.args()]() mutable {
      run(std::move(task), std::move(args));
    });
    return true;
  }
  return false;
}

}  // namespace veltrane
