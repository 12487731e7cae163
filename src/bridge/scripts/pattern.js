// The bridge pattern record, frozen all the way down.
(function (pattern) {
  function deepFreeze(object) {
    for (const value of Object.values(object)) {
      if (value !== null && typeof value === 'object') deepFreeze(value);
    }
    return Object.freeze(object);
  }
  Object.defineProperty(window.__SHELL_INTERNALS__, '__SHELL_PATTERN__', { value: deepFreeze(pattern) });
})
