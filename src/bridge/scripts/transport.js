// The transport: sends one invoke message to the native side, over the "ipc" scheme while it
// works and over the script-message channel once it has failed. Called with the per-process
// values; the invoke key stays in this closure, out of the page's reach.
(function ({ invokeKey }) {
  const internals = window.__SHELL_INTERNALS__;
  let schemeFailed = false;

  function replacer(_key, value) {
    if (value instanceof Map) return Object.fromEntries(value.entries());
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value !== null && typeof value === 'object' && typeof value.__SHELL_TO_IPC_KEY__ === 'function') {
      return value.__SHELL_TO_IPC_KEY__();
    }
    return value;
  }

  function encode(payload) {
    if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload)) {
      return { contentType: 'application/octet-stream', body: payload };
    }
    if (Array.isArray(payload)) {
      return { contentType: 'application/octet-stream', body: new Uint8Array(payload) };
    }
    return { contentType: 'application/json', body: JSON.stringify(payload, replacer) };
  }

  function readBody(response) {
    const id = response.headers.get('Shell-Response') === 'ok' ? 'callback' : 'error';
    const type = (response.headers.get('Content-Type') || '').split(',')[0];
    const body =
      type === 'application/json' ? response.json() : type === 'text/plain' ? response.text() : response.arrayBuffer();
    return body.then((value) => ({ id, value }));
  }

  function sendOverChannel(message) {
    const options = Object.assign({}, message.options, { customProtocolIpcBlocked: schemeFailed });
    const data = {
      cmd: message.cmd,
      callback: message.callback,
      error: message.error,
      payload: message.payload,
      options,
      __SHELL_INVOKE_KEY__: invokeKey,
    };
    window.ipc.postMessage(JSON.stringify(data, replacer));
  }

  function sendOverScheme(message) {
    const { contentType, body } = encode(message.payload);
    const headers = new Headers((message.options && message.options.headers) || {});
    headers.set('Content-Type', contentType);
    headers.set('Shell-Callback', String(message.callback));
    headers.set('Shell-Error', String(message.error));
    headers.set('Shell-Invoke-Key', invokeKey);
    fetch(internals.convertFileSrc(message.cmd, 'ipc'), { method: 'POST', body, headers })
      .then(readBody)
      .then(
        ({ id, value }) => internals.runCallback(message[id], value),
        (failure) => {
          console.warn('IPC custom protocol failed, Shell will now use the postMessage interface instead', failure);
          schemeFailed = true;
          sendOverChannel(message);
        },
      );
  }

  Object.defineProperty(internals, 'postMessage', {
    value: (message) => (schemeFailed ? sendOverChannel(message) : sendOverScheme(message)),
  });
})
