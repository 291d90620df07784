export const STRIP_H = 42;
export const STRIP_CSS_LENGTH = STRIP_H + 'px';

// The native registry is the lasting state; this is the page's cache of the last push.
export const tabs = { order: [], active: '' };
export const fsState = { fs: false };

// Strip elements, kept so that renders update them in place.
export const strip = {
  bar: null,
  tabBox: null,
  navButtons: {},
  tabElements: new Map(),
};

export function setTabs(payload) {
  tabs.order = Array.isArray(payload.order) ? payload.order : [];
  tabs.active = typeof payload.active === 'string' ? payload.active : '';
}
