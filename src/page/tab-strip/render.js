import { rootElement } from './bridge.js';
import { buildStrip, buildTab } from './strip-dom.js';
import { attachPointerHandlers } from './pointer.js';
import { tabs, strip, STRIP_CSS_LENGTH } from './state.js';

export const MAIN_NAME = 'Zindle';
const WEB_SCHEME = /^https?:\/\//i;

const TAB_COLOURS = {
  active: { background: '#fff', color: '#202124' },
  inactive: { background: 'transparent', color: '#5f6368' },
};
const NAV_COLOURS = { enabled: '#202124', disabled: '#9aa0a6' };

export function tabName(entry) {
  if (entry.label === 'main') return MAIN_NAME;
  if (entry.title) return String(entry.title);
  return String(entry.url || '').replace(WEB_SCHEME, '');
}

export const isWebTab = (label) => typeof label === 'string' && label.startsWith('web-');

// Pushes arrive on every title change of every tab: write only what changed, so the element
// under the pointer keeps its hover state and cursor.
const written = new WeakMap();
// Whether `value` differs from the last one written to `el` under `key`; remembers it.
function changed(el, key, value) {
  let memo = written.get(el);
  if (!memo) written.set(el, (memo = {}));
  if (memo[key] === value) return false;
  memo[key] = value;
  return true;
}

function writeStyle(el, property, value) {
  if (changed(el, property, value)) el.style[property] = value;
}

function writeAttribute(el, name, value) {
  if (value === null) {
    if (el.hasAttribute(name)) el.removeAttribute(name);
  } else if (el.getAttribute(name) !== value) {
    el.setAttribute(name, value);
  }
}

export function setStripProperty() {
  const root = rootElement();
  if (root && root.style.getPropertyValue('--zindle-strip') !== STRIP_CSS_LENGTH) {
    root.style.setProperty('--zindle-strip', STRIP_CSS_LENGTH);
  }
}

export function applyStripPadding() {
  // Without a bar there is nothing to make room for (the empty render clears the padding).
  if (!strip.bar || !document.body) return;
  if (document.body.style.paddingTop !== STRIP_CSS_LENGTH) document.body.style.paddingTop = STRIP_CSS_LENGTH;
  setStripProperty();
}

function removeStrip() {
  if (strip.bar) strip.bar.remove();
  strip.bar = null;
  strip.tabBox = null;
  strip.navButtons = {};
  strip.tabElements = new Map();
  if (document.body && document.body.style.paddingTop) document.body.style.paddingTop = '';
}

function renderNavButtons(webTabActive) {
  for (const button of Object.values(strip.navButtons)) {
    writeAttribute(button, 'data-disabled', webTabActive ? null : '1');
    writeStyle(button, 'color', webTabActive ? NAV_COLOURS.enabled : NAV_COLOURS.disabled);
  }
}

function renderTab(el, entry, active) {
  const isActive = entry.label === active;
  if (el.classList.contains('active') !== isActive) el.classList.toggle('active', isActive);
  const colours = isActive ? TAB_COLOURS.active : TAB_COLOURS.inactive;
  writeStyle(el, 'background', colours.background);
  writeStyle(el, 'color', colours.color);
  const name = tabName(entry);
  if (changed(el, 'name', name)) el.firstChild.textContent = name;
}

export function renderStrip() {
  const order = tabs.order;
  if (!order.length) {
    removeStrip();
    return;
  }
  if (!strip.bar || !strip.bar.isConnected) {
    if (!rootElement()) return;
    if (strip.bar) strip.bar.remove();
    attachPointerHandlers(buildStrip());
  }
  applyStripPadding();
  renderNavButtons(isWebTab(tabs.active));

  const seen = new Set();
  for (const entry of order) {
    if (!entry || typeof entry.label !== 'string') continue;
    seen.add(entry.label);
    let el = strip.tabElements.get(entry.label);
    if (!el) {
      el = buildTab(entry.label);
      strip.tabElements.set(entry.label, el);
      strip.tabBox.appendChild(el);
    }
    if (el.dataset.closing === '1') continue;
    renderTab(el, entry, tabs.active);
  }
  for (const [label, el] of strip.tabElements) {
    if (seen.has(label)) continue;
    el.remove();
    strip.tabElements.delete(label);
  }
}
