// Hands one emission to the page's delivery function, when the page has one; the native side calls
// this function with the envelope {event, payload} and the ids of the listeners it is for.
(function (eventData, ids) {
  const deliver = window['__internal_unstable_listeners_function_id__'];
  if (typeof deliver === 'function') deliver(eventData, ids);
})
