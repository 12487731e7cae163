#pragma once

#include <memory>

#include <glib-object.h>

#include "support/glib_ptr.h"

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

// Hands `state` to `object` under `key`: it is deleted when the object is finalized (after its
// signal handlers are gone) or when the key is set again. Answers the state, for those handlers.
template <typename T>
T* attach(gpointer object, const char* key, std::unique_ptr<T> state) {
  T* owned = state.release();
  g_object_set_data_full(G_OBJECT(object), key, owned, [](gpointer data) { delete static_cast<T*>(data); });
  return owned;
}

// The state attached to `object` under `key`, or nullptr.
template <typename T>
T* attached(gpointer object, const char* key) {
  return static_cast<T*>(g_object_get_data(G_OBJECT(object), key));
}

}  // namespace veltrane
