// The page's own script dialogs and new windows, replaced in a tab's page world before any page
// script runs. A tab has no dialog of its own: a page calling alert would stall for good, and a
// message it swallows would make the page look dead, so each message shows in the toast. New
// windows become in-app tabs. Nothing here holds any of the user's data.
import { sendHookFrame } from '../shared/hook-frame.js';
import { showToast } from '../shared/toast.js';

const HOOK_PATH = '/__desktop_hook__';

function say(message) {
  const text = message === undefined ? '' : String(message);
  try {
    if (showToast(text, true)) return;
  } catch {
    // fall through to the console
  }
  console.log(text);
}

export function resolveUrl(url, base) {
  try {
    return new URL(url, base).href;
  } catch {
    return String(url);
  }
}

function openTab(url) {
  sendHookFrame(HOOK_PATH + '?' + new URLSearchParams({ action: 'open-tab', url }).toString());
}

window.alert = (message) => {
  say(message);
};
window.confirm = (message) => {
  say(message);
  return true;
};
window.prompt = (message, defaultValue) => {
  say(message);
  return defaultValue ? String(defaultValue) : '';
};
window.open = (url) => {
  if (url !== undefined && url !== null && String(url) !== '') {
    openTab(resolveUrl(url, location.href));
  }
  return null;
};
