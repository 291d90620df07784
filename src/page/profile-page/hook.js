// Requests to the native side go to the profile hook on the service's base URL, where the tab's
// navigation handler answers and cancels them.
import { sendHookFrame } from '../shared/hook-frame.js';

// The program puts the service's base URL in place of this literal when it builds the page.
export const BASE_URL = '__ZINDLE_BASE_URL__';
export const HOOK = BASE_URL + '/__profile_hook__';

export function hookUrl(fields) {
  return HOOK + '?' + new URLSearchParams(fields).toString();
}

export function send(fields) {
  sendHookFrame(hookUrl(fields));
}
