// A keyboard with the US layout on the compositor's seat, pressed as the tests ask. Like a real
// keyboard it gives the compositor one keymap for good (the one xkbcommon builds for "us") and
// sends the keys' evdev codes with the modifier state that keymap gives them, so clients see the
// keys, levels and modifiers a user's keyboard would produce.
//
// Usage: virtual_keyboard SOCKET. The lines a test writes to SOCKET (tests/wayland/line_server.h)
// are keys joined by '+' ("ctrl+shift+k": key symbol names, or "0x" and a symbol's hex number).
// The keys of a line are pressed in order and released in reverse, and the line is answered "ok"
// once the compositor has them, or "error: ..." when the keymap has no key for one of them.
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "line_server.h"

// The compositor's virtual keyboard protocol, by hand: its manager's one request and the
// keyboard's keymap, key and modifiers requests.
static const struct wl_interface virtual_keyboard_interface;
static const struct wl_interface* create_types[] = {&wl_seat_interface, &virtual_keyboard_interface};
static const struct wl_message manager_requests[] = {{"create_virtual_keyboard", "on", create_types}};
static const struct wl_interface manager_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, manager_requests, 0, NULL};
static const struct wl_interface* no_types[] = {NULL, NULL, NULL, NULL};
static const struct wl_message keyboard_requests[] = {
    {"keymap", "uhu", no_types}, {"key", "uuu", no_types}, {"modifiers", "uuuu", no_types}};
static const struct wl_interface virtual_keyboard_interface = {"zwp_virtual_keyboard_v1", 1, 3,
                                                               keyboard_requests,         0, NULL};
enum { KEYMAP, KEY, MODIFIERS };
enum { KEYMAP_FORMAT_XKB_V1 = 1, RELEASED = 0, PRESSED = 1 };

struct keyboard {
  struct wl_display* display;
  struct wl_proxy* device;
  struct xkb_keymap* keymap;
  struct xkb_state* state;
  xkb_keycode_t shift, num_lock;
};

// How a key symbol is typed: its key, and whether Shift is held or Num Lock turned on for it.
struct press {
  xkb_keycode_t key;
  int shift, num_lock;
};

// Where the keymap puts `sym`, the lowest level on any key first: only levels that a user reaches
// with Shift held or Num Lock on.
static int find_key(const struct keyboard* keyboard, xkb_keysym_t sym, struct press* press) {
  const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keyboard->keymap, XKB_MOD_NAME_SHIFT);
  const xkb_mod_mask_t num_lock = 1u << xkb_keymap_mod_get_index(keyboard->keymap, XKB_MOD_NAME_NUM);
  const xkb_keycode_t min = xkb_keymap_min_keycode(keyboard->keymap);
  const xkb_keycode_t max = xkb_keymap_max_keycode(keyboard->keymap);
  for (xkb_level_index_t level = 0; level < 2; ++level)
    for (xkb_keycode_t code = min; code <= max; ++code) {
      const xkb_keysym_t* syms = NULL;
      if (xkb_keymap_key_get_syms_by_level(keyboard->keymap, code, 0, level, &syms) != 1 || syms[0] != sym)
        continue;
      xkb_mod_mask_t masks[4];
      size_t count = xkb_keymap_key_get_mods_for_level(keyboard->keymap, code, 0, level, masks, 4);
      for (size_t i = 0; i < count; ++i)
        if ((masks[i] & ~(shift | num_lock)) == 0) {
          *press = (struct press){code, (masks[i] & shift) != 0, (masks[i] & num_lock) != 0};
          return 1;
        }
    }
  return 0;
}

static uint32_t now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// One key event, then the modifier state it leaves when that changed, in the order a keyboard
// on the seat reports them.
static void send_key(struct keyboard* keyboard, xkb_keycode_t key, int pressed) {
  wl_proxy_marshal(keyboard->device, KEY, now_ms(), key - 8, pressed ? PRESSED : RELEASED);
  enum xkb_state_component changed =
      xkb_state_update_key(keyboard->state, key, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
  if (changed & (XKB_STATE_MODS_EFFECTIVE | XKB_STATE_LAYOUT_EFFECTIVE))
    wl_proxy_marshal(keyboard->device, MODIFIERS,
                     xkb_state_serialize_mods(keyboard->state, XKB_STATE_MODS_DEPRESSED),
                     xkb_state_serialize_mods(keyboard->state, XKB_STATE_MODS_LATCHED),
                     xkb_state_serialize_mods(keyboard->state, XKB_STATE_MODS_LOCKED),
                     xkb_state_serialize_layout(keyboard->state, XKB_STATE_LAYOUT_EFFECTIVE));
}

// The key symbol of a name, with the short names of the modifiers.
static xkb_keysym_t keysym_of(const char* name) {
  static const char* const aliases[][2] = {
      {"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"}, {"super", "Super_L"}};
  for (size_t i = 0; i < sizeof aliases / sizeof aliases[0]; ++i)
    if (strcmp(name, aliases[i][0]) == 0) return xkb_keysym_from_name(aliases[i][1], 0);
  return xkb_keysym_from_name(name, 0);
}

static void tap(struct keyboard* keyboard, xkb_keycode_t key) {
  send_key(keyboard, key, 1);
  send_key(keyboard, key, 0);
}

// Presses the keys of `line` and answers into `answer`. Keys that need Num Lock have it turned on
// before and back off after, unless it was on already.
static void press_line(void* data, char* line, char* answer, size_t size) {
  struct keyboard* keyboard = data;
  enum { MAX_KEYS = 8 };
  struct press presses[MAX_KEYS];
  int count = 0;
  for (char* name = strtok(line, "+"); name; name = strtok(NULL, "+")) {
    xkb_keysym_t sym = keysym_of(name);
    if (count == MAX_KEYS || sym == XKB_KEY_NoSymbol || !find_key(keyboard, sym, &presses[count])) {
      snprintf(answer, size, "error: the US keyboard has no key for %s", name);
      return;
    }
    ++count;
  }
  int num_lock = 0;
  for (int i = 0; i < count; ++i) num_lock |= presses[i].num_lock;
  num_lock =
      num_lock && !xkb_state_mod_name_is_active(keyboard->state, XKB_MOD_NAME_NUM, XKB_STATE_MODS_LOCKED);
  if (num_lock) tap(keyboard, keyboard->num_lock);
  for (int i = 0; i < count; ++i) {
    if (presses[i].shift) send_key(keyboard, keyboard->shift, 1);
    send_key(keyboard, presses[i].key, 1);
  }
  for (int i = count; i-- > 0;) {
    send_key(keyboard, presses[i].key, 0);
    if (presses[i].shift) send_key(keyboard, keyboard->shift, 0);
  }
  if (num_lock) tap(keyboard, keyboard->num_lock);
  if (wl_display_roundtrip(keyboard->display) == -1) {
    snprintf(answer, size, "error: the compositor is gone");
    return;
  }
  snprintf(answer, size, "ok");
}

// The keymap the compositor gets, in a file of its own: its text and the closing zero.
static int keymap_file(struct xkb_keymap* keymap, uint32_t* size) {
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  if (!text) return -1;
  *size = (uint32_t)strlen(text) + 1;
  int fd = memfd_create("keymap", MFD_CLOEXEC);
  if (fd >= 0 && write(fd, text, *size) != (ssize_t)*size) {
    close(fd);
    fd = -1;
  }
  free(text);
  return fd;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: virtual_keyboard SOCKET\n");
    return 2;
  }
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "virtual_keyboard: no Wayland display\n");
    return 1;
  }
  struct wl_proxy* device = create_seat_device(display, &manager_interface, &virtual_keyboard_interface);
  if (!device) {
    fprintf(stderr, "virtual_keyboard: the compositor offers no seat or no virtual keyboards\n");
    return 1;
  }

  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  const struct xkb_rule_names us = {"evdev", "pc105", "us", "", ""};
  struct keyboard keyboard = {display, device, NULL, NULL, 0, 0};
  keyboard.keymap = context ? xkb_keymap_new_from_names(context, &us, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
  uint32_t size = 0;
  int keymap = keyboard.keymap ? keymap_file(keyboard.keymap, &size) : -1;
  if (keymap < 0) {
    fprintf(stderr, "virtual_keyboard: no US keymap\n");
    return 1;
  }
  keyboard.state = xkb_state_new(keyboard.keymap);
  keyboard.shift = xkb_keymap_key_by_name(keyboard.keymap, "LFSH");
  keyboard.num_lock = xkb_keymap_key_by_name(keyboard.keymap, "NMLK");

  wl_proxy_marshal(keyboard.device, KEYMAP, KEYMAP_FORMAT_XKB_V1, keymap, size);
  close(keymap);
  if (wl_display_roundtrip(display) == -1) return 1;

  return serve_lines(display, argv[1], press_line, &keyboard);
}
