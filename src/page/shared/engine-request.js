// Requests of the fill engine to the desktop side. In the program they travel on a message
// channel that exists only in the engine's own script world: a page can neither send one (it
// would have the program click and type for it, or read the user's files) nor see one (typed
// text travels with it). Without that channel (the scripts in an ordinary browser, as the tests
// run them) they go through a hidden hook frame like any other bridge request.
import { markOwn } from './own-ui.js';

const CHANNEL = 'zindle';
const HOOK_PATH = '/__desktop_hook__';
const FRAME_LIFETIME_MS = 3000;
// The largest request the desktop side takes (an AI plan request of 1.5 MiB) and room for its
// query: a page decides how much its form makes the engine send, and nothing larger is sent.
export const MAX_REQUEST_CHARS = 1572864 + 4096;

/**
 * The token the desktop side gave this document when it committed (held in the engine's world
 * only). Requests that carry it are answered in this document alone; '' until it has arrived.
 */
export const documentToken = () => String(globalThis.__zindleDoc ?? '');

/** Tells the desktop side that a fill starts (`fill-start`) or has ended (`fill-end`). */
export function announceFill(action) {
  sendEngineRequest(new URLSearchParams({ action }).toString());
}

/**
 * Sends the form-encoded `query` and the optional, already encoded `fragment`; false (and
 * nothing sent) when together they are longer than MAX_REQUEST_CHARS.
 */
export function sendEngineRequest(query, fragment = '') {
  if (query.length + fragment.length > MAX_REQUEST_CHARS) return false;
  const tail = fragment ? `#${fragment}` : '';
  const channel = globalThis.webkit?.messageHandlers?.[CHANNEL];
  if (channel) {
    channel.postMessage(`${query}${tail}`);
    return true;
  }
  // The frame is the engine's own: no scan or probe may take it for the page's.
  const frame = document.createElement('iframe');
  markOwn(frame);
  frame.style.display = 'none';
  frame.src = `${HOOK_PATH}?${query}${tail}`;
  (document.documentElement || document.body).appendChild(frame);
  setTimeout(() => frame.remove(), FRAME_LIFETIME_MS);
  return true;
}
