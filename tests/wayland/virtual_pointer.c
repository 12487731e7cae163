// Gives the compositor's seat a pointer for as long as the compositor runs: a compositor without
// input devices offers its clients no pointer, so they could be neither clicked nor show a popup.
// The pointer moves and presses as the tests ask, through the compositor's input path like a
// mouse, so it enters every surface a mouse would, popups included.
//
// Usage: virtual_pointer SOCKET. The lines a test writes to SOCKET (tests/wayland/line_server.h)
// are "move X Y WIDTH HEIGHT" (to the point X, Y of the compositor's layout, whose box is WIDTH x
// HEIGHT logical pixels from its top-left corner), "press BUTTON" and "release BUTTON" (the X11
// button numbers: 1 left, 2 middle, 3 right, 8 back, 9 forward).
#include <stdio.h>
#include <time.h>

#include <wayland-client.h>

#include "line_server.h"

// The compositor's virtual pointer protocol, by hand: its manager's first request and the
// pointer's requests up to the frame, of which absolute motion, button and frame are used.
static const struct wl_interface virtual_pointer_interface;
static const struct wl_interface* create_types[] = {&wl_seat_interface, &virtual_pointer_interface};
static const struct wl_message manager_requests[] = {{"create_virtual_pointer", "?on", create_types}};
static const struct wl_interface manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 1, manager_requests, 0, NULL};
static const struct wl_interface* no_types[] = {NULL, NULL, NULL, NULL, NULL};
static const struct wl_message pointer_requests[] = {{"motion", "uff", no_types},
                                                     {"motion_absolute", "uuuuu", no_types},
                                                     {"button", "uuu", no_types},
                                                     {"axis", "uuf", no_types},
                                                     {"frame", "", no_types}};
static const struct wl_interface virtual_pointer_interface = {"zwlr_virtual_pointer_v1", 1, 5,
                                                              pointer_requests,          0, NULL};
enum { MOTION_ABSOLUTE = 1, BUTTON = 2, FRAME = 4 };
enum { RELEASED = 0, PRESSED = 1 };

struct pointer {
  struct wl_display* display;
  struct wl_proxy* device;
};

static uint32_t now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The evdev code of an X11 button number, or 0.
static uint32_t button_code(unsigned button) {
  switch (button) {
    case 1:
      return 0x110;  // BTN_LEFT
    case 2:
      return 0x112;  // BTN_MIDDLE
    case 3:
      return 0x111;  // BTN_RIGHT
    case 8:
      return 0x113;  // BTN_SIDE
    case 9:
      return 0x114;  // BTN_EXTRA
    default:
      return 0;
  }
}

static void act(void* data, char* line, char* answer, size_t size) {
  struct pointer* pointer = data;
  unsigned x = 0, y = 0, width = 0, height = 0, button = 0;
  char end;
  if (sscanf(line, "move %u %u %u %u %c", &x, &y, &width, &height, &end) == 4 && x < width && y < height) {
    wl_proxy_marshal(pointer->device, MOTION_ABSOLUTE, now_ms(), x, y, width, height);
  } else if ((sscanf(line, "press %u %c", &button, &end) == 1 ||
              sscanf(line, "release %u %c", &button, &end) == 1) &&
             button_code(button)) {
    wl_proxy_marshal(pointer->device, BUTTON, now_ms(), button_code(button),
                     line[0] == 'p' ? PRESSED : RELEASED);
  } else {
    snprintf(answer, size, "error: not a move in the layout or a press of a known button: %s", line);
    return;
  }
  wl_proxy_marshal(pointer->device, FRAME);
  snprintf(answer, size,
           wl_display_roundtrip(pointer->display) == -1 ? "error: the compositor is gone" : "ok");
}

int main(int argc, char** argv) {
  struct pointer pointer = {NULL, NULL};
  if (argc != 2) {
    fprintf(stderr, "usage: virtual_pointer SOCKET\n");
    return 2;
  }
  pointer.display = wl_display_connect(NULL);
  if (!pointer.display) {
    fprintf(stderr, "virtual_pointer: no Wayland display\n");
    return 1;
  }
  pointer.device = create_seat_device(pointer.display, &manager_interface, &virtual_pointer_interface);
  if (!pointer.device) {
    fprintf(stderr, "virtual_pointer: the compositor offers no seat or no virtual pointers\n");
    return 1;
  }
  if (wl_display_roundtrip(pointer.display) == -1) return 1;
  return serve_lines(pointer.display, argv[1], act, &pointer);
}
