// The web view's own message channel: window.ipc.postMessage(text) reaches the shell's
// script-message handler "ipc". The handler is taken now, before the page's scripts run, so a
// page that replaces window.webkit's accessors later cannot read what is posted.
(function () {
  const handler = window.webkit.messageHandlers.ipc;
  const post = handler.postMessage.bind(handler);
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({ postMessage: (message) => post(message) }),
  });
})();
