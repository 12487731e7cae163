// Event plug-in script, second part: names this document to the native side, so that the
// listeners it registered count again when the engine restores it from its page cache. The name
// is random and stays in this closure, so no other document or frame can claim to be this one.
// Only a document with listeners to keep says anything, and only as it goes into the cache: any
// message makes the native side start a script engine of its own for a while, which an idle page
// must not cost. The engine fires `pagehide` before it commits the next document, so the name
// arrives while this document is still the one shown.
(function () {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.__SHELL_DOCUMENT__;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
  const storeName = '__internal_unstable_listeners_object_id__';
  const words = new Uint32Array(4);
  window.crypto.getRandomValues(words);
  const token = Array.from(words, (word) => word.toString(16).padStart(8, '0')).join('');
  let named = false;
  // Both registered before any page script can register a listener of its own that stops the event.
  window.addEventListener(
    'pagehide',
    (event) => {
      if (!event.persisted || named || !hasOwn(window, storeName)) return;
      named = true;
      post('started:' + token);
    },
    true,
  );
  window.addEventListener(
    'pageshow',
    (event) => {
      if (event.persisted && named) post('restored:' + token);
    },
    true,
  );
})();
