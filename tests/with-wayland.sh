#!/usr/bin/env bash
# Runs a command on a private headless Wayland compositor and a private session bus, so test
# binaries can run in parallel without sharing a compositor or a desktop portal.
# SCREEN=WxH[xD] sizes the output in device pixels, SCALE=N sets its scale; WESTON_PROTOCOL_LOG=FILE records the
# requests the compositor receives from its clients.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
socket=wayland-test
IFS=x read -r width height _ <<<"${SCREEN:-1920x1080x24}"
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
export WAYLAND_DISPLAY=$socket
export GDK_BACKEND=wayland
unset DISPLAY
# The engine's process sandbox needs user namespaces that CI containers often lack.
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
export LIBGL_ALWAYS_SOFTWARE=1
export NO_AT_BRIDGE=1
dbus-run-session --config-file="$here/session-bus.conf" -- "$@"
