/*
 * Plays the source side of an XDND drag from a second X connection inside the test process. The
 * constructor claims the XdndSelection and watches the connection from the default GLib main loop,
 * so requests for the data are answered while a test turns that loop. move_over() has to come
 * before drop(), since it sets the window that send() writes to. finished() only reads a flag that
 * read_events() sets, so the loop must run between the drop and that check.
 */
#include "events/xdnd_source.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>

namespace veltrane::testing {

namespace {

constexpr long kXdndVersion = 5;

}  // namespace

struct XdndSource::Impl {
  Display* display = nullptr;
  ::Window window = 0;
  ::Window target = 0;
  std::string uri_list;
  guint watch = 0;
  bool finished = false;

  Atom atom(const char* name) { return XInternAtom(display, name, False); }

  // With an empty event mask the X server hands the event to the client that created the target
  // window. The flush is needed because Xlib would otherwise keep the request in its buffer.
  void send(const char* type, long l1, long l2, long l3, long l4) {
    XClientMessageEvent message{};
    message.type = ClientMessage;
    message.window = target;
    message.message_type = atom(type);
    message.format = 32;
    message.data.l[0] = static_cast<long>(window);
    message.data.l[1] = l1;
    message.data.l[2] = l2;
    message.data.l[3] = l3;
    message.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, reinterpret_cast<XEvent*>(&message));
    XFlush(display);
  }

  // The target asks for the dragged data: the URI list, or a refusal for any other type.
  void answer(const XSelectionRequestEvent& request) {
    XSelectionEvent notify{};
    notify.type = SelectionNotify;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.time = request.time;
    // None tells the requestor that the conversion was refused; it is replaced only once the data
    // has been written.
    notify.property = None;
    if (request.target == atom("text/uri-list") && request.property != None) {
      XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uri_list.data()),
                      static_cast<int>(uri_list.size()));
      notify.property = request.property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notify));
    XFlush(display);
  }

  void read_events() {
    // Drains the whole queue: events Xlib has already read no longer make the descriptor readable,
    // so one left behind could wait unseen.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) answer(event.xselectionrequest);
      if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) finished = true;
    }
  }
};

XdndSource::XdndSource(const std::vector<std::string>& uris) : m_impl(std::make_unique<Impl>()) {
  for (const auto& uri : uris) m_impl->uri_list += uri + "\r\n";
  m_impl->display = XOpenDisplay(nullptr);
  if (!m_impl->display) return;
  m_impl->window =
      XCreateSimpleWindow(m_impl->display, DefaultRootWindow(m_impl->display), -10, -10, 1, 1, 0, 0, 0);
  XSetSelectionOwner(m_impl->display, m_impl->atom("XdndSelection"), m_impl->window, CurrentTime);
  XFlush(m_impl->display);
  m_impl->watch = g_unix_fd_add(
      ConnectionNumber(m_impl->display), G_IO_IN,
      [](int, GIOCondition, gpointer data) -> gboolean {
        static_cast<Impl*>(data)->read_events();
        return G_SOURCE_CONTINUE;
      },
      m_impl.get());
}

XdndSource::~XdndSource() {
  if (!m_impl->display) return;
  // The watch goes first, because its callback holds a raw pointer to Impl and polls this
  // connection.
  g_source_remove(m_impl->watch);
  XDestroyWindow(m_impl->display, m_impl->window);
  XCloseDisplay(m_impl->display);
}

bool XdndSource::ready() {
  return m_impl->display != nullptr;
}

bool XdndSource::move_over(GtkWidget* widget, int x, int y) {
  auto& impl = *m_impl;
  GdkWindow* own = gtk_widget_get_window(widget);
  int root_x = 0, root_y = 0;
  gdk_window_get_origin(own, &root_x, &root_y);
  // A widget without a window of its own draws in its parent's, so its offset there is added to
  // the origin.
  if (!gtk_widget_get_has_window(widget)) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    root_x += allocation.x;
    root_y += allocation.y;
  }
  ::Window target = gdk_x11_window_get_xid(gtk_widget_get_window(gtk_widget_get_toplevel(widget)));
  if (impl.target != target) {
    impl.target = target;
    impl.send("XdndEnter", kXdndVersion << 24, static_cast<long>(impl.atom("text/uri-list")), None, None);
  }
  // Root x fills the high 16 bits and y the low 16: (300, 200) gives 300 * 65536 + 200 = 19661000.
  // The mask keeps a negative y out of the x half.
  impl.send("XdndPosition", 0, (static_cast<long>(root_x + x) << 16) | ((root_y + y) & 0xffff), CurrentTime,
            static_cast<long>(impl.atom("XdndActionCopy")));
  impl.read_events();
  return true;
}

bool XdndSource::drop() {
  m_impl->send("XdndDrop", 0, CurrentTime, 0, 0);
  return true;
}

bool XdndSource::finished() {
  return m_impl->finished;
}

}  // namespace veltrane::testing
