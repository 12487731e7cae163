// The page side of the invoke protocol: the callback registry and `invoke`. A call without a
// payload hands the transport `defaultPayload`, which stands for a fresh empty object.
(function (_values, defaultPayload) {
  const internals = window.__SHELL_INTERNALS__;
  const callbacks = new Map();
  const define = (name, value) => Object.defineProperty(internals, name, { value });

  // The scheme's addresses are made with the encoding of document start: a page's replacement
  // would change which command a call runs on that transport only.
  const encodeComponent = window.encodeURIComponent;
  define('convertFileSrc', (filePath, protocol = 'asset') => `${protocol}://localhost/${encodeComponent(filePath)}`);

  // Ids come from the page's cryptographic random source as it was at document start (a page's
  // wrapper may hand back its values without filling the array), drawn a batch at a time: every
  // call takes two, and one draw costs about as much as the rest of the call's page side.
  const fillRandom = Function.prototype.call.bind(Crypto.prototype.getRandomValues);
  const randomSource = window.crypto;
  const drawn = new Uint32Array(64);
  let undrawn = 0;
  const freshId = () => {
    if (undrawn === 0) {
      fillRandom(randomSource, drawn);
      undrawn = drawn.length;
    }
    undrawn -= 1;
    return drawn[undrawn];
  };

  // Drawn again while taken: with many calls in flight a repeat would cross two calls' answers.
  // Random ids are free at once but for a vanishing chance, so a run of taken ones means the
  // registry is not what it seems; the call fails instead of the page's thread spinning for good.
  const freeId = () => {
    for (let draws = 0; draws < 64; draws++) {
      const id = freshId();
      if (!callbacks.has(id)) return id;
    }
    throw new Error('No free callback id: every id drawn is taken');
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
  define('invoke', (cmd, payload = defaultPayload, options) =>
    new Promise((resolve, reject) => {
      const callback = freeId();
      callbacks.set(callback, (result) => {
        callbacks.delete(callback);
        resolve(result);
        unregisterCallback(error);
      });
      // No free id for the error: the call fails, and its first id goes with it.
      let error;
      try {
        error = freeId();
      } catch (failure) {
        callbacks.delete(callback);
        throw failure;
      }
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
