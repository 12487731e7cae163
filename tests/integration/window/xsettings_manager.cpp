/*
 * Plays a desktop's settings daemon for the tests. Both setters go through publish, which encodes
 * one setting, stores it as a property on a hidden window and, the first time, claims the
 * selection that leads clients to that window. The connection, atoms, window and serial live in
 * Impl for the object's lifetime. The setters need an open display, so connected() must hold
 * before they are called.
 */
#include "window/xsettings_manager.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace veltrane::testing {

struct XSettingsManager::Impl {
  Display* display = nullptr;
  ::Window window = 0;
  Atom selection = 0;
  Atom settings = 0;
  bool owner = false;
  std::uint32_t serial = 0;

  // The settings property: byte order, serial, count, then one integer setting.
  std::vector<unsigned char> settings_data(const std::string& name, std::int32_t value) {
    std::vector<unsigned char> data;
    auto card32 = [&](std::uint32_t number) {
      for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<unsigned char>(number >> shift));
    };
    data.insert(data.end(), {LSBFirst, 0, 0, 0});
    // The serial grows with each publication and is written again beside the value, which marks
    // the setting as changed.
    card32(++serial);
    card32(1);
    data.insert(data.end(), {0, 0, static_cast<unsigned char>(name.size()),
                             static_cast<unsigned char>(name.size() >> 8)});
    // The name is padded to a multiple of four. For "Xft/DPI", 12 header bytes, 4 for type and
    // length and 7 for the name make 23, padded to 24; serial and value bring the property to 32.
    data.insert(data.end(), name.begin(), name.end());
    while (data.size() % 4) data.push_back(0);
    card32(serial);
    card32(static_cast<std::uint32_t>(value));
    return data;
  }
};

XSettingsManager::XSettingsManager() : m_impl(std::make_unique<Impl>()) {
  m_impl->display = XOpenDisplay(nullptr);
  if (!m_impl->display) return;
  m_impl->selection = XInternAtom(m_impl->display, "_XSETTINGS_S0", False);
  m_impl->settings = XInternAtom(m_impl->display, "_XSETTINGS_SETTINGS", False);
  m_impl->window =
      XCreateSimpleWindow(m_impl->display, DefaultRootWindow(m_impl->display), -10, -10, 1, 1, 0, 0, 0);
}

XSettingsManager::~XSettingsManager() {
  if (!m_impl->display) return;
  XDestroyWindow(m_impl->display, m_impl->window);
  XCloseDisplay(m_impl->display);
}

bool XSettingsManager::connected() const {
  return m_impl->display != nullptr;
}

void XSettingsManager::set_window_scale(std::int32_t scale) {
  publish("Gdk/WindowScalingFactor", scale);
}

void XSettingsManager::set_font_resolution(std::int32_t dpi_1024) {
  publish("Xft/DPI", dpi_1024);
}

void XSettingsManager::publish(const std::string& name, std::int32_t value) {
  auto& impl = *m_impl;
  auto data = impl.settings_data(name, value);
  // Stored before the selection is claimed, so a client that follows the announcement finds the
  // settings already there. Replacing the property drops the setting published before.
  XChangeProperty(impl.display, impl.window, impl.settings, impl.settings, 8, PropModeReplace, data.data(),
                  static_cast<int>(data.size()));
  if (!impl.owner) {
    XSetSelectionOwner(impl.display, impl.selection, impl.window, CurrentTime);
    XClientMessageEvent message{};
    message.type = ClientMessage;
    message.window = DefaultRootWindow(impl.display);
    message.message_type = XInternAtom(impl.display, "MANAGER", False);
    message.format = 32;
    message.data.l[0] = CurrentTime;
    message.data.l[1] = static_cast<long>(impl.selection);
    message.data.l[2] = static_cast<long>(impl.window);
    XSendEvent(impl.display, DefaultRootWindow(impl.display), False, StructureNotifyMask,
               reinterpret_cast<XEvent*>(&message));
    impl.owner = true;
  }
  // No event loop runs on this connection, so without the flush the requests could stay in Xlib's
  // buffer.
  XFlush(impl.display);
}

}  // namespace veltrane::testing
