import { rootElement } from './bridge.js';
import { strip } from './state.js';
import {
  BAR_STYLE, NAV_BOX_STYLE, NAV_BUTTON_STYLE, TAB_BOX_STYLE, DRAG_STYLE,
  TAB_STYLE, TAB_NAME_STYLE, TAB_CLOSE_STYLE, STRIP_RULES,
} from './strip-styles.js';

const SVG_OPEN = '<svg viewBox="0 0 12 12" xmlns="http://www.w3.org/2000/svg">';
const strokeSymbol = (d, colour, width) =>
  `${SVG_OPEN}<path d="${d}" stroke="${colour}" stroke-width="${width}" stroke-linecap="round" fill="none"/></svg>`;
const fillSymbol = (d) => `${SVG_OPEN}<path d="${d}" fill="#006500"/></svg>`;

export const LIGHTS = [
  { action: 'win-close', symbol: strokeSymbol('M3.6 3.6l4.8 4.8M8.4 3.6l-4.8 4.8', '#4d0000', '1.2') },
  { action: 'win-minimize', symbol: strokeSymbol('M2.9 6h6.2', '#995700', '1.3') },
  {
    action: 'win-toggle-max',
    // Outward triangles enter full screen, inward ones leave it; the rules show one of them.
    symbol:
      `<span class="wl-enter">${fillSymbol('M3.1 3.1h4.1L3.1 7.2z M8.9 8.9H4.8l4.1-4.1z')}</span>` +
      `<span class="wl-exit">${fillSymbol('M5.6 5.6V2.2L2.2 5.6z M6.4 6.4v3.4l3.4-3.4z')}</span>`,
  },
];

export const NAV_BUTTONS = [
  { op: 'back', text: '←' },
  { op: 'forward', text: '→' },
  { op: 'reload', text: '↻' },
];

function element(tag, style, className) {
  const el = document.createElement(tag);
  if (style) el.style.cssText = style;
  if (className) el.className = className;
  return el;
}

export function buildStrip() {
  const bar = element('div', BAR_STYLE);
  bar.id = 'zindle-strip';

  const rules = document.createElement('style');
  rules.textContent = STRIP_RULES;
  bar.appendChild(rules);

  const lights = element('div', '', 'zindle-lights');
  for (const { action, symbol } of LIGHTS) {
    const light = element('div', '', 'zindle-light');
    light.dataset.action = action;
    light.innerHTML = symbol;
    lights.appendChild(light);
  }
  bar.appendChild(lights);

  const nav = element('div', NAV_BOX_STYLE);
  const navButtons = {};
  for (const { op, text } of NAV_BUTTONS) {
    const button = element('div', NAV_BUTTON_STYLE, 'zindle-nav');
    button.dataset.op = op;
    button.textContent = text;
    nav.appendChild(button);
    navButtons[op] = button;
  }
  bar.appendChild(nav);

  const tabBox = element('div', TAB_BOX_STYLE);
  bar.appendChild(tabBox);
  bar.appendChild(element('div', DRAG_STYLE, 'zindle-drag'));

  rootElement().appendChild(bar);
  strip.bar = bar;
  strip.tabBox = tabBox;
  strip.navButtons = navButtons;
  strip.tabElements = new Map();
  return bar;
}

export function buildTab(label) {
  const tab = element('div', TAB_STYLE, 'tab');
  tab.dataset.label = label;
  tab.appendChild(element('span', TAB_NAME_STYLE));
  if (label !== 'main') {
    const close = element('span', TAB_CLOSE_STYLE, 'x');
    close.textContent = '×';
    tab.appendChild(close);
  }
  return tab;
}
