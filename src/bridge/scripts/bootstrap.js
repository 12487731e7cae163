// First of the bridge scripts: marks the page as running inside the shell and makes the bridge
// object that the later scripts fill.
Object.defineProperty(window, 'isShell', { value: true });
if (!('__SHELL_INTERNALS__' in window)) {
  Object.defineProperty(window, '__SHELL_INTERNALS__', { value: { plugins: {} } });
}
