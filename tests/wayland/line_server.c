/*
 * Obtains a Wayland device from a manager global, then runs a single-threaded loop that turns
 * socket lines into handler calls. The registry callbacks fill a struct on the caller's stack
 * during one roundtrip, and the device is made from what they found. The loop waits on the display
 * and the listening socket together, but a connection, once accepted, is served to its end before
 * the loop waits again.
 */
#define _GNU_SOURCE
#include "line_server.h"

#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

struct seat_globals {
  const struct wl_interface* manager_interface;
  struct wl_seat* seat;
  struct wl_proxy* manager;
};

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
  (void)version;
  struct seat_globals* globals = data;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
    globals->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, globals->manager_interface->name) == 0)
    globals->manager = wl_registry_bind(registry, name, globals->manager_interface, 1);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

struct wl_proxy* create_seat_device(struct wl_display* display, const struct wl_interface* manager,
                                    const struct wl_interface* device) {
  struct seat_globals globals = {manager, NULL, NULL};
  static const struct wl_registry_listener listener = {on_global, on_global_remove};
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &globals);
  // The roundtrip returns after the globals announced so far have reached on_global, so both
  // fields are settled before the check below.
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  if (!globals.seat || !globals.manager) return NULL;
  // The NULL holds the place of the new object's id, which libwayland fills in.
  return wl_proxy_marshal_constructor(globals.manager, 0, device, globals.seat, NULL);
}

static int listen_on(const char* path) {
  struct sockaddr_un address = {.sun_family = AF_UNIX};
  if (strlen(path) >= sizeof address.sun_path) return -1;
  strcpy(address.sun_path, path);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A socket file left by an earlier run would make bind fail with "address in use".
  unlink(path);
  if (fd < 0 || bind(fd, (struct sockaddr*)&address, sizeof address) < 0 || listen(fd, 4) < 0) return -1;
  return fd;
}

// Answers the lines of one connection until it closes.
static void serve(int connection, line_handler handle, void* data) {
  char buffer[512];
  size_t used = 0;
  for (;;) {
    ssize_t got = read(connection, buffer + used, sizeof buffer - 1 - used);
    if (got <= 0) return;
    used += (size_t)got;
    buffer[used] = '\0';
    char* end;
    while ((end = strchr(buffer, '\n'))) {
      *end = '\0';
      char answer[128];
      // The handler gets 127 of the 128 bytes, which leaves room for the newline added next.
      handle(data, buffer, answer, sizeof answer - 1);
      strcat(answer, "\n");
      if (write(connection, answer, strlen(answer)) < 0) return;
      used -= (size_t)(end + 1 - buffer);
      // Moves the rest with its closing zero: after "a\nb" the one byte left and its zero are
      // copied, so strchr stops there.
      memmove(buffer, end + 1, used + 1);
    }
    if (used == sizeof buffer - 1) return;
  }
}

int serve_lines(struct wl_display* display, const char* path, line_handler handle, void* data) {
  int server = listen_on(path);
  if (server < 0) {
    perror(path);
    return 1;
  }
  printf("ready\n");
  // Stdout is fully buffered on a pipe, so a waiting test would not see the line without this.
  fflush(stdout);
  struct pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {server, POLLIN, 0}};
  for (;;) {
    if (wl_display_flush(display) == -1 || poll(fds, 2, -1) < 0) return 0;
    if (fds[0].revents & (POLLERR | POLLHUP)) return 0;
    if ((fds[0].revents & POLLIN) && wl_display_dispatch(display) == -1) return 0;
    if (fds[1].revents & POLLIN) {
      int connection = accept4(server, NULL, NULL, SOCK_CLOEXEC);
      if (connection < 0) continue;
      serve(connection, handle, data);
      close(connection);
    }
  }
}
