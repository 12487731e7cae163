// Event plug-in script, second part: names this document to the native side, so that the
// listeners it registered count again when the engine restores it from its page cache. The name
// is random and stays in this closure, so no other document or frame can claim to be this one.
(function () {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.__SHELL_DOCUMENT__;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const words = new Uint32Array(4);
  window.crypto.getRandomValues(words);
  const token = Array.from(words, (word) => word.toString(16).padStart(8, '0')).join('');
  post('started:' + token);
  // Registered before any page script can register a listener of its own that stops the event.
  window.addEventListener(
    'pageshow',
    (event) => {
      if (event.persisted) post('restored:' + token);
    },
    true,
  );
})();
