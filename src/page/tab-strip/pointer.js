import { bridge } from './bridge.js';
import { fsState } from './state.js';

export const CLOSE_ANIMATION_MS = 190;

function closeTabAnimated(tab) {
  const label = tab.dataset.label;
  tab.dataset.closing = '1';
  tab.style.flexShrink = '0';
  tab.style.width = tab.getBoundingClientRect().width + 'px';
  // The fixed width must be laid out first, or the transition to 0 has nothing to start from.
  requestAnimationFrame(() => {
    const s = tab.style;
    s.minWidth = '0';
    s.width = '0';
    s.marginLeft = s.marginRight = '0';
    s.paddingLeft = s.paddingRight = '0';
    s.opacity = '0';
    setTimeout(() => bridge({ action: 'close-tab', label }), CLOSE_ANIMATION_MS);
  });
}

function onLight(e, light) {
  e.preventDefault();
  e.stopPropagation();
  const action = light.dataset.action;
  if (fsState.fs && action === 'win-minimize') return;
  if (action === 'win-toggle-max' && e.altKey) bridge({ action, zoom: '1' });
  else bridge({ action });
}

function onNav(e, button) {
  // A disabled button neither navigates nor drags the window.
  if (button.dataset.disabled) return;
  e.preventDefault();
  e.stopPropagation();
  bridge({ action: 'tab-nav', op: button.dataset.op });
}

function onTab(e, tab) {
  e.preventDefault();
  e.stopPropagation();
  // A tab on its way out takes no further requests (a second close or a late activation).
  if (tab.dataset.closing === '1') return;
  if (e.target.closest('.x')) closeTabAnimated(tab);
  else bridge({ action: 'activate-tab', label: tab.dataset.label });
}

const targetElement = (e) => (e.target instanceof Element ? e.target : e.target.parentElement);

export function onBarMouseDown(e) {
  const target = targetElement(e);
  const light = target && target.closest('.zindle-light');
  if (light) return onLight(e, light);
  const nav = target && target.closest('.zindle-nav');
  if (nav) return onNav(e, nav);
  const tab = target && target.closest('.tab');
  if (tab) return onTab(e, tab);
  e.preventDefault();
  bridge({ action: 'win-drag' });
}

export function onBarDoubleClick(e) {
  const target = targetElement(e);
  if (target && target.closest('.tab, .zindle-light, .zindle-nav')) return;
  if (fsState.fs) return;
  bridge({ action: 'win-toggle-max', zoom: '1', dbl: '1' });
}

export function attachPointerHandlers(bar) {
  bar.addEventListener('mousedown', onBarMouseDown);
  bar.addEventListener('dblclick', onBarDoubleClick);
  bar.addEventListener('mouseenter', () => bar.classList.add('zindle-strip-hover'));
  bar.addEventListener('mouseleave', () => bar.classList.remove('zindle-strip-hover'));
}
