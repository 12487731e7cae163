// The page side of the invoke protocol: the callback registry and `invoke`.
(function () {
  const internals = window.__SHELL_INTERNALS__;
  const callbacks = new Map();
  const define = (name, value) => Object.defineProperty(internals, name, { value });

  define('convertFileSrc', (filePath, protocol = 'asset') => `${protocol}://localhost/${encodeURIComponent(filePath)}`);

  define('transformCallback', (callback, once = false) => {
    // Drawn again while taken: with many calls in flight a repeat would cross two calls' answers.
    const draw = new Uint32Array(1);
    let id;
    do id = window.crypto.getRandomValues(draw)[0];
    while (callbacks.has(id));
    callbacks.set(id, (data) => {
      if (once) callbacks.delete(id);
      return callback && callback(data);
    });
    return id;
  });

  define('unregisterCallback', (id) => {
    callbacks.delete(id);
  });

  define('runCallback', (id, data) => {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        `[Shell] Couldn't find callback id ${id}. This might happen when the page is reloaded while an asynchronous native operation is running.`,
      );
    }
  });

  define('callbacks', callbacks);

  define('invoke', (cmd, payload = {}, options) =>
    new Promise((resolve, reject) => {
      const callback = internals.transformCallback((result) => {
        resolve(result);
        internals.unregisterCallback(error);
      }, true);
      const error = internals.transformCallback((failure) => {
        reject(failure);
        internals.unregisterCallback(callback);
      }, true);
      // A message that cannot be encoded rejects the call; its callbacks must not outlive it.
      try {
        internals.ipc({ cmd, callback, error, payload, options });
      } catch (failure) {
        internals.unregisterCallback(callback);
        internals.unregisterCallback(error);
        throw failure;
      }
    }),
  );
})
