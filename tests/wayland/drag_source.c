// Another Wayland client that drags files, as a file manager does: a small window of its own that,
// when the seat's pointer presses on it, starts a drag offering the URIs of its arguments as
// "text/uri-list". The test moves and releases the pointer. It tells the test on standard output
// what happened, one word a line: "ready" (the window is shown), "dragging", then "finished" (the
// target took the drop) or "cancelled".
#define _GNU_SOURCE  // memfd_create
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

enum { kSize = 100 };

struct source {
  struct wl_display* display;
  struct wl_compositor* compositor;
  struct wl_shm* shm;
  struct wl_seat* seat;
  struct wl_data_device_manager* manager;
  struct xdg_wm_base* wm_base;
  struct wl_surface* surface;
  struct wl_data_device* device;
  const char* uri_list;
  int shown;
  int ended;
};

static void say(const char* word) {
  printf("%s\n", word);
  fflush(stdout);
}

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
  struct source* source = data;
  if (strcmp(interface, wl_compositor_interface.name) == 0)
    source->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
  else if (strcmp(interface, wl_shm_interface.name) == 0)
    source->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  else if (strcmp(interface, wl_seat_interface.name) == 0 && !source->seat)
    source->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, wl_data_device_manager_interface.name) == 0 && version >= 3)
    source->manager = wl_registry_bind(registry, name, &wl_data_device_manager_interface, 3);
  else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
    source->wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

// The target reads the list through a pipe of its own.
static void on_send(void* data, struct wl_data_source* offer, const char* mime_type, int32_t fd) {
  (void)offer;
  struct source* source = data;
  if (strcmp(mime_type, "text/uri-list") == 0) {
    size_t left = strlen(source->uri_list);
    const char* next = source->uri_list;
    while (left > 0) {
      ssize_t written = write(fd, next, left);
      if (written <= 0) break;
      next += written;
      left -= (size_t)written;
    }
  }
  close(fd);
}

static void on_cancelled(void* data, struct wl_data_source* offer) {
  struct source* source = data;
  wl_data_source_destroy(offer);
  say("cancelled");
  source->ended = 1;
}

static void on_dnd_finished(void* data, struct wl_data_source* offer) {
  struct source* source = data;
  wl_data_source_destroy(offer);
  say("finished");
  source->ended = 1;
}

static void on_target(void* data, struct wl_data_source* offer, const char* mime_type) {
  (void)data, (void)offer, (void)mime_type;
}
static void on_drop_performed(void* data, struct wl_data_source* offer) {
  (void)data, (void)offer;
}
static void on_action(void* data, struct wl_data_source* offer, uint32_t action) {
  (void)data, (void)offer, (void)action;
}

static const struct wl_data_source_listener data_source_listener = {
    on_target, on_send, on_cancelled, on_drop_performed, on_dnd_finished, on_action};

static void on_drag_taken(void* data, struct wl_callback* callback, uint32_t time) {
  (void)data, (void)time;
  wl_callback_destroy(callback);
  say("dragging");
}

static const struct wl_callback_listener drag_taken_listener = {on_drag_taken};

// A press on the window starts the drag: the press's serial proves to the compositor that the
// user holds the button down here.
static void on_button(void* data, struct wl_pointer* pointer, uint32_t serial, uint32_t time, uint32_t button,
                      uint32_t state) {
  (void)pointer, (void)time, (void)button;
  struct source* source = data;
  if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
  struct wl_data_source* offer = wl_data_device_manager_create_data_source(source->manager);
  wl_data_source_add_listener(offer, &data_source_listener, source);
  wl_data_source_offer(offer, "text/uri-list");
  wl_data_source_set_actions(offer, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
  wl_data_device_start_drag(source->device, offer, source->surface, NULL, serial);
  // Said once the compositor has taken the drag on, so the test moves a pointer that carries it.
  wl_callback_add_listener(wl_display_sync(source->display), &drag_taken_listener, NULL);
}

static void on_enter(void* data, struct wl_pointer* pointer, uint32_t serial, struct wl_surface* surface,
                     wl_fixed_t x, wl_fixed_t y) {
  (void)data, (void)pointer, (void)serial, (void)surface, (void)x, (void)y;
}
static void on_leave(void* data, struct wl_pointer* pointer, uint32_t serial, struct wl_surface* surface) {
  (void)data, (void)pointer, (void)serial, (void)surface;
}
static void on_motion(void* data, struct wl_pointer* pointer, uint32_t time, wl_fixed_t x, wl_fixed_t y) {
  (void)data, (void)pointer, (void)time, (void)x, (void)y;
}
static void on_axis(void* data, struct wl_pointer* pointer, uint32_t time, uint32_t axis, wl_fixed_t value) {
  (void)data, (void)pointer, (void)time, (void)axis, (void)value;
}

// A seat of version 1 sends no pointer frames.
static const struct wl_pointer_listener pointer_listener = {
    .enter = on_enter, .leave = on_leave, .motion = on_motion, .button = on_button, .axis = on_axis};

static void on_ping(void* data, struct xdg_wm_base* wm_base, uint32_t serial) {
  (void)data;
  xdg_wm_base_pong(wm_base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {on_ping};

// A plain white buffer of the window's size.
static struct wl_buffer* white_buffer(struct wl_shm* shm) {
  const int stride = kSize * 4, bytes = stride * kSize;
  int fd = memfd_create("drag-source", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, bytes) < 0) return NULL;
  void* pixels = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return NULL;
  memset(pixels, 0xff, bytes);
  munmap(pixels, bytes);
  struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, bytes);
  struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kSize, kSize, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

static void on_surface_configure(void* data, struct xdg_surface* surface, uint32_t serial) {
  struct source* source = data;
  xdg_surface_ack_configure(surface, serial);
  if (source->shown) return;
  struct wl_buffer* buffer = white_buffer(source->shm);
  if (!buffer) {
    fprintf(stderr, "drag_source: no buffer\n");
    exit(1);
  }
  wl_surface_attach(source->surface, buffer, 0, 0);
  wl_surface_commit(source->surface);
  source->shown = 1;
}

static const struct xdg_surface_listener surface_listener = {on_surface_configure};

int main(int argc, char** argv) {
  struct source source = {0};
  size_t length = 1;
  for (int i = 1; i < argc; ++i) length += strlen(argv[i]) + 2;
  char* uri_list = calloc(length, 1);
  for (int i = 1; i < argc; ++i) strcat(strcat(uri_list, argv[i]), "\r\n");
  source.uri_list = uri_list;

  struct wl_display* display = source.display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "drag_source: no Wayland display\n");
    return 1;
  }
  static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};
  wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, &source);
  wl_display_roundtrip(display);
  if (!source.compositor || !source.shm || !source.seat || !source.manager || !source.wm_base) {
    fprintf(stderr, "drag_source: the compositor lacks a global this client needs\n");
    return 1;
  }
  xdg_wm_base_add_listener(source.wm_base, &wm_base_listener, NULL);
  wl_pointer_add_listener(wl_seat_get_pointer(source.seat), &pointer_listener, &source);
  source.device = wl_data_device_manager_get_data_device(source.manager, source.seat);

  source.surface = wl_compositor_create_surface(source.compositor);
  struct xdg_surface* surface = xdg_wm_base_get_xdg_surface(source.wm_base, source.surface);
  xdg_surface_add_listener(surface, &surface_listener, &source);
  struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
  xdg_toplevel_set_title(toplevel, "drag source");
  xdg_toplevel_set_app_id(toplevel, "drag-source");
  wl_surface_commit(source.surface);
  while (!source.shown && wl_display_dispatch(display) != -1) {
  }
  // The compositor has the buffer once it answered the commit that carried it.
  wl_display_roundtrip(display);
  say("ready");

  // Until the drag ended, or the test closed its end of the pipe.
  while (!source.ended) {
    wl_display_flush(display);
    struct pollfd fds[] = {{wl_display_get_fd(display), POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
    if (poll(fds, 2, -1) < 0 || (fds[1].revents & (POLLERR | POLLHUP))) break;
    if ((fds[0].revents & POLLIN) && wl_display_dispatch(display) == -1) break;
  }
  wl_display_roundtrip(display);
  free(uri_list);
  return 0;
}
