// Requests to the native side: a hidden frame navigates to a hook address, where the view's
// navigation handler sees it, runs the request and cancels the load.
const HOOK_FRAME_LIFETIME_MS = 3000;

export function rootElement() {
  return document.documentElement || document.body;
}

/**
 * Sends a request through a hidden frame. With `own`, the frame carries the mark of the fill
 * engine's own elements, so that the engine's scans of the page pass it by.
 */
export function sendHookFrame(url, { own = false } = {}) {
  const host = rootElement();
  if (!host) return;
  const frame = document.createElement('iframe');
  if (own) frame.setAttribute('data-zindle-ui', '1');
  frame.style.display = 'none';
  frame.src = url;
  host.appendChild(frame);
  setTimeout(() => frame.remove(), HOOK_FRAME_LIFETIME_MS);
}
