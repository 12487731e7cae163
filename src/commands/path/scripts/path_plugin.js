// Path plug-in script: this platform's separators, for the page's own path helpers.
Object.defineProperty(window.__SHELL_INTERNALS__.plugins, 'path', {
  value: Object.freeze({ sep: '/', delimiter: ':' }),
});
