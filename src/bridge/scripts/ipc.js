// The entry point of `invoke`: with no isolation frame, messages go straight to the transport.
(function () {
  const internals = window.__SHELL_INTERNALS__;
  Object.defineProperty(internals, 'ipc', {
    value: Object.freeze((message) => internals.postMessage(message)),
  });
})
