/*
 * Gives the download tests a throwaway home and the peers they talk to, and works the download bar
 * as a user would. A temporary tree with its own settings and default application is put in the
 * environment during static initialization; SetUp then gives each test a fresh download folder in
 * it. The broken-off server and the file manager answer from GLib main loop callbacks, so they
 * make progress only while that loop runs. The widget helpers search the main window anew on each
 * call, since lines of the bar come and go.
 */
#include "download_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gio/gio.h>
#include <sys/stat.h>

#include "remove_tree.h"
#include "shell/window.h"
#include "shell/webview.h"

namespace veltrane::testing {

namespace fs = std::filesystem;

namespace {

fs::path make_root() {
  char pattern[] = "/tmp/veltrane-downloads-XXXXXX";
  if (!::mkdtemp(pattern)) std::abort();
  return pattern;
}

void write_file(const fs::path& file, const std::string& contents) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
}

fs::path g_root_path;

// Before main: GLib reads these once, on first use.
const fs::path& root() {
  static const fs::path path = [] {
    fs::path root = make_root();
    // The exit handler below reads this copy, not the static path: that one finishes construction
    // after the handler is registered, so it is destroyed before the handler runs. g_root_path was
    // constructed earlier and outlives it.
    g_root_path = root;
    fs::path opener = root / "opener.sh";
    // The script appends its first argument as one line to the file that opened() reads; %f in the
    // desktop entry makes that argument a plain path rather than a URI.
    write_file(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (root / "opened").string() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    write_file(root / "data/applications/veltrane-test-opener.desktop",
               "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" + opener.string() +
                   " %f\nMimeType=text/plain;inode/directory;\n");
    write_file(root / "config/mimeapps.list",
               "[Default Applications]\ntext/plain=veltrane-test-opener.desktop\n"
               "inode/directory=veltrane-test-opener.desktop\n");
    fs::create_directories(root / "home");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    std::atexit([] { remove_tree(g_root_path); });
    return root;
  }();
  return path;
}
// The initializer is the point: it runs root() before main. It has to stay below g_root_path,
// whose own construction would otherwise wipe the path stored there.
[[maybe_unused]] const fs::path& g_root = root();

struct Search {
  const std::string& name;
  std::vector<GtkWidget*>& found;
};

void collect(GtkWidget* widget, Search& search) {
  if (gtk_widget_get_name(widget) == search.name) search.found.push_back(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget), [](GtkWidget* child, gpointer data) { collect(child, *static_cast<Search*>(data)); },
        &search);
}

}  // namespace

// The head must end every header with a line break, the last one too: the break added here then
// makes the blank line that separates it from the body.
CuttingServer::CuttingServer(std::string head, std::string partial_body)
    : m_answer(std::move(head) + "\r\n" + std::move(partial_body)) {
  m_cancellable = g_cancellable_new();
  GSocketService* service = g_socket_service_new();
  m_service = service;
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* bound = nullptr;
  GError* error = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error)) {
    ADD_FAILURE() << "cannot listen: " << error->message;
    g_error_free(error);
  } else {
    m_port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
  }
  g_object_unref(address);
  g_object_unref(loopback);
  // The request is read without blocking (the engine may open a connection before it sends
  // anything on it) up to its blank line, then answered.
  g_signal_connect(service, "incoming",
                   G_CALLBACK(+[](GSocketService*, GSocketConnection* connection, GObject*, gpointer data) -> gboolean {
                     auto* self = static_cast<CuttingServer*>(data);
                     // The service lets go of the connection after this handler; the reference
                     // kept here holds it open until cut().
                     self->m_connections.push_back(g_object_ref(connection));
                     self->read_request(connection, std::make_shared<std::string>());
                     return TRUE;
                   }),
                   this);
  g_socket_service_start(service);
}

CuttingServer::~CuttingServer() {
  // Cancelling comes first: a read still pending holds its own reference to the cancellable, and
  // its callback looks at it before it touches the server, which may be freed by then.
  g_cancellable_cancel(static_cast<GCancellable*>(m_cancellable));
  g_object_unref(m_cancellable);
  cut();
  g_socket_service_stop(static_cast<GSocketService*>(m_service));
  g_socket_listener_close(G_SOCKET_LISTENER(m_service));
  g_object_unref(m_service);
}

std::string CuttingServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Reads up to 4096 bytes and calls itself again until the blank line has come. The text is shared
// between the rounds, so a blank line split over two reads, with \r\n at the end of one and \r\n
// at the start of the next, is still found.
void CuttingServer::read_request(void* connection, std::shared_ptr<std::string> request) {
  struct Read {
    CuttingServer* server;
    GSocketConnection* connection;
    GCancellable* cancellable;
    std::shared_ptr<std::string> request;
    char buffer[4096];
  };
  auto* read = new Read{this, G_SOCKET_CONNECTION(g_object_ref(connection)),
                        G_CANCELLABLE(g_object_ref(m_cancellable)), std::move(request), {}};
  g_input_stream_read_async(
      g_io_stream_get_input_stream(G_IO_STREAM(connection)), read->buffer, sizeof read->buffer, G_PRIORITY_DEFAULT,
      nullptr,
      [](GObject* stream, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Read> read(static_cast<Read*>(data));
        gssize count = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
        // The server may be gone: then its cancellable was cancelled first.
        bool open = !g_cancellable_is_cancelled(read->cancellable) && std::find(read->server->m_connections.begin(), read->server->m_connections.end(),
                              read->connection) != read->server->m_connections.end();
        // A count of 0 is the end of the stream and -1 an error; both end the reading. After cut()
        // the connection is no longer in the list, so a late callback does not answer it either.
        if (count > 0 && open) {
          read->request->append(read->buffer, static_cast<std::size_t>(count));
          if (read->request->find("\r\n\r\n") == std::string::npos) {
            read->server->read_request(read->connection, read->request);
          } else {
            GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(read->connection));
            const std::string& answer = read->server->m_answer;
            g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, nullptr, nullptr);
          }
        }
        g_object_unref(read->connection);
        g_object_unref(read->cancellable);
      },
      read);
}

void CuttingServer::cut() {
  for (void* connection : m_connections) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
  }
  m_connections.clear();
}

FakeFileManager::FakeFileManager() {
  GError* error = nullptr;
  char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!address) {
    ADD_FAILURE() << "no session bus: " << error->message;
    g_error_free(error);
    return;
  }
  // A connection of its own, not the shared one from g_bus_get, can be closed in the destructor
  // without taking the bus away from the rest of the process.
  auto* bus = g_dbus_connection_new_for_address_sync(
      address,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  if (!bus) {
    ADD_FAILURE() << "cannot connect: " << error->message;
    g_error_free(error);
    return;
  }
  m_bus = bus;
  static const char kInterface[] =
      "<node><interface name='org.freedesktop.FileManager1'>"
      "<method name='ShowItems'><arg type='as' name='uris' direction='in'/>"
      "<arg type='s' name='startup_id' direction='in'/></method>"
      "</interface></node>";
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
         GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeFileManager*>(data);
        GVariantIter* uris = nullptr;
        const char* startup = nullptr;
        g_variant_get(parameters, "(as&s)", &uris, &startup);
        const char* uri = nullptr;
        while (g_variant_iter_next(uris, "&s", &uri)) self->m_shown.emplace_back(uri);
        g_variant_iter_free(uris);
        g_dbus_method_invocation_return_value(invocation, nullptr);
      },
      nullptr, nullptr, {}};
  m_registration = g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", info->interfaces[0],
                                                     &vtable, this, nullptr, nullptr);
  g_dbus_node_info_unref(info);
  // The object is registered before the name is asked for, so whoever finds the name finds the
  // object. The bus grants the name later, through the loop; tests wait for owns_name().
  m_name = g_bus_own_name_on_connection(
      bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const char*, gpointer data) { static_cast<FakeFileManager*>(data)->m_owned = true; },
      nullptr, this, nullptr);
}

// Takes things down in reverse, the name first, so that no caller meets the name without its
// object. A constructor that gave up left m_bus null, and there is nothing to undo.
FakeFileManager::~FakeFileManager() {
  if (!m_bus) return;
  auto* bus = static_cast<GDBusConnection*>(m_bus);
  g_bus_unown_name(m_name);
  g_dbus_connection_unregister_object(bus, m_registration);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
}

// The tests share one process environment, so each gets a new folder name: a count of 3 writes
// XDG_DOWNLOAD_DIR="$HOME/Downloads-3". Folders of earlier tests stay in the home, where
// names_in() passes over them. The shell is not started here; a test calls start() itself.
void DownloadTest::SetUp() {
  static int count = 0;
  m_downloads = home() / ("Downloads-" + std::to_string(++count));
  write_file(user_dirs_file(),
             "XDG_DOWNLOAD_DIR=\"$HOME/" + m_downloads.filename().string() + "\"\n");
  fs::create_directories(m_downloads);
  for (const auto& entry : fs::directory_iterator(home()))
    if (!entry.is_directory()) fs::remove(entry.path());
  fs::remove(root() / "opened");
}

fs::path DownloadTest::home() { return root() / "home"; }

fs::path DownloadTest::user_dirs_file() { return root() / "config/user-dirs.dirs"; }

// Throws when the folder is missing. Sorting is by byte value, so capitals come before small
// letters in the lists tests compare with.
std::vector<std::string> DownloadTest::names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (!entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string DownloadTest::read(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream contents;
  contents << stream.rdbuf();
  return contents.str();
}

void DownloadTest::write(const fs::path& file, const std::string& contents) { write_file(file, contents); }

std::vector<std::string> DownloadTest::opened() {
  std::vector<std::string> lines;
  std::ifstream stream(root() / "opened");
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The last match in tree order wins, which is how download_status() gets the newest of several
// lines.
GtkWidget* DownloadTest::find_widget(const std::string& name) {
  std::vector<GtkWidget*> found;
  Search search{name, found};
  if (auto window = app().window("main")) collect(GTK_WIDGET(window->native_handle()), search);
  return found.empty() ? nullptr : found.back();
}

std::string DownloadTest::download_status() {
  GtkWidget* label = find_widget("download-status");
  return label && gtk_widget_get_mapped(label) ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

// Looks up a button anew for each line, until none is found. A closed button may be freed or just
// taken out of its parent, and either counts as closed.
bool DownloadTest::close_download_lines() {
  while (GtkWidget* close = find_widget("download-close")) {
    // The lines left move when one goes: the click waits for the window's new layout.
    if (!wait_for_layout()) return false;
    GtkWidget* watched = close;
    g_object_add_weak_pointer(G_OBJECT(watched), reinterpret_cast<gpointer*>(&watched));
    if (!click(close)) return false;
    bool closed = wait_until([&] { return !watched || !gtk_widget_get_parent(watched); });
    // GObject would later write null to this local's address, so the weak pointer has to go before
    // the scope ends.
    if (watched) g_object_remove_weak_pointer(G_OBJECT(watched), reinterpret_cast<gpointer*>(&watched));
    if (!closed) return false;
  }
  return true;
}

bool DownloadTest::wait_for_layout() {
  auto window = app().window("main");
  if (!window) return false;
  auto* widget = GTK_WIDGET(window->native_handle());
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (!clock) return false;
  struct Frames {
    GtkWidget* window;
    int painted = 0;
  } frames{widget};
  // Counts finished paints and asks for another draw after the first, since an idle window might
  // paint once and leave the count at 1 until the wait gives up.
  gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                      auto* frames = static_cast<Frames*>(data);
                                      if (++frames->painted < 2) gtk_widget_queue_draw(frames->window);
                                    }),
                                    &frames);
  gtk_widget_queue_draw(widget);
  // A frame lays out before it paints; the second one starts after this call for sure.
  bool done = wait_until([&] { return frames.painted >= 2; });
  // Has to run after a timeout too, as the handler points at frames on this stack.
  g_signal_handler_disconnect(clock, handler);
  return done;
}

// dump() turns the selector into a quoted script string. A link 240 by 40 at 8, 8 gives 128, 28. A
// selector that matches nothing throws in the page and fails the assertion, which leaves this
// helper but not the calling test.
void DownloadTest::click_element(const std::string& selector) {
  auto box = run_js("const r = document.querySelector(" + Json(selector).dump() +
                    ").getBoundingClientRect();"
                    " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];");
  ASSERT_TRUE(box.ok) << box.error;
  click_page(box.value[0].get<int>(), box.value[1].get<int>());
}

void DownloadTest::click_page(int x, int y) {
  GtkWidget* view = GTK_WIDGET(app().webview("main")->native_handle());
  ASSERT_TRUE(click_at(view, x, y));
}

}  // namespace veltrane::testing
