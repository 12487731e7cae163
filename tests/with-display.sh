#!/usr/bin/env bash
# Runs a command on a private X server and a private session bus, so test binaries can run in
# parallel without sharing a display, a window manager or a desktop portal.
# SCREEN=WxHxD picks the screen size; WM=openbox starts a window manager first.
set -euo pipefail
exec 3< <(:)
fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${SCREEN:-1920x1080x24}" -nolisten tcp -noreset 3>"$fd_file" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$fd_file"' EXIT
for _ in $(seq 100); do
  [[ -s "$fd_file" ]] && break
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$fd_file")"
export GDK_BACKEND=x11
unset WAYLAND_DISPLAY
# The engine's process sandbox needs user namespaces that CI containers often lack.
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
export LIBGL_ALWAYS_SOFTWARE=1
export NO_AT_BRIDGE=1
if [[ "${WM:-}" == "openbox" ]]; then
  openbox --sm-disable >/dev/null 2>&1 &
  sleep 0.3
fi
dbus-run-session --config-file="$(dirname "$0")/session-bus.conf" -- "$@"
