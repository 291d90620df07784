// Requests to the native side: a hidden frame navigates to the profile hook on the service's
// base URL, where the tab's navigation handler answers and cancels it.

// The program puts the service's base URL in place of this literal when it builds the page.
export const BASE_URL = '__ZINDLE_BASE_URL__';
export const HOOK = BASE_URL + '/__profile_hook__';
const FRAME_LIFETIME_MS = 3000;

export function hookUrl(fields) {
  return HOOK + '?' + new URLSearchParams(fields).toString();
}

export function send(fields) {
  const frame = document.createElement('iframe');
  frame.style.display = 'none';
  frame.src = hookUrl(fields);
  document.documentElement.appendChild(frame);
  setTimeout(() => frame.remove(), FRAME_LIFETIME_MS);
}
