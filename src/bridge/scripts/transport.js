// The transport: sends one invoke message to the native side, over the "ipc" scheme while it
// works and over the script-message channel once it has failed. Called with the per-process
// values; the invoke key stays in this closure, out of the page's reach.
//
// Everything that sees the key is taken from the page's globals now, at document start, and the
// objects that hold it have no prototype: a page that later replaces fetch, Headers, JSON or a
// prototype's members cannot watch the key go by. Frames without the bridge can post to the
// message handler, so the key is all that tells them apart from this document.
//
// What either transport uses to write a call or to read its answer is taken at document start
// too, the same for both: a page's replacement can neither make one transport run another
// command or send another body than the other would, nor leave a call without its answer.
//
// `defaultPayload` stands for the fresh empty object of a call that gives no payload: no page can
// hold it, so it tells such a call from any object a page hands over.
(function ({ invokeKey }, defaultPayload) {
  const internals = window.__SHELL_INTERNALS__;
  const method = (fn) => Function.prototype.call.bind(fn);
  const nativeFetch = window.fetch.bind(window);
  const NativeHeaders = window.Headers;
  const responseHeaders = method(Object.getOwnPropertyDescriptor(Response.prototype, 'headers').get);
  const headerValue = method(Headers.prototype.get);
  const readJson = method(Response.prototype.json);
  const readText = method(Response.prototype.text);
  const readBuffer = method(Response.prototype.arrayBuffer);
  const then = method(Promise.prototype.then);
  const later = window.setTimeout.bind(window);
  const stringify = JSON.stringify;
  const postToHandler = window.ipc.postMessage;
  const ownKeys = Object.keys;
  const encodeKey = window.encodeURIComponent;
  const toText = String;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const NativeArrayBuffer = ArrayBuffer;
  const NativeMap = Map;
  const NativeUint8Array = Uint8Array;
  const fromEntries = Object.fromEntries;
  const arrayFrom = Array.from;
  const mapEntries = method(Map.prototype.entries);
  const joinBytes = method(Uint8Array.prototype.join);
  const lowerCase = method(String.prototype.toLowerCase);
  const slice = method(String.prototype.slice);
  const matches = method(RegExp.prototype.test);
  const find = method(String.prototype.indexOf);
  // JSON.stringify writes a lone surrogate as an escape (a pair stays as it is); the native side
  // cannot read such text and would drop the message without an answer. Only a text that holds the
  // start of such an escape needs the full search.
  const loneSurrogate = /(?:^|[^\\])(?:\\\\)*\\ud[89a-f][0-9a-f]{2}/;
  const surrogateEscape = '\\ud';
  const keyLiteral = stringify(invokeKey);
  const isFiniteNumber = Number.isFinite;
  // The options of a call that gives none, as text, on either side of the scheme's failure.
  const schemeOptions = '{"customProtocolIpcBlocked":false}';
  const blockedOptions = '{"customProtocolIpcBlocked":true}';
  const keyHeaders = { __proto__: null, 'content-type': true, 'shell-callback': true, 'shell-error': true, 'shell-invoke-key': true };
  const hasOwn = Object.hasOwn;
  const prototypeOf = Object.getPrototypeOf;
  const hasInstance = Symbol.hasInstance;
  const ObjectPrototype = Object.prototype;
  const FunctionPrototype = Function.prototype;
  const TypedArray = prototypeOf(Uint8Array);
  let schemeFailed = false;
  // A document that is being left has its requests cut off by the engine: that is not a failure of
  // the scheme, and a call resent now might run twice. The page begins to leave at "beforeunload"
  // and is gone at "pagehide"; a request sent after the latest "beforeunload" that comes back
  // shows that the navigation was dropped (a download, a 204, a stay in the leave dialog). Until
  // the scheme has answered a call of this document, though, a failure is taken for the scheme's
  // own whatever navigation is under way: a page that cannot use the scheme never sees an answer
  // that would end its leaving, and its calls must still reach the native side.
  let schemeAnswered = false;
  let departures = 0;
  let leaving = false;
  let hides = 0;
  const listen = window.addEventListener.bind(window);
  // Capturing, and before any listener of the page's, which cannot stop them.
  listen(
    'beforeunload',
    (event) => {
      if (!event.isTrusted) return;
      departures += 1;
      leaving = true;
    },
    true,
  );
  listen(
    'pagehide',
    (event) => {
      if (event.isTrusted) hides += 1;
    },
    true,
  );
  listen(
    'pageshow',
    (event) => {
      if (event.isTrusted) leaving = false;
    },
    true,
  );

  function replacer(_key, value) {
    if (value instanceof NativeMap) return fromEntries(mapEntries(value));
    if (value instanceof NativeUint8Array) return arrayFrom(value);
    if (value instanceof NativeArrayBuffer) return arrayFrom(new NativeUint8Array(value));
    if (value !== null && typeof value === 'object' && typeof value.__SHELL_TO_IPC_KEY__ === 'function') {
      return value.__SHELL_TO_IPC_KEY__();
    }
    return value;
  }

  // `instanceof` on a built-in constructor that has the one Symbol.hasInstance of
  // Function.prototype, which cannot be changed, runs nothing of the page's.
  function builtInInstanceof(constructor, parent) {
    return prototypeOf(constructor) === parent && !hasOwn(constructor, hasInstance);
  }

  // Writing an empty object of ours looks up toJSON and __SHELL_TO_IPC_KEY__ through
  // Object.prototype and runs the replacer's `instanceof` tests. When none of these can reach a
  // page's getter or function, the text is "{}" and writing it would run nothing of the page's.
  function emptyObjectWritesSilently() {
    return (
      !hasOwn(ObjectPrototype, 'toJSON') &&
      !hasOwn(ObjectPrototype, '__SHELL_TO_IPC_KEY__') &&
      builtInInstanceof(NativeMap, FunctionPrototype) &&
      builtInInstanceof(NativeArrayBuffer, FunctionPrototype) &&
      builtInInstanceof(NativeUint8Array, TypedArray) &&
      builtInInstanceof(TypedArray, FunctionPrototype)
    );
  }

  // The payload to write: `defaultPayload` itself while writing an empty object runs nothing of the
  // page's, else the fresh empty object it stands for, made once only, so a fallback to the channel
  // writes the object the scheme wrote.
  function payloadToWrite(message) {
    const payload = message.payload;
    if (payload !== defaultPayload || emptyObjectWritesSilently()) return payload;
    const made = {};
    message.payload = made;
    return made;
  }

  // An Array payload goes as bytes on the scheme and as its values in a message: only values that
  // are bytes read the same both ways, so any other value fails the call on either transport.
  function byteValues(list) {
    const length = list.length;
    const bytes = new NativeUint8Array(length);
    for (let index = 0; index < length; index++) {
      const value = list[index];
      if (typeof value !== 'number' || !(value >= 0 && value <= 255) || value !== (value | 0)) {
        throw new RangeError(
          `The call cannot be sent: the value at index ${index} of its byte payload is not an integer from 0 to 255`,
        );
      }
      bytes[index] = value;
    }
    return bytes;
  }

  // The scheme's address of each command key, made once: it depends on the key alone. Bounded, so
  // a page that sends ever new keys does not grow it without end.
  let addresses = { __proto__: null };
  let addressCount = 0;
  function address(cmd) {
    const known = addresses[cmd];
    if (known !== undefined) return known;
    const made = internals.convertFileSrc(cmd, 'ipc');
    if (addressCount === 256) {
      addresses = { __proto__: null };
      addressCount = 0;
    }
    addresses[cmd] = made;
    addressCount += 1;
    return made;
  }

  // The part of the content type before the first comma decides how the body is read.
  function readBody(response, headers) {
    const contentType = headerValue(headers, 'Content-Type') || '';
    const comma = find(contentType, ',');
    const type = comma === -1 ? contentType : slice(contentType, 0, comma);
    if (type === 'application/json') return readJson(response);
    return type === 'text/plain' ? readText(response) : readBuffer(response);
  }

  function checked(text) {
    if (find(text, surrogateEscape) !== -1 && matches(loneSurrogate, text)) {
      throw new TypeError('The call cannot be sent: its text holds a lone surrogate, which is not valid Unicode');
    }
    return text;
  }

  // The JSON text of a value of the page's message; null when it has none.
  function json(value) {
    // The replacer leaves values other than objects as they are, so those are written without it.
    const text = value !== null && typeof value === 'object' ? stringify(value, replacer) : stringify(value);
    return text === undefined ? 'null' : checked(text);
  }

  // A callback id's JSON text: the text of a finite number is its own.
  function idJson(id) {
    return typeof id === 'number' && isFiniteNumber(id) ? '' + id : json(id);
  }

  function payloadJson(message) {
    const payload = payloadToWrite(message);
    if (payload === defaultPayload) return '{}';
    return isArray(payload) ? `[${joinBytes(byteValues(payload), ',')}]` : json(payload);
  }

  // Header values travel as text on both transports, whatever the caller gave; a header that the
  // engine would refuse to send fails its call, with the engine's own words, on either transport.
  function headerTexts(given) {
    const headers = { __proto__: null };
    const names = ownKeys(given);
    for (let index = 0; index < names.length; index++) headers[names[index]] = toText(given[names[index]]);
    new NativeHeaders(headers);
    return headers;
  }

  function headersJson(headers) {
    const names = ownKeys(headers);
    let text = '';
    for (let index = 0; index < names.length; index++) {
      text += `${index === 0 ? '' : ','}${stringify(names[index])}:${stringify(headers[names[index]])}`;
    }
    return `{${text}}`;
  }

  // The options that go with the message: the caller's members, written from their values one by
  // one as the option-free text is, with the headers as text and the transport's flag. A toJSON of
  // the page's can change a member's value, never the options into something the native side
  // cannot read.
  function optionsJson(given) {
    if (given === undefined || given === null) return schemeFailed ? blockedOptions : schemeOptions;
    const flag = `"customProtocolIpcBlocked":${schemeFailed}`;
    const names = ownKeys(given);
    let text = '';
    let flagged = false;
    for (let index = 0; index < names.length; index++) {
      const name = names[index];
      let member;
      if (name === 'customProtocolIpcBlocked') {
        flagged = true;
        member = flag;
      } else {
        const value = given[name];
        const valueText = name === 'headers' && value ? headersJson(headerTexts(value)) : stringify(value, replacer);
        if (valueText === undefined) continue;
        member = `${stringify(name)}:${valueText}`;
      }
      text += `${text === '' ? '' : ','}${member}`;
    }
    if (!flagged) text += `${text === '' ? '' : ','}${flag}`;
    return checked(`{${text}}`);
  }

  // The last command key sent over the channel and its JSON text: calls of one command tend to
  // follow each other, and both the check and the text depend on the key alone.
  let lastCmd = null;
  let lastCmdJson = '';
  function cmdJson(cmd) {
    if (cmd !== lastCmd) {
      // A command key that is not well-formed text fails here as it does on the scheme, where the
      // address is made from it, instead of reaching the native side as a message it cannot read.
      encodeKey(cmd);
      lastCmdJson = json(cmd);
      lastCmd = cmd;
    }
    return lastCmdJson;
  }

  // The page's values go through the replacer one by one; the envelope with the key is put
  // together as text, so no page code runs while the key is in reach.
  function sendOverChannel(message, cmd) {
    postToHandler(
      `{"cmd":${cmdJson(cmd)},"callback":${idJson(message.callback)},"error":${idJson(message.error)},` +
        `"payload":${payloadJson(message)},"options":${optionsJson(message.options)},` +
        `"__SHELL_INVOKE_KEY__":${keyLiteral}}`,
    );
  }

  // The caller's headers, without those that the transport sets itself (names are case-insensitive).
  function requestHeaders(message) {
    const given = (message.options && message.options.headers) || null;
    if (given === null) return { __proto__: null };
    const headers = headerTexts(given);
    const names = ownKeys(headers);
    for (let index = 0; index < names.length; index++) {
      if (keyHeaders[lowerCase(names[index])] === true) delete headers[names[index]];
    }
    return headers;
  }

  function fallBack(message, cmd, failure) {
    // The page's console may throw; the call goes on regardless.
    try {
      console.warn('IPC custom protocol failed, Shell will now use the postMessage interface instead', failure);
    } catch (_) {}
    schemeFailed = true;
    // The message path encodes what the scheme took as it was (a lone surrogate, a value whose
    // text can be written once only); a message it cannot send fails its call instead of leaving
    // it unanswered.
    try {
      sendOverChannel(message, cmd);
    } catch (unsendable) {
      internals.runCallback(message.error, unsendable);
    }
  }

  // A failed call that is answered, not sent again: the native side may have run it already.
  function answer(message, failure) {
    internals.runCallback(message.error, toText(failure));
  }

  function sendOverScheme(message, cmd) {
    const payload = payloadToWrite(message);
    let contentType = 'application/octet-stream';
    let body;
    if (payload === defaultPayload) {
      contentType = 'application/json';
      body = '{}';
    } else if (payload instanceof NativeArrayBuffer || isView(payload)) {
      body = payload;
    } else if (isArray(payload)) {
      body = byteValues(payload);
    } else {
      contentType = 'application/json';
      body = stringify(payload, replacer);
    }
    const headers = requestHeaders(message);
    headers['Content-Type'] = contentType;
    headers['Shell-Callback'] = toText(message.callback);
    headers['Shell-Error'] = toText(message.error);
    headers['Shell-Invoke-Key'] = invokeKey;
    const sentAfter = departures;
    const sentHides = hides;
    const failed = (failure) => {
      if (hides !== sentHides || (leaving && schemeAnswered)) {
        answer(message, failure);
        return;
      }
      // A document that goes hides in the turn that cuts its requests off; one that is still here
      // a turn later stays, and the failure was the scheme's.
      later(() => (hides !== sentHides ? answer(message, failure) : fallBack(message, cmd, failure)));
    };
    // The answer is handed on from the body's own promise, with no promise of ours in between; the
    // body's promise is not returned, which would cost the engine two more jobs to adopt it.
    // Whatever reading the answer throws takes the failure path as a body that cannot be read.
    then(
      nativeFetch(address(cmd), { __proto__: null, method: 'POST', body, headers }),
      (response) => {
        schemeAnswered = true;
        if (sentAfter === departures) leaving = false;
        let id;
        let reading;
        try {
          const answerHeaders = responseHeaders(response);
          id = headerValue(answerHeaders, 'Shell-Response') === 'ok' ? message.callback : message.error;
          reading = readBody(response, answerHeaders);
        } catch (unreadable) {
          failed(unreadable);
          return;
        }
        then(reading, (value) => internals.runCallback(id, value), failed);
      },
      failed,
    );
  }

  // The command key is made text once, as the scheme's address makes it, and both transports send
  // that text: a key whose text changes from read to read names one command only.
  Object.defineProperty(internals, 'postMessage', {
    value: (message) => {
      const cmd = `${message.cmd}`;
      return schemeFailed ? sendOverChannel(message, cmd) : sendOverScheme(message, cmd);
    },
  });
})
