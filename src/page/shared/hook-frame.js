// Requests to the native side: a hidden frame navigates to a hook address, where the view's
// navigation handler sees it, runs the request and cancels the load.
const HOOK_FRAME_LIFETIME_MS = 3000;

export function rootElement() {
  return document.documentElement || document.body;
}

export function sendHookFrame(url) {
  const host = rootElement();
  if (!host) return;
  const frame = document.createElement('iframe');
  frame.style.display = 'none';
  frame.src = url;
  host.appendChild(frame);
  setTimeout(() => frame.remove(), HOOK_FRAME_LIFETIME_MS);
}
