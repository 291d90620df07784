export const HOOK_PATH = '/__desktop_hook__';
const HOOK_FRAME_LIFETIME_MS = 3000;

export function rootElement() {
  return document.documentElement || document.body;
}

// The native side sees the hidden frame's navigation, runs the request and cancels it.
export function bridge(params) {
  const host = rootElement();
  if (!host) return;
  const frame = document.createElement('iframe');
  frame.style.display = 'none';
  frame.src = HOOK_PATH + '?' + new URLSearchParams(params).toString();
  host.appendChild(frame);
  setTimeout(() => frame.remove(), HOOK_FRAME_LIFETIME_MS);
}
