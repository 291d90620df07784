// Script-path primitives: what a user's pointer and typing fire, made by script so that
// framework-controlled controls notice it.
import { OWN_SEL, clsOf, collapse, vis, isOwn, inputOf } from './dom.js';
import { actAndSettle } from './wait.js';

export const TEXT_SETTLE_MS = 200;
export const BLUR_SETTLE_MS = 250;

function centre(el) {
  const r = el.getBoundingClientRect();
  return { clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 };
}

/** Pointer and mouse down/up at the element's centre and its click, without focusing. */
export function pressAndClick(el) {
  const base = { bubbles: true, cancelable: true, composed: true, button: 0, view: window, ...centre(el) };
  const pointer = { pointerId: 1, pointerType: 'mouse', isPrimary: true };
  el.dispatchEvent(new PointerEvent('pointerdown', { ...base, ...pointer, buttons: 1 }));
  el.dispatchEvent(new MouseEvent('mousedown', { ...base, buttons: 1 }));
  el.dispatchEvent(new PointerEvent('pointerup', { ...base, ...pointer, buttons: 0 }));
  el.dispatchEvent(new MouseEvent('mouseup', { ...base, buttons: 0 }));
  el.click();
}

export function synthClick(el) {
  try {
    el.focus({ preventScroll: true });
  } catch {
    // Not focusable: the click alone has to do.
  }
  pressAndClick(el);
}

const valueSetter = (el) => Object.getOwnPropertyDescriptor(
  el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype, 'value',
).set;

// The prototype's setter, not the element's own property, which frameworks intercept.
export function setText(el, text) {
  const inp = inputOf(el);
  if (!(inp instanceof HTMLInputElement || inp instanceof HTMLTextAreaElement)) return;
  try {
    inp.focus({ preventScroll: true });
  } catch {
    // A value can be set on an input that refuses focus.
  }
  valueSetter(inp).call(inp, text);
  inp.dispatchEvent(new InputEvent('input', { bubbles: true, data: text, inputType: 'insertText' }));
  inp.dispatchEvent(new Event('change', { bubbles: true }));
}

const KEY_CODES = { Enter: 13, Escape: 27, Tab: 9 };

export function keyJS(key) {
  const target = document.activeElement || document.body;
  const keyCode = KEY_CODES[key] || 0;
  for (const type of ['keydown', 'keypress', 'keyup']) {
    target.dispatchEvent(new KeyboardEvent(type, { key, code: key, keyCode, which: keyCode, bubbles: true, cancelable: true }));
  }
}

const DIALOG_CLASS_RE = /modal|Modal|drawer|Drawer|dialog|Dialog/;

// A pop-up that declares itself non-modal (a picker's panel) closes alone on Escape.
const isModalRole = (el) => el.getAttribute('aria-modal') === 'true'
  || (el.getAttribute('role') === 'dialog' && el.getAttribute('aria-modal') !== 'false');

export function inDialogLike(el) {
  for (let a = el; a && a !== document.body; a = a.parentElement) {
    if (isModalRole(a) || (DIALOG_CLASS_RE.test(clsOf(a)) && a.getAttribute('aria-modal') !== 'false')) return true;
  }
  return false;
}

function openDialog() {
  return [...document.querySelectorAll('[role="dialog"], [aria-modal="true"]')].some((d) => isModalRole(d) && !isOwn(d) && vis(d));
}

// Escape would close a whole dialog and discard what was filled in it: there only blur.
export function escapeSafe(el) {
  const cur = el || document.activeElement;
  if ((cur && inDialogLike(cur)) || openDialog()) {
    document.activeElement?.blur?.();
    return false;
  }
  keyJS('Escape');
  return true;
}

export function enterSafe(el) {
  if (!el) return true;
  if (!el.closest('form') || el.readOnly || el.getAttribute('role') === 'combobox') return true;
  return /select|picker|date|cascader/i.test(`${clsOf(el)} ${clsOf(el.parentElement)}`);
}

/** Starts watching the page; the returned stop tells whether anything but the engine's own changed. */
export function changeProbe() {
  let changed = false;
  const foreign = (r) => !(r.target.nodeType === 1 ? r.target : r.target.parentElement)?.closest?.(OWN_SEL);
  const obs = new MutationObserver((records) => {
    if (!changed) changed = records.some(foreign);
  });
  obs.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  return () => {
    if (!changed) changed = obs.takeRecords().some(foreign);
    obs.disconnect();
    return changed;
  };
}

/**
 * A press beside a control, as a user closes its pop-up by clicking elsewhere: on the element
 * around the control, so a dialog or drawer it lies in counts the press as its own.
 */
export function pressBeside(host) {
  const target = host?.parentElement || document.body;
  const opts = { bubbles: true, cancelable: true, view: window, button: 0 };
  for (const type of ['pointerdown', 'mousedown', 'pointerup', 'mouseup']) {
    target.dispatchEvent(new (type.startsWith('pointer') ? PointerEvent : MouseEvent)(type, opts));
  }
}

export async function blurAndSettle(el) {
  await actAndSettle(() => {
    if (!el) return;
    el.dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
    el.blur?.();
    el.dispatchEvent(new FocusEvent('blur'));
  }, BLUR_SETTLE_MS);
}

const BUTTON_LIKE_SEL = 'button, a, [role="button"], input[type="submit"], input[type="button"]';

/** The button descriptor of the nearest button-like element around the element. */
export function describe(el) {
  if (!el) return null;
  const b = el.closest(BUTTON_LIKE_SEL) || el;
  const attr = (n) => b.getAttribute(n) || '';
  return {
    text: collapse(b.innerText || b.textContent || (b.tagName === 'INPUT' ? b.value : '')).slice(0, 40),
    type: attr('type'),
    ariaLabel: attr('aria-label'),
    value: b.tagName === 'INPUT' ? b.value || '' : '',
    id: b.id || '',
    name: attr('name'),
    cls: clsOf(b).slice(0, 80),
  };
}
