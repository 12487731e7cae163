#!/usr/bin/env bash
# Runs a command on a private headless Wayland compositor and a private session bus, so test
# binaries can run in parallel without sharing a compositor or a desktop portal.
# SCREEN=WxH[xD] sizes the output in device pixels, SCALE=N sets its scale; WESTON_PROTOCOL_LOG=FILE records the
# requests the compositor receives from its clients. COMPOSITOR=sway (with VIRTUAL_POINTER and
# VIRTUAL_KEYBOARD naming the programs built from tests/wayland/virtual_pointer.c and
# virtual_keyboard.c) gives a compositor with a seat instead of weston.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
socket=wayland-test
# WAYLAND_SCREEN and WAYLAND_SCALE, where set, take the place of SCREEN and SCALE here, for a test
# whose X11 and Wayland variants need screens of their own.
SCREEN=${WAYLAND_SCREEN:-${SCREEN:-1920x1080x24}}
SCALE=${WAYLAND_SCALE:-${SCALE:-1}}
IFS=x read -r width height _ <<<"$SCREEN"
if [[ "${COMPOSITOR:-weston}" == "sway" ]]; then
  # sway has a seat: tests move and press its pointer (through VIRTUAL_POINTER_SOCKET), type on its
  # keyboard (through VIRTUAL_KEYBOARD_SOCKET) and ask windows to close (`swaymsg kill`). Its
  # headless backend has no input devices, so a virtual pointer and a virtual keyboard stay on the
  # seat for as long as it runs.
  cat >"$runtime/sway.config" <<EOF
output HEADLESS-1 resolution ${width}x${height} scale ${SCALE:-1} position 0 0
xwayland disable
default_border none
default_floating_border none
focus_follows_mouse no
for_window [app_id=".*"] floating enable
EOF
  # sway refuses to run as root; the tests reach a compositor of another user as root.
  as_user=()
  if [[ $(id -u) == 0 ]]; then
    chown nobody:nogroup "$runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  log=$runtime/sway.log
  XDG_RUNTIME_DIR=$runtime WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" env HOME="$runtime" sway --config "$runtime/sway.config" >"$log" 2>&1 &
  compositor=$!
  trap 'kill $compositor 2>/dev/null; wait $compositor 2>/dev/null; rm -rf "$runtime"' EXIT
  for _ in $(seq 200); do
    socket=$(cd "$runtime" && ls wayland-? 2>/dev/null | head -n1) || true
    ipc=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n1) || true
    [[ -n "$socket" && -n "$ipc" ]] && break
    kill -0 $compositor 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.05
  done
  export SWAYSOCK=$ipc
  export VIRTUAL_POINTER_SOCKET=$runtime/pointer
  WAYLAND_DISPLAY=$socket "${VIRTUAL_POINTER:?the virtual pointer program}" "$VIRTUAL_POINTER_SOCKET" >/dev/null &
  pointer=$!
  export VIRTUAL_KEYBOARD_SOCKET=$runtime/keyboard
  WAYLAND_DISPLAY=$socket "${VIRTUAL_KEYBOARD:?the virtual keyboard program}" "$VIRTUAL_KEYBOARD_SOCKET" >/dev/null &
  keyboard=$!
  trap 'kill $pointer $keyboard $compositor 2>/dev/null; wait $compositor 2>/dev/null; rm -rf "$runtime"' EXIT
  # The seat offers both once they are on it (capabilities: pointer 1, keyboard 2), and they take
  # the tests' requests once their sockets are there.
  for _ in $(seq 200); do
    swaymsg -t get_seats 2>/dev/null | grep -q '"capabilities": 3' && [[ -S "$VIRTUAL_POINTER_SOCKET" ]] &&
      [[ -S "$VIRTUAL_KEYBOARD_SOCKET" ]] && break
    sleep 0.05
  done
else
  # The compositor takes the output's size in logical pixels.
  width=$((width / ${SCALE:-1}))
  height=$((height / ${SCALE:-1}))
  log=${WESTON_PROTOCOL_LOG:-$runtime/weston.log}
  args=(--backend=headless-backend.so --socket="$socket" --width="$width" --height="$height"
    --scale="${SCALE:-1}" --idle-time=0 --config="$here/weston.ini" --log="$log")
  [[ -n "${WESTON_PROTOCOL_LOG:-}" ]] && args+=(--logger-scopes=log,proto)
  weston "${args[@]}" 2>/dev/null &
  compositor=$!
  trap 'kill $compositor 2>/dev/null; wait $compositor 2>/dev/null; rm -rf "$runtime"' EXIT
  # The compositor has started once its shell client is up.
  for _ in $(seq 200); do
    [[ -S "$runtime/$socket" ]] && grep -q "weston-desktop-shell" "$log" 2>/dev/null && break
    kill -0 $compositor 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.05
  done
fi
export WAYLAND_DISPLAY=$socket
export GDK_BACKEND=wayland
unset DISPLAY
# The engine's process sandbox needs user namespaces that CI containers often lack.
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
export LIBGL_ALWAYS_SOFTWARE=1
export NO_AT_BRIDGE=1
dbus-run-session --config-file="$here/session-bus.conf" -- "$@"
