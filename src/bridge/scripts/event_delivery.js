// Event part of the main bridge script: the function through which the native side hands an
// emission to the listeners that this page registered in the listener store. `ids` is the list of
// the listeners' event ids, or, when they are mostly consecutive, their runs {runs: [first, count,
// ...]}: a long list literal costs the page far more to parse than the deliveries themselves.
(function () {
  const storeName = '__internal_unstable_listeners_object_id__';
  // Both are read-only, so they are looked up once.
  const runCallback = window.__SHELL_INTERNALS__.runCallback;
  const isArray = Array.isArray;

  function deliverTo(listeners, eventData, id) {
    const listener = listeners[id];
    if (listener === undefined) return;
    // Each handler gets its own envelope, and one that throws does not keep the others from theirs.
    try {
      runCallback(listener.handlerId, { event: eventData.event, payload: eventData.payload, id: id });
    } catch (error) {
      console.error(error);
    }
  }

  Object.defineProperty(window, '__internal_unstable_listeners_function_id__', {
    value: function (eventData, ids) {
      const store = window[storeName];
      const listeners = store === undefined ? undefined : store[eventData.event];
      if (listeners === undefined) return;
      if (ids !== null && typeof ids === 'object' && !isArray(ids) && isArray(ids.runs)) {
        const runs = ids.runs;
        for (let run = 0; run + 1 < runs.length; run += 2) {
          for (let id = runs[run], end = id + runs[run + 1]; id < end; id++) deliverTo(listeners, eventData, id);
        }
        return;
      }
      for (const id of ids) deliverTo(listeners, eventData, id);
    },
  });
})();
