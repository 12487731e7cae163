// The top document's alert, confirm and prompt: each message is sent with the shell's mark, so the
// shell can tell the dialogs of the document it shows from those of frames, which it turns down
// (the engine does not say which frame asked). Called with the mark as a JSON literal.
(function (mark) {
  for (const name of ['alert', 'confirm', 'prompt']) {
    const original = window[name];
    Object.defineProperty(window, name, {
      value: function (...args) {
        args[0] = mark + (args.length > 0 ? String(args[0]) : '');
        return original.apply(window, args);
      },
      writable: true,
      enumerable: true,
      configurable: true,
    });
  }
})
