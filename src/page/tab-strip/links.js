import { bridge } from './bridge.js';

export function openTab(url) {
  // An open modal would otherwise dim the whole window over the new tab.
  for (const dialog of document.querySelectorAll('dialog[open]')) {
    try { dialog.close(); } catch { /* a dialog that refuses to close stays */ }
  }
  bridge({ action: 'open-tab', url: String(url) });
}

export function resolveAddress(url) {
  try {
    return new URL(String(url), location.href).href;
  } catch {
    return String(url); // the native side opens an unparsable address as a blank tab
  }
}

export function replacementOpen(url) {
  if (url) openTab(resolveAddress(url));
  return null;
}

function linkAddress(a) {
  if (typeof a.href === 'string') return a.href;
  return resolveAddress(a.getAttribute('href')); // SVG links carry an animated string
}

export function onDocumentClick(e) {
  const target = e.target instanceof Element ? e.target : null;
  const a = target && target.closest('a');
  if (!a || !a.hasAttribute('href')) return;
  if ((a.getAttribute('target') || '').toLowerCase() !== '_blank') return;
  e.preventDefault();
  e.stopPropagation();
  openTab(linkAddress(a));
}
