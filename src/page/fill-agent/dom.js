// Small reads of the live page for the agent's browser side. The agent depends on no other fill
// script, so these few are its own.
import { collapse } from './text.js';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export const OWN_SEL = '[data-zindle-ui]';
export const isOwn = (el) => Boolean(el?.closest?.(OWN_SEL));

// SVG elements keep their class in an object; the attribute is the text for both.
export const clsOf = (el) => (el && el.nodeType === 1 && el.getAttribute('class')) || '';

/** At least 1 × 1 pixel, neither hidden, undisplayed nor transparent: an option nobody sees is never clicked. */
export function vis(el) {
  if (!el?.getBoundingClientRect) return false;
  const r = el.getBoundingClientRect();
  if (r.width < 1 || r.height < 1) return false;
  const s = getComputedStyle(el);
  return s.visibility !== 'hidden' && s.display !== 'none' && s.opacity !== '0';
}

/** The rendered text, white space collapsed. */
export function textOf(el) {
  if (!el) return '';
  const t = el.innerText;
  return collapse(t !== undefined && t !== '' ? t : el.textContent);
}

const isField = (el) => el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement;

// Not rendered at all; libraries keep their real inputs transparent or narrow, and those count.
export function isHiddenInput(el) {
  if (!el || (el instanceof HTMLInputElement && el.type === 'hidden')) return true;
  return el.getClientRects().length === 0 || getComputedStyle(el).visibility === 'hidden';
}

/** The control's input: the root itself when it is one, else its first non-hidden input or text area, else the root. */
export function inputOfRoot(root) {
  if (!root) return null;
  if (isField(root) || root instanceof HTMLSelectElement) return root;
  return [...root.querySelectorAll('input, textarea')].find((i) => i.type !== 'hidden' && !isHiddenInput(i)) || root;
}

export function ancestorsOf(el, max = Infinity) {
  const out = [];
  for (let a = el?.parentElement; a && a !== document.body && a !== document.documentElement && out.length < max; a = a.parentElement) {
    out.push(a);
  }
  return out;
}

/** The element type's own value setter: frameworks intercept the element's property. */
export function setNativeValue(el, value) {
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype
    : el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);
}
