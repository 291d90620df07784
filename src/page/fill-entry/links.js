// Links that ask for a new window open as in-app tabs instead.
import { sendHookFrame } from '../shared/hook-frame.js';

const HOOK_PATH = '/__desktop_hook__';

export function openTab(url) {
  sendHookFrame(HOOK_PATH + '?' + new URLSearchParams({ action: 'open-tab', url }).toString());
}

export function onLinkClick(event) {
  const link = event.target instanceof Element ? event.target.closest('a') : null;
  const href = link?.getAttribute('href');
  if (!link || !href || (link.getAttribute('target') || '').toLowerCase() !== '_blank') return;
  event.preventDefault();
  event.stopPropagation();
  openTab(href);
}
