// Event part of the main bridge script: the function through which the native side hands an
// emission to the listeners that this page registered in the listener store.
Object.defineProperty(window, '__internal_unstable_listeners_function_id__', {
  value: function (eventData, ids) {
    const store = window['__internal_unstable_listeners_object_id__'];
    const listeners = store === undefined ? undefined : store[eventData.event];
    if (listeners === undefined) return;
    for (const id of ids) {
      const listener = listeners[id];
      if (listener === undefined) continue;
      // Each handler gets its own envelope, and one that throws does not keep the others from theirs.
      try {
        window.__SHELL_INTERNALS__.runCallback(listener.handlerId, {
          event: eventData.event,
          payload: eventData.payload,
          id: id,
        });
      } catch (error) {
        console.error(error);
      }
    }
  },
});
