// Handles: data-zindle-id on a field's element, looked up again by attribute so that they
// survive re-renders that keep the element.
import { inputOf } from './dom.js';

const WID_ATTR = 'data-zindle-id';

// Page-wide: a re-evaluated script must not hand out a handle that is already on the page.
function nextWid() {
  const w = window;
  if (!w.__zindleWidSeq) {
    let max = 0;
    for (const el of document.querySelectorAll(`[${WID_ATTR}]`)) {
      const n = Number(/^w(\d+)$/.exec(el.getAttribute(WID_ATTR))?.[1] || 0);
      if (n > max) max = n;
    }
    w.__zindleWidSeq = max;
  }
  w.__zindleWidSeq += 1;
  return `w${w.__zindleWidSeq}`;
}

export function wid(el) {
  return el?.getAttribute?.(WID_ATTR) || '';
}

/**
 * The element's handle within one scan. `taken` maps the handles given in this scan to their
 * elements: sites clone entry blocks together with their attributes, and the clone must not
 * share the original's handle.
 */
export function widFor(el, taken) {
  let id = wid(el);
  if (!id || (taken && taken.has(id) && taken.get(id) !== el)) {
    id = nextWid();
    el.setAttribute(WID_ATTR, id);
  }
  if (taken) taken.set(id, el);
  return id;
}

// A target: an element, a handle, or an object with `wid` (or a field's `id`).
export function find(target) {
  if (!target) return null;
  if (target.nodeType === 1) return target.isConnected ? target : null;
  const id = typeof target === 'string' ? target : target.wid || target.fieldId || target.id;
  if (!id || !/^[\w:-]+$/.test(id)) return null;
  return document.querySelector(`[${WID_ATTR}="${id}"]`);
}

// The input of a field looked up afresh by handle: frameworks replace elements.
export function freshInput(fieldId, fallback) {
  const el = (fieldId && find(fieldId)) || fallback;
  return inputOf(el && el.isConnected ? el : fallback);
}
