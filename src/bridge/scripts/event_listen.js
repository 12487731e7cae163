// Records one listener in the page's listener store; the native side calls this function with the
// event name, the event id and the listener {target, handlerId} as JSON literals.
(function (event, id, listener) {
  const storeName = '__internal_unstable_listeners_object_id__';
  if (window[storeName] === undefined) {
    Object.defineProperty(window, storeName, { value: Object.create(null) });
  }
  const store = window[storeName];
  if (store[event] === undefined) {
    Object.defineProperty(store, event, { value: Object.create(null) });
  }
  Object.defineProperty(store[event], id, { value: listener, configurable: true });
})
