#pragma once

#include <memory>
#include <string>
#include <utility>

#include <glib-object.h>

namespace veltrane {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference (for borrowed pointers).
template <typename T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

// A signal connection that is disconnected when the handle goes.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : m_instance(instance), m_id(id) {
    g_object_add_weak_pointer(G_OBJECT(m_instance), &m_instance);
  }
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      m_instance = other.m_instance;
      m_id = std::exchange(other.m_id, 0);
      if (m_instance) {
        g_object_remove_weak_pointer(G_OBJECT(m_instance), &other.m_instance);
        g_object_add_weak_pointer(G_OBJECT(m_instance), &m_instance);
      }
      other.m_instance = nullptr;
    }
    return *this;
  }
  ~SignalConnection() { disconnect(); }

  void disconnect() {
    if (m_instance) {
      if (m_id) g_signal_handler_disconnect(m_instance, m_id);
      g_object_remove_weak_pointer(G_OBJECT(m_instance), &m_instance);
    }
    m_instance = nullptr;
    m_id = 0;
  }

 private:
  gpointer m_instance = nullptr;
  gulong m_id = 0;
};

// Connects a signal; the handler is disconnected when the returned handle is dropped.
template <typename Callback>
[[nodiscard]] SignalConnection connect(gpointer instance, const char* signal, Callback callback, gpointer data) {
  return SignalConnection(instance, g_signal_connect(instance, signal, G_CALLBACK(callback), data));
}

}  // namespace veltrane
