// Drag regions: a primary press inside an element marked with `data-shell-drag-region` asks the
// window to move (one press) or to toggle its maximized state (double press).
(function () {
  const ATTRIBUTE = 'data-shell-drag-region';
  const CLICKABLE_TAGS = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
  const CLICKABLE_ROLES = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']);

  function isClickable(element) {
    if (CLICKABLE_TAGS.has(element.tagName.toUpperCase())) return true;
    const editable = element.getAttribute('contenteditable');
    if (editable !== null && editable !== 'false') return true;
    const tabindex = element.getAttribute('tabindex');
    if (tabindex !== null && tabindex !== '-1') return true;
    const role = element.getAttribute('role');
    return role !== null && CLICKABLE_ROLES.has(role);
  }

  // Walks outward from the target; the nearest deciding element wins, so controls inside a
  // region stay usable and "false" shields a subtree.
  function inDragRegion(event) {
    const path = event.composedPath();
    for (const entry of path) {
      if (!(entry instanceof HTMLElement)) continue;
      const value = entry.getAttribute(ATTRIBUTE);
      if (value === null) {
        if (isClickable(entry)) return false;
        continue;
      }
      if (value === 'false') return false;
      if (value === 'deep') return true;
      if (value === '' || value === 'true') return entry === path[0];
    }
    return false;
  }

  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
    if (!inDragRegion(event)) return;
    // No text cursor and no page handler for a press that moves the window.
    event.preventDefault();
    event.stopImmediatePropagation();
    const command = event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging';
    // Not awaited: a refusal only surfaces as an unhandled rejection.
    window.__SHELL_INTERNALS__.invoke('plugin:window|' + command);
  });
})();
