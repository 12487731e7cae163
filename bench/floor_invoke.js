// The floor: the least a page's invoke must do by the protocol, written plainly, to run on the
// benchmark's bare wire. Every step a page can observe is here: two one-shot callbacks registered
// under random ids in a visible Map, the call's promise, the replacer, the request headers and the
// address, the answer's `Shell-Response` and content-type reads, `runCallback`, and the fall back
// to the message channel once the scheme fails. Nothing is trimmed beyond that, nothing guarded.
//
// Called with the scheme to post to, the message handler to fall back to and a key; answers the
// page-visible members of a bridge object.
(({ protocol, handler, invokeKey }) => {
  const callbacks = new Map();
  let schemeFailed = false;

  const convertFileSrc = (filePath, scheme = 'asset') => `${scheme}://localhost/${encodeURIComponent(filePath)}`;

  const transformCallback = (callback, once = false) => {
    const id = window.crypto.getRandomValues(new Uint32Array(1))[0];
    callbacks.set(id, (data) => {
      if (once) callbacks.delete(id);
      return callback && callback(data);
    });
    return id;
  };

  const unregisterCallback = (id) => {
    callbacks.delete(id);
  };

  const runCallback = (id, data) => {
    const callback = callbacks.get(id);
    if (callback) callback(data);
    else console.warn(`callback id ${id} not found: was the page reloaded during a native call?`);
  };

  const replacer = (_key, value) => {
    if (value instanceof Map) return Object.fromEntries(value.entries());
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value !== null && typeof value === 'object' && typeof value.__SHELL_TO_IPC_KEY__ === 'function') {
      return value.__SHELL_TO_IPC_KEY__();
    }
    return value;
  };

  const encode = (payload) =>
    payload instanceof ArrayBuffer || ArrayBuffer.isView(payload) || Array.isArray(payload)
      ? { contentType: 'application/octet-stream', body: payload }
      : { contentType: 'application/json', body: JSON.stringify(payload, replacer) };

  const sendOverChannel = (message) => {
    window.webkit.messageHandlers[handler].postMessage(
      JSON.stringify(
        {
          cmd: message.cmd,
          callback: message.callback,
          error: message.error,
          payload: message.payload,
          options: { ...message.options, customProtocolIpcBlocked: schemeFailed },
          __SHELL_INVOKE_KEY__: invokeKey,
        },
        replacer,
      ),
    );
  };

  const sendOverScheme = (message) => {
    const { contentType, body } = encode(message.payload);
    const headers = { ...(message.options && message.options.headers) };
    headers['Content-Type'] = contentType;
    headers['Shell-Callback'] = `${message.callback}`;
    headers['Shell-Error'] = `${message.error}`;
    headers['Shell-Invoke-Key'] = invokeKey;
    const fallBack = (failure) => {
      console.warn('IPC custom protocol failed, Shell will now use the postMessage interface instead', failure);
      schemeFailed = true;
      sendOverChannel(message);
    };
    fetch(convertFileSrc(message.cmd, protocol), { method: 'POST', body, headers }).then((response) => {
      const id = response.headers.get('Shell-Response') === 'ok' ? message.callback : message.error;
      const type = (response.headers.get('Content-Type') || '').split(',')[0];
      const reading =
        type === 'application/json' ? response.json() : type === 'text/plain' ? response.text() : response.arrayBuffer();
      reading.then((value) => runCallback(id, value), fallBack);
    }, fallBack);
  };

  const postMessage = (message) => (schemeFailed ? sendOverChannel(message) : sendOverScheme(message));
  const ipc = (message) => postMessage(message);

  const invoke = (cmd, payload = {}, options) =>
    new Promise((resolve, reject) => {
      const callback = transformCallback((result) => {
        resolve(result);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((failure) => {
        reject(failure);
        unregisterCallback(callback);
      }, true);
      ipc({ cmd, callback, error, payload, options });
    });

  return { callbacks, convertFileSrc, transformCallback, unregisterCallback, runCallback, invoke };
})
