// The labels of the window and web view that this page runs in.
(function ({ windowLabel, webviewLabel }) {
  Object.defineProperty(window.__SHELL_INTERNALS__, 'metadata', {
    value: {
      currentWindow: { label: windowLabel },
      currentWebview: { label: webviewLabel },
    },
  });
})
