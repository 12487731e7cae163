// The pointer's back and forward buttons, which the web view keeps from the engine: the page gets
// the mousedown or mouseup, and an uncancelled mouseup moves through the history. Called with one
// event's values as a JSON literal.
(function ({ type, button, buttons, detail, x, y, screenX, screenY, ctrlKey, metaKey, shiftKey, altKey }) {
  const target = document.elementFromPoint(x, y) || document.documentElement;
  if (!target) return;
  const event = new MouseEvent(type, {
    bubbles: true,
    cancelable: true,
    composed: true,
    view: window,
    button,
    buttons,
    detail,
    clientX: x,
    clientY: y,
    screenX,
    screenY,
    ctrlKey,
    metaKey,
    shiftKey,
    altKey,
  });
  // x and y follow clientX and clientY; the page and layer positions are the same point here.
  for (const [name, value] of [['pageX', x], ['pageY', y], ['layerX', x], ['layerY', y]]) {
    Object.defineProperty(event, name, { value });
  }
  const proceed = target.dispatchEvent(event);
  if (type !== 'mouseup' || !proceed) return;
  if (button === 3) window.history.back();
  else if (button === 4) window.history.forward();
})
