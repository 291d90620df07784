// The floating "一键填写" button: drawn inside a closed shadow root whose !important rules outrank
// every rule of the page (its style sheets and style attributes alike), kept the root's last
// child, mounted as soon as the document has a root, and shown only on pages that look like a
// form. A press counts only where it lands on the button as drawn.
import { rootElement } from '../shared/hook-frame.js';
import { markOwn } from '../shared/own-ui.js';
import { keepLast } from '../shared/keep-last.js';
import { onDrawnPress } from '../shared/press.js';
import { looksLikeForm } from './form-detect.js';

export const BUTTON_ID = 'zindle-fill-btn';
export const BUTTON_TEXT = { idle: '一键填写', running: '填写中…' };
const MOUNT_RETRY_MS = 50;
const WATCHDOG_MS = 2000;
const LEFT_PX = 24;
const BOTTOM_PX = 64;

// The label is drawn in the generic sans-serif: a page's font face can take any other family
// name (PingFang SC included) and draw the four characters as different ones.
const SHEET = `:host{all:initial!important;display:block!important;position:fixed!important;`
  + `left:${LEFT_PX}px!important;bottom:${BOTTOM_PX}px!important;z-index:2147483647!important}`
  + '.face{display:block;padding:10px 18px;border-radius:999px;background:#1a73e8;color:#fff;'
  + 'cursor:pointer;font:600 14px/1 sans-serif;white-space:nowrap;user-select:none;-webkit-user-select:none;'
  + 'box-shadow:0 4px 16px rgba(26,115,232,.4)}.face[hidden]{display:none}';

// Its own size and place: at the bottom left, the size of its label.
const placed = (r, view) => Math.abs(r.left - LEFT_PX) <= 2 && Math.abs(view.h - r.bottom - BOTTOM_PX) <= 2
  && r.width >= 40 && r.width <= 240 && r.height >= 20 && r.height <= 64;

/**
 * The button: `onPress` runs for a press on it as drawn, `onRefused` for a real press that
 * does not count (the page moved, restyled or covered it). Returns { host, pressing, setText,
 * show }.
 */
export function createButton(onPress, onRefused) {
  const host = markOwn(document.createElement('div'), '');
  host.id = BUTTON_ID;
  const shadow = host.attachShadow({ mode: 'closed' });
  const style = document.createElement('style');
  style.textContent = SHEET;
  const face = document.createElement('div');
  face.className = 'face';
  shadow.append(style, face);
  const pressing = onDrawnPress(face, host, placed, onPress, onRefused);
  return {
    host,
    pressing,
    setText(text) {
      face.textContent = text;
      // The host's own text is not drawn (the shadow root draws the button); it tells the
      // page's scripts, as before, what the button says.
      host.textContent = text;
    },
    show(on) {
      face.hidden = !on;
    },
  };
}

function refreshVisibility(button) {
  button.show(looksLikeForm(document, location.pathname));
}

/** Mounts the button and keeps it mounted, last, and its visibility current for the page's life. */
export function keepMounted(button, isReady) {
  const mount = () => {
    if (!rootElement()) {
      setTimeout(mount, MOUNT_RETRY_MS);
      return;
    }
    rootElement().appendChild(button.host);
    refreshVisibility(button);
    keepLast(button.host, { hold: button.pressing });
  };
  mount();
  setInterval(() => {
    if (!isReady() || !rootElement()) return;
    if (!button.host.isConnected) rootElement().appendChild(button.host);
    refreshVisibility(button);
  }, WATCHDOG_MS);
}
