// Requests to the native side go to the profile hook on the service's base URL, where the tab's
// navigation handler answers and cancels them.
import { sendHookFrame } from '../shared/hook-frame.js';

// The program puts the service's base URL and this run's hook proof in place of these literals
// when it builds the page. Only this page knows the proof, so nothing else that ends up in the
// profile tab can save a profile.
export const BASE_URL = '__ZINDLE_BASE_URL__';
export const HOOK = BASE_URL + '/__profile_hook__';
const PROOF = '__ZINDLE_HOOK_PROOF__';

export function hookUrl(fields) {
  return HOOK + '?' + new URLSearchParams({ ...fields, 'zindle-proof': PROOF }).toString();
}

export function send(fields) {
  sendHookFrame(hookUrl(fields));
}
