/*
 * Gives the recovery tests loopback servers that fail, stall or recover on demand, and starts the
 * application against them. FixedServer answers from the GLib main loop, so it makes progress only
 * while the test pumps that loop; SlowBodyServer uses plain sockets and threads and needs no loop.
 * Its stop flag is shared under a mutex by the acceptor, the connection threads and the
 * destructor. The fixture methods then wait on the main web view until the expected address has
 * finished loading.
 */
#include "recovery_fixture.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "app/application_context_factory.h"
#include "app/shell_assembly.h"
#include "shell/webview.h"

namespace veltrane::testing {

namespace {

// Returns a bound loopback socket that is not yet listening, or -1 when the bind fails; the caller
// closes it. Port 0 lets the kernel pick a free port, which getsockname then reveals.
int bound_socket(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// Binding and closing again yields a number that a server can bind later; until then connections
// to it are refused.
SparePort::SparePort() {
  int fd = bound_socket(0);
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  ::close(fd);
}

FixedServer::FixedServer(int port, unsigned status, std::string body)
    : m_status(status), m_body(std::move(body)) {
  auto* server = soup_server_new(nullptr, nullptr);
  m_server = server;
  // The null path makes this the handler for all paths. It reads the status and body at each
  // request, which is how answer() can change them while the server runs.
  soup_server_add_handler(
      server, nullptr,
      [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
        auto* self = static_cast<FixedServer*>(data);
        ++self->m_requests;
        if (self->m_status == kNeverAnswer) {
          // A paused message stays open without a response, so the client sees a connection that
          // was accepted but stays silent.
          soup_server_message_pause(message);
          return;
        }
        soup_server_message_set_status(message, self->m_status, nullptr);
        // The body is copied because answer() may replace m_body while this response is still
        // being written.
        soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, self->m_body.data(),
                                         self->m_body.size());
      },
      this, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(server, static_cast<guint>(port), SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    ADD_FAILURE() << "cannot listen on " << port << ": " << error->message;
    g_error_free(error);
  }
}

void FixedServer::answer(unsigned status, std::string body) {
  m_status = status;
  m_body = std::move(body);
}

FixedServer::~FixedServer() {
  soup_server_disconnect(static_cast<SoupServer*>(m_server));
  g_object_unref(m_server);
}

SlowBodyServer::SlowBodyServer(std::string first, std::string rest, std::chrono::milliseconds delay)
    : m_first(std::move(first)), m_rest(std::move(rest)), m_delay(delay) {
  m_listener = bound_socket(0);
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (m_listener < 0 || listen(m_listener, 16) != 0 ||
      getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << "cannot listen on loopback";
    return;
  }
  m_port = ntohs(address.sin_port);
  m_acceptor = std::thread([this] { accept_connections(); });
}

SlowBodyServer::~SlowBodyServer() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_stopping_changed.notify_all();
  // The acceptor goes first: once it has ended, m_connections can no longer grow and is walked
  // without the lock. Holding the lock here would deadlock, since the threads take it to read the
  // stop flag.
  if (m_acceptor.joinable()) m_acceptor.join();
  for (auto& connection : m_connections) connection.join();
  if (m_listener >= 0) ::close(m_listener);
}

bool SlowBodyServer::sleep_for(std::chrono::milliseconds duration) {
  std::unique_lock lock(m_mutex);
  // wait_for returns the predicate's value, so a timeout gives true and a stop gives false, even
  // one set before the wait began.
  return !m_stopping_changed.wait_for(lock, duration, [this] { return m_stopping; });
}

bool SlowBodyServer::running() {
  std::lock_guard lock(m_mutex);
  return !m_stopping;
}

void SlowBodyServer::accept_connections() {
  while (running()) {
    pollfd waiting{m_listener, POLLIN, 0};
    // Waiting in 50 ms slices instead of blocking in accept lets the loop notice a stop.
    if (poll(&waiting, 1, 50) <= 0) continue;
    int connection = accept(m_listener, nullptr, nullptr);
    if (connection < 0) continue;
    std::lock_guard lock(m_mutex);
    m_connections.emplace_back([this, connection] { answer(connection); });
  }
}

void SlowBodyServer::answer(int connection) {
  // The request ends with its blank line; it has no body.
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && running()) {
    pollfd waiting{connection, POLLIN, 0};
    if (poll(&waiting, 1, 50) <= 0) continue;
    ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  // Content-Length counts both parts, so the client knows the document is incomplete after the
  // first. With an empty first part and a 70-byte rest, the headers announce 70 bytes and none
  // follow until the delay is over.
  std::string first = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                      std::to_string(m_first.size() + m_rest.size()) + "\r\nConnection: close\r\n\r\n" +
                      m_first;
  // MSG_NOSIGNAL turns a connection closed by the client into a failed send; SIGPIPE would
  // otherwise end the test process.
  if (send(connection, first.data(), first.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(first.size()) &&
      sleep_for(m_delay))
    send(connection, m_rest.data(), m_rest.size(), MSG_NOSIGNAL);
  ::close(connection);
}

void RecoveryTest::start_at(const std::string& address, RecoveryTiming timing) {
  // The harness's own server is not used: the main window loads `address`.
  auto settings = make_app_settings(address);
  ASSERT_TRUE(settings) << settings.error().message;
  auto context = make_application_context(std::move(settings).value());
  ASSERT_TRUE(context) << context.error().message;
  auto builder = Application::Builder::create();
  ASSERT_TRUE(builder);
  builder->set_recovery_timing(timing);
  install_bridge(*builder);
  auto app = builder->build(std::move(context).value());
  ASSERT_TRUE(app) << app.error().message;
  adopt(std::move(app).value());
  auto started = this->app().start();
  ASSERT_TRUE(started) << started.error().message;
}

std::string RecoveryTest::uri() {
  auto webview = app().webview("main");
  const char* text =
      webview ? webkit_web_view_get_uri(static_cast<WebKitWebView*>(webview->native_handle())) : nullptr;
  return text ? text : "";
}

bool RecoveryTest::showing(const std::string& address) {
  auto webview = app().webview("main");
  if (!webview) return false;
  auto* view = static_cast<WebKitWebView*>(webview->native_handle());
  // Both conditions matter: the address can change before the document has arrived, so it alone
  // would not prove that the page is there.
  return wait_until([&] { return uri() == address && !webkit_web_view_is_loading(view); },
                    std::chrono::milliseconds(60000));
}

bool RecoveryTest::showing_recovery_page() {
  return showing("shell-recovery://localhost/");
}

// Takes the button's centre from the page's layout and clicks the widget there: left 100 and width
// 80 give x = 140. Returns false without clicking when the script fails.
bool RecoveryTest::click_try_again() {
  auto box = run_js(
      "const r = document.querySelector('#try-again').getBoundingClientRect();"
      " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];");
  if (!box.ok) return false;
  GtkWidget* view = GTK_WIDGET(app().webview("main")->native_handle());
  return click_at(view, box.value[0].get<int>(), box.value[1].get<int>());
}

}  // namespace veltrane::testing
