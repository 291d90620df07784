// The fill engine's toast: one element, created on first use and reused, that shows a message
// for 2.6 s. The page world (script dialogs) and the engine's world share it through the DOM.
import { rootElement } from './hook-frame.js';
import { markOwn } from './own-ui.js';

export const TOAST_ID = 'zindle-fill-toast';
export const TOAST_COLOURS = { good: '#1a73e8', bad: '#c5221f' };
export const UI_FONT = '-apple-system, "PingFang SC", sans-serif';
const SHOW_MS = 2600;

const TOAST_STYLE = {
  position: 'fixed', left: '50%', bottom: '90px', transform: 'translateX(-50%)',
  zIndex: '2147483647', padding: '10px 18px', borderRadius: '10px',
  font: `14px/1.4 ${UI_FONT}`, color: '#fff', boxShadow: '0 4px 16px rgba(0,0,0,.25)',
  transition: 'opacity .3s', opacity: '0',
};

// Each world keeps its own timer; the element carries the time its message runs out, so a message
// from one world is not cut short by the other's timer.
function toastElement() {
  let el = document.getElementById(TOAST_ID);
  if (el) return el;
  const host = rootElement();
  if (!host) return null;
  el = document.createElement('div');
  el.id = TOAST_ID;
  markOwn(el, '');
  Object.assign(el.style, TOAST_STYLE);
  host.appendChild(el);
  return el;
}

/** Shows `message` in the good or bad colour; false when the page has no element to show it in. */
export function showToast(message, good = true) {
  const el = toastElement();
  if (!el) return false;
  el.textContent = String(message);
  el.style.background = good ? TOAST_COLOURS.good : TOAST_COLOURS.bad;
  el.style.opacity = '1';
  const until = Date.now() + SHOW_MS;
  el.dataset.zindleUntil = String(until);
  setTimeout(() => {
    if (Number(el.dataset.zindleUntil) <= Date.now()) el.style.opacity = '0';
  }, SHOW_MS);
  return true;
}
