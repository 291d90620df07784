// The floating "一键填写" button: mounted as soon as the document has a root, kept in place on
// single-page sites that replace the body, and shown only on pages that look like a form.
import { rootElement } from '../shared/hook-frame.js';
import { UI_FONT } from '../shared/toast.js';
import { looksLikeForm } from './form-detect.js';

export const BUTTON_ID = 'zindle-fill-btn';
export const BUTTON_TEXT = { idle: '一键填写', running: '填写中…' };
const MOUNT_RETRY_MS = 50;
const WATCHDOG_MS = 2000;

const BUTTON_STYLE = {
  position: 'fixed', left: '24px', bottom: '64px', zIndex: '2147483647',
  padding: '10px 18px', borderRadius: '999px', background: '#1a73e8', color: '#fff',
  cursor: 'pointer', font: `600 14px/1 ${UI_FONT}`, userSelect: 'none',
  boxShadow: '0 4px 16px rgba(26,115,232,.4)',
};

export function createButton(onClick) {
  const button = document.createElement('div');
  button.id = BUTTON_ID;
  button.setAttribute('data-zindle-ui', '');
  button.textContent = BUTTON_TEXT.idle;
  Object.assign(button.style, BUTTON_STYLE);
  button.addEventListener('click', onClick);
  return button;
}

function refreshVisibility(button) {
  button.style.display = looksLikeForm(document, location.pathname) ? '' : 'none';
}

function mountOnce(button) {
  if (document.getElementById(BUTTON_ID)) return;
  rootElement().appendChild(button);
  refreshVisibility(button);
}

/** Mounts the button and keeps it mounted and its visibility current for the page's life. */
export function keepMounted(button, isReady) {
  const mount = () => {
    if (!rootElement()) {
      setTimeout(mount, MOUNT_RETRY_MS);
      return;
    }
    mountOnce(button);
  };
  mount();
  setInterval(() => {
    if (!isReady() || !rootElement()) return;
    if (button.isConnected) refreshVisibility(button);
    else mountOnce(button);
  }, WATCHDOG_MS);
}
