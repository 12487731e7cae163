// Event plug-in script: lets the page's own event library drop the handler of one of its listeners.
// The listener entry stays, and the native side is told separately through "unlisten".
Object.defineProperty(window, '__SHELL_EVENT_PLUGIN_INTERNALS__', {
  value: Object.freeze({
    unregisterListener: function (event, eventId) {
      const store = window['__internal_unstable_listeners_object_id__'];
      const listeners = store === undefined ? undefined : store[event];
      const listener = listeners === undefined ? undefined : listeners[eventId];
      if (listener !== undefined) window.__SHELL_INTERNALS__.unregisterCallback(listener.handlerId);
    },
  }),
});
