// The transport: sends one invoke message to the native side, over the "ipc" scheme while it
// works and over the script-message channel once it has failed. Called with the per-process
// values; the invoke key stays in this closure, out of the page's reach.
//
// Everything that sees the key is taken from the page's globals now, at document start, and the
// objects that hold it have no prototype: a page that later replaces fetch, Headers, JSON or a
// prototype's members cannot watch the key go by. Frames without the bridge can post to the
// message handler, so the key is all that tells them apart from this document.
(function ({ invokeKey }) {
  const internals = window.__SHELL_INTERNALS__;
  const nativeFetch = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const postToHandler = window.ipc.postMessage;
  const ownKeys = Object.keys;
  const encodeKey = window.encodeURIComponent;
  const matches = Function.prototype.call.bind(RegExp.prototype.test);
  const find = Function.prototype.call.bind(String.prototype.indexOf);
  // JSON.stringify writes a lone surrogate as an escape (a pair stays as it is); the native side
  // cannot read such text and would drop the message without an answer. Only a text that holds the
  // start of such an escape needs the full search.
  const loneSurrogate = /(?:^|[^\\])(?:\\\\)*\\ud[89a-f][0-9a-f]{2}/;
  const surrogateEscape = '\\ud';
  const keyLiteral = stringify(invokeKey);
  const isFiniteNumber = Number.isFinite;
  const keyHeaders = ['content-type', 'shell-callback', 'shell-error', 'shell-invoke-key'];
  let schemeFailed = false;
  // A document that is being left has its requests cut off by the engine: that is not a failure of
  // the scheme, and a call resent now might run twice. The page begins to leave at "beforeunload"
  // and is gone at "pagehide"; a request sent after the latest "beforeunload" that comes back
  // shows that the navigation was dropped (a download, a 204, a stay in the leave dialog).
  let departures = 0;
  let leaving = false;
  let gone = false;
  const listen = window.addEventListener.bind(window);
  listen('beforeunload', (event) => {
    if (!event.isTrusted) return;
    departures += 1;
    leaving = true;
  });
  listen('pagehide', (event) => {
    if (event.isTrusted) gone = true;
  });
  listen('pageshow', (event) => {
    if (!event.isTrusted) return;
    gone = false;
    leaving = false;
  });

  function replacer(_key, value) {
    if (value instanceof Map) return Object.fromEntries(value.entries());
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value !== null && typeof value === 'object' && typeof value.__SHELL_TO_IPC_KEY__ === 'function') {
      return value.__SHELL_TO_IPC_KEY__();
    }
    return value;
  }

  function encode(payload) {
    if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload)) {
      return { contentType: 'application/octet-stream', body: payload };
    }
    if (Array.isArray(payload)) {
      return { contentType: 'application/octet-stream', body: new Uint8Array(payload) };
    }
    return { contentType: 'application/json', body: JSON.stringify(payload, replacer) };
  }

  function readBody(response) {
    const type = (response.headers.get('Content-Type') || '').split(',')[0];
    if (type === 'application/json') return response.json();
    return type === 'text/plain' ? response.text() : response.arrayBuffer();
  }

  // The JSON text of a value of the page's message; null when it has none.
  function json(value) {
    // The replacer leaves values other than objects as they are, so those are written without it.
    const text = value !== null && typeof value === 'object' ? stringify(value, replacer) : stringify(value);
    if (text === undefined) return 'null';
    if (find(text, surrogateEscape) !== -1 && matches(loneSurrogate, text)) {
      throw new TypeError('The call cannot be sent: its text holds a lone surrogate, which is not valid Unicode');
    }
    return text;
  }

  // A callback id's JSON text: the text of a finite number is its own.
  function idJson(id) {
    return typeof id === 'number' && isFiniteNumber(id) ? '' + id : json(id);
  }

  // The options that go with the message, or null when the caller gave none (as for most calls):
  // their text is then written directly, and the page's prototypes cannot change it either.
  function messageOptions(message) {
    const given = message.options;
    if (given === undefined || given === null) return null;
    const options = Object.assign({}, given, { customProtocolIpcBlocked: schemeFailed });
    if (given.headers) options.headers = headerTexts(given.headers);
    return options;
  }

  // The page's values go through the replacer one by one; the envelope with the key is put
  // together as text, so no page code runs while the key is in reach.
  function sendOverChannel(message) {
    // A command key that is not well-formed text fails here as it does on the scheme, where the
    // address is made from it, instead of reaching the native side as a message it cannot read.
    encodeKey(message.cmd);
    const options = messageOptions(message);
    postToHandler(
      `{"cmd":${json(message.cmd)},"callback":${idJson(message.callback)},"error":${idJson(message.error)},` +
        `"payload":${json(message.payload)},` +
        `"options":${options === null ? `{"customProtocolIpcBlocked":${schemeFailed}}` : json(options)},` +
        `"__SHELL_INVOKE_KEY__":${keyLiteral}}`,
    );
  }

  // Header values travel as text on both transports, whatever the caller gave.
  function headerTexts(given) {
    const headers = { __proto__: null };
    for (const name of ownKeys(given)) headers[name] = String(given[name]);
    return headers;
  }

  // The caller's headers, without those that the transport sets itself (names are case-insensitive).
  function requestHeaders(message) {
    const given = (message.options && message.options.headers) || null;
    if (given === null) return { __proto__: null };
    const headers = headerTexts(given);
    for (const name of ownKeys(headers)) {
      if (keyHeaders.includes(String(name).toLowerCase())) delete headers[name];
    }
    return headers;
  }

  function sendOverScheme(message) {
    const { contentType, body } = encode(message.payload);
    const headers = requestHeaders(message);
    headers['Content-Type'] = contentType;
    headers['Shell-Callback'] = String(message.callback);
    headers['Shell-Error'] = String(message.error);
    headers['Shell-Invoke-Key'] = invokeKey;
    const sentAfter = departures;
    const failed = (failure) => {
      // The native side may have run the call already; it is answered, not resent.
      if (leaving || gone) {
        internals.runCallback(message.error, String(failure));
        return;
      }
      console.warn('IPC custom protocol failed, Shell will now use the postMessage interface instead', failure);
      schemeFailed = true;
      // The message path encodes what the scheme took as it was (a cyclic array, a lone
      // surrogate); a message it cannot send fails its call instead of leaving it unanswered.
      try {
        sendOverChannel(message);
      } catch (unsendable) {
        internals.runCallback(message.error, unsendable);
      }
    };
    // The answer is handed on from the body's own promise, with no promise of ours in between; the
    // body's promise is not returned, which would cost the engine two more jobs to adopt it.
    nativeFetch(internals.convertFileSrc(message.cmd, 'ipc'), { __proto__: null, method: 'POST', body, headers }).then(
      (response) => {
        const id = response.headers.get('Shell-Response') === 'ok' ? 'callback' : 'error';
        readBody(response).then((value) => {
          if (sentAfter === departures) leaving = false;
          internals.runCallback(message[id], value);
        }, failed);
      },
      failed,
    );
  }

  Object.defineProperty(internals, 'postMessage', {
    value: (message) => (schemeFailed ? sendOverChannel(message) : sendOverScheme(message)),
  });
})
