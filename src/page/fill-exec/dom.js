// Small reads of the live page shared by the scan and the step runner.
export const OWN_SEL = '[data-zindle-ui]';
export const FIELD_SEL = 'input, textarea, select';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const core = () => window.__zindleCore;

// Everything the engine adds to a page carries data-zindle-ui and is never read as the page's.
export const isOwn = (el) => Boolean(el && el.closest && el.closest(OWN_SEL));

// SVG elements keep their class in an object; the attribute is the text for both.
export function clsOf(el) {
  return (el && el.nodeType === 1 && el.getAttribute('class')) || '';
}

export const collapse = (s) => String(s ?? '').replace(/\s+/g, ' ').trim();

export function ownText(el) {
  if (!el) return '';
  return collapse(el.innerText !== undefined && el.innerText !== '' ? el.innerText : el.textContent);
}

export function vis(el) {
  if (!el || !el.getBoundingClientRect) return false;
  const r = el.getBoundingClientRect();
  if (r.width < 1 || r.height < 1) return false;
  const s = getComputedStyle(el);
  return s.visibility !== 'hidden' && s.display !== 'none' && s.opacity !== '0';
}

// Opacity is not considered: component libraries make their real inputs transparent.
export function isHiddenInput(el) {
  if (!el || el.hidden || (el.tagName === 'INPUT' && el.type === 'hidden')) return true;
  const s = getComputedStyle(el);
  if (s.display === 'none' || s.visibility === 'hidden') return true;
  if (!el.offsetParent && s.position !== 'fixed') return true;
  const r = el.getBoundingClientRect();
  return r.width < 1 || r.height < 1;
}

export function ancestors(el, max, stopAtBody = true) {
  const out = [];
  for (let a = el?.parentElement; a && out.length < max; a = a.parentElement) {
    if (stopAtBody && (a === document.body || a === document.documentElement)) break;
    out.push(a);
  }
  return out;
}

export const holdsField = (el) => Boolean(el && el.querySelector && el.querySelector(FIELD_SEL));

// Document order of two elements; an ancestor comes before its descendants.
export const precedes = (a, b) => a !== b && Boolean(a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING);

// The index of the last of `items` (in document order) whose element is `el` or comes before
// it; -1 when none does.
export function indexAtOrBefore(items, el, elOf) {
  let lo = 0;
  let hi = items.length - 1;
  let hit = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const x = elOf(items[mid]);
    if (x === el || precedes(x, el)) {
      hit = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return hit;
}

// The last of `items` (in document order) whose element is `el` or comes before it.
export function lastAtOrBefore(items, el, elOf) {
  const hit = indexAtOrBefore(items, el, elOf);
  return hit >= 0 ? items[hit] : null;
}

// The element's hints for telling drop-downs from date pickers: classes and roles of the
// element, its parent, its grandparent and its nearest combobox ancestor.
export function domDesc(el) {
  if (!el) return { cls: '', role: '', ariaAutocomplete: '' };
  const chain = [el, el.parentElement, el.parentElement?.parentElement, el.closest('[role="combobox"]')].filter(Boolean);
  const join = (f) => chain.map(f).filter(Boolean).join(' ');
  let ariaAutocomplete = el.getAttribute('aria-autocomplete') || '';
  if (el.getAttribute('aria-haspopup') === 'listbox') ariaAutocomplete = collapse(`${ariaAutocomplete} listbox`);
  return { cls: join(clsOf), role: join((e) => e.getAttribute('role')), ariaAutocomplete };
}

// The input a control stands for: itself, else its first input or text area.
export function inputOf(el) {
  if (!el) return el;
  if (/^(?:INPUT|TEXTAREA|SELECT)$/.test(el.tagName)) return el;
  return el.querySelector('input:not([type="hidden"]), textarea') || el;
}
