// The web view's own message channel: window.ipc.postMessage(text) reaches the shell's
// script-message handler "ipc".
Object.defineProperty(window, 'ipc', {
  value: Object.freeze({
    postMessage: (message) => window.webkit.messageHandlers.ipc.postMessage(message),
  }),
});
