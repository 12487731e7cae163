#pragma once
// How a test drives a device of ours on the compositor's seat: it connects to a Unix socket and
// writes lines, each answered by a line once the compositor has what it asked for.

#include <stddef.h>

#include <wayland-client.h>

// Binds the compositor's seat and the global `manager`, and makes the seat's device of type
// `device` through the manager's first request (the seat and the new device). Answers NULL when
// the compositor offers no seat or no such manager.
struct wl_proxy* create_seat_device(struct wl_display* display, const struct wl_interface* manager,
                                    const struct wl_interface* device);

// Carries out `line` and writes the answer ("ok" or "error: ...", no newline) into `answer`.
typedef void (*line_handler)(void* data, char* line, char* answer, size_t size);

// Listens on `path`, prints "ready" once it does, and answers the lines of each connection in
// turn while dispatching the display's events, until the display goes away. Answers nonzero
// when it cannot listen.
int serve_lines(struct wl_display* display, const char* path, line_handler handle, void* data);
