// The engine's own elements, known by identity. The attribute that marks them keeps the engine's
// searches off them, but a page can copy an attribute: wherever a page could gain by passing for
// the engine (a cover over a field, an element drawn after the fill button), identity decides.
export const OWN_ATTR = 'data-zindle-ui';

// The fill bundle's parts are bundled apart, each with its own copy of this module: the set
// lives on the engine world's window, which the page's scripts never see.
function registry() {
  if (!(window.__zindleOwnUi instanceof WeakSet)) window.__zindleOwnUi = new WeakSet();
  return window.__zindleOwnUi;
}

/** Marks `el` as the engine's own (attribute and identity); returns it. */
export function markOwn(el, value = '1') {
  el.setAttribute(OWN_ATTR, value);
  registry().add(el);
  return el;
}

/** Whether `node` is, or lies inside, an element the engine made (shadow roots crossed). */
export function isOwnUi(node) {
  const own = registry();
  for (let n = node; n; n = n.parentNode || n.host) {
    if (own.has(n)) return true;
  }
  return false;
}
