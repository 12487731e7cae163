// Gives the compositor's seat a pointer for as long as the compositor runs: a compositor without
// input devices offers its clients no pointer, so they could be neither clicked nor show a popup.
// The test's compositor moves and presses this pointer on request (sway's `seat cursor`).
#include <stdio.h>
#include <string.h>

#include <wayland-client.h>

// The compositor's virtual pointer protocol, by hand: only its manager's first request is used.
static const struct wl_interface virtual_pointer_interface = {"zwlr_virtual_pointer_v1", 1, 0, NULL, 0, NULL};
static const struct wl_interface* create_types[] = {&wl_seat_interface, &virtual_pointer_interface};
static const struct wl_message manager_requests[] = {{"create_virtual_pointer", "?on", create_types}};
static const struct wl_interface manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 1, manager_requests, 0, NULL};

struct globals {
  struct wl_seat* seat;
  struct wl_proxy* manager;
};

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
  (void)version;
  struct globals* globals = data;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
    globals->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, manager_interface.name) == 0)
    globals->manager = wl_registry_bind(registry, name, &manager_interface, 1);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "virtual_pointer: no Wayland display\n");
    return 1;
  }
  struct globals globals = {NULL, NULL};
  static const struct wl_registry_listener listener = {on_global, on_global_remove};
  wl_registry_add_listener(wl_display_get_registry(display), &listener, &globals);
  wl_display_roundtrip(display);
  if (!globals.seat || !globals.manager) {
    fprintf(stderr, "virtual_pointer: the compositor offers no seat or no virtual pointers\n");
    return 1;
  }
  wl_proxy_marshal_constructor(globals.manager, 0, &virtual_pointer_interface, globals.seat, NULL);
  wl_display_roundtrip(display);
  // Ready: the seat has its pointer.
  printf("ready\n");
  fflush(stdout);
  while (wl_display_dispatch(display) != -1) {
  }
  return 0;
}
