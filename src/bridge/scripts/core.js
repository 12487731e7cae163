// The page side of the invoke protocol: the callback registry and `invoke`.
(function () {
  const internals = window.__SHELL_INTERNALS__;
  const callbacks = new Map();
  const define = (name, value) => Object.defineProperty(internals, name, { value });

  define('convertFileSrc', (filePath, protocol = 'asset') => `${protocol}://localhost/${encodeURIComponent(filePath)}`);

  // Ids come from the page's cryptographic random source, drawn a batch at a time: every call takes
  // two, and one draw costs about as much as the rest of the call's page side.
  const drawn = new Uint32Array(64);
  let undrawn = 0;
  const freshId = () => {
    if (undrawn === 0) {
      window.crypto.getRandomValues(drawn);
      undrawn = drawn.length;
    }
    undrawn -= 1;
    return drawn[undrawn];
  };

  // Drawn again while taken: with many calls in flight a repeat would cross two calls' answers.
  const freeId = () => {
    let id;
    do id = freshId();
    while (callbacks.has(id));
    return id;
  };

  const transformCallback = (callback, once = false) => {
    const id = freeId();
    callbacks.set(id, (data) => {
      if (once) callbacks.delete(id);
      return callback && callback(data);
    });
    return id;
  };
  define('transformCallback', transformCallback);

  const unregisterCallback = (id) => {
    callbacks.delete(id);
  };
  define('unregisterCallback', unregisterCallback);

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

  // A call's two callbacks are registered directly, each dropping both when it runs: the same
  // entries as two one-time callbacks, with a closure and a call level less for each.
  define('invoke', (cmd, payload = {}, options) =>
    new Promise((resolve, reject) => {
      const callback = freeId();
      callbacks.set(callback, (result) => {
        callbacks.delete(callback);
        resolve(result);
        unregisterCallback(error);
      });
      const error = freeId();
      callbacks.set(error, (failure) => {
        callbacks.delete(error);
        reject(failure);
        unregisterCallback(callback);
      });
      // A message that cannot be encoded rejects the call; its callbacks must not outlive it.
      try {
        internals.ipc({ cmd, callback, error, payload, options });
      } catch (failure) {
        unregisterCallback(callback);
        unregisterCallback(error);
        throw failure;
      }
    }),
  );
})
