// Panes of a form the user opens one at a time: the tabs of a form split into panes and the
// panels it shows collapsed. Read by roles first (tab, tablist, tabpanel, aria-expanded,
// aria-controls, <details>/<summary>); class names shared by several component libraries are
// the fallback for those that draw tabs and panels without roles.
import { headingTextOk, isItemBoundClass } from './patterns.js';
import { FIELD_SEL, clsOf, collapse, vis, isOwn, isHiddenInput, ancestors, precedes } from './dom.js';

// A tab item's and a tab pane's class name in libraries without roles ("t-tabs__nav-item",
// "n-tabs-tab", "el-tab-pane", "t-tab-panel").
const TAB_ITEM_RE = /(?:^|[-_])tabs?(?:__|-)(?:nav-)?(?:item|tab)$/;
const TAB_PANE_RE = /(?:^|[-_])tabs?(?:__|-)(?:tab)?(?:pane|panel)$/;
// A collapse panel's header ("n-collapse-item__header", "t-collapse-panel__header").
const COLLAPSE_HEADER_RE = /collapse.*(?:header|title)$/i;
const ACTIVE_RE = /active|selected|current|checked|expanded|(?:^|-)open(?:ed)?$/i;
const DISABLED_RE = /disabled/i;
// Triggers of pop-ups, menus and trees, whose aria-expanded says nothing about a section.
const POPUP_ROLES = ['combobox', 'menuitem', 'menuitemcheckbox', 'menuitemradio', 'option', 'treeitem', 'listbox',
  'menu', 'menubar', 'tree', 'grid', 'gridcell', 'row', 'switch', 'tab', 'dialog'];
const FORM_AREA_LEVELS = 8;

const tokens = (el) => clsOf(el).split(/\s+/).filter(Boolean);
const hasToken = (el, re) => tokens(el).some((t) => re.test(t));
const textOf = (el) => collapse(el?.textContent);
const SPOKEN_SEL = '[aria-live], [role="status"], [role="alert"]';

// A tab's title without what a screen-reader region inside it announces ("Tab 2 of 4").
function titleOf(el) {
  if (!el?.querySelector(SPOKEN_SEL)) return textOf(el);
  const clone = el.cloneNode(true);
  for (const n of clone.querySelectorAll(SPOKEN_SEL)) n.remove();
  return textOf(clone);
}

function shownField(el) {
  for (const x of el.querySelectorAll(FIELD_SEL)) if (!isOwn(x) && !isHiddenInput(x)) return true;
  return false;
}

/** The nearest ancestor (a few levels up) that shows a field of the page's own: the form a tab bar or panel header belongs to. */
export function formAreaOf(el) {
  for (const a of ancestors(el, FORM_AREA_LEVELS)) if (shownField(a)) return a;
  return null;
}

// -- tabs --

const isAriaTab = (el) => el.getAttribute('role') === 'tab';

function classTabItems(root) {
  return [...root.querySelectorAll('[class*="tab"]')].filter((el) => hasToken(el, TAB_ITEM_RE)
    && !el.closest('[role="tab"]') && !el.querySelector('[role="tab"]'));
}

// The bar a tab item without roles sits in: the nearest ancestor holding another item (one
// library wraps each item in a wrapper of its own).
function classTabBar(tab, items) {
  for (const a of ancestors(tab, 3, false)) if (items.some((o) => o !== tab && a.contains(o))) return a;
  return null;
}

/** Whether a tab is the one shown. */
export function isSelectedTab(tab) {
  if (tab.hasAttribute('aria-selected')) return tab.getAttribute('aria-selected') === 'true';
  return hasToken(tab, ACTIVE_RE) || [...tab.children].some((c) => hasToken(c, ACTIVE_RE) && textOf(c) === textOf(tab));
}

const isDisabledTab = (tab) => tab.getAttribute('aria-disabled') === 'true' || hasToken(tab, DISABLED_RE)
  || Boolean(tab.closest('[aria-disabled="true"]'));

// A link to another page is navigation, not a pane of this form.
function leavesPage(tab) {
  const a = tab.closest('a[href]');
  if (!a) return false;
  const href = a.getAttribute('href').trim();
  return !(href === '' || href.startsWith('#') || /^javascript:/i.test(href));
}

/**
 * The page's tab groups as { tabs, root } in document order: two or more tabs side by side (a
 * `tablist`, else one parent), and the tab control's root, the nearest ancestor that also holds
 * the panes.
 */
export function tabGroups(root = document.body) {
  if (!root) return [];
  const groups = new Map();
  const add = (tab, key) => {
    if (isOwn(tab)) return;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(tab);
  };
  for (const tab of root.querySelectorAll('[role="tab"]')) add(tab, tab.closest('[role="tablist"]') || tab.parentElement);
  const items = classTabItems(root);
  for (const tab of items) add(tab, classTabBar(tab, items));
  const out = [];
  for (const [list, tabs] of groups) {
    if (tabs.length < 2 || !list) continue;
    out.push({ tabs, list });
  }
  return out;
}

/**
 * The pane a tab shows: its aria-controls target, else the pane at its place among the tab
 * control's panes. A library that renders a pane only once its tab is opened keeps one slot per
 * tab: the pane is the one in the tab's slot, and an empty slot has none yet.
 */
export function paneOfTab(tab, group) {
  const id = tab.getAttribute('aria-controls');
  if (id) {
    const pane = document.getElementById(id);
    if (pane) return pane;
  }
  const panes = panesNear(group.list, isAriaTab(tab));
  const at = group.tabs.indexOf(tab);
  if (panes.length === group.tabs.length) return panes[at] || null;
  const slots = paneSlots(panes, group);
  if (slots) return panes.find((p) => slots[at].contains(p)) || null;
  // Without slots, the one pane a person sees is the selected tab's.
  const shown = panes.filter((p) => vis(p) && p.getAttribute('aria-hidden') !== 'true');
  return shown.length === 1 && isSelectedTab(tab) ? shown[0] : null;
}

// The panes of a tab control: tabpanels for tabs with roles, class-named panes for those
// without, under the nearest ancestor of the tab bar that holds any.
function panesNear(list, aria) {
  const isPane = aria ? (p) => p.getAttribute('role') === 'tabpanel' : (p) => hasToken(p, TAB_PANE_RE);
  const sel = aria ? '[role="tabpanel"]' : '[class*="tab"]';
  for (const a of ancestors(list, 6, false)) {
    const panes = [...a.querySelectorAll(sel)].filter((p) => isPane(p) && !list.contains(p));
    if (panes.length) return panes.filter((p) => !panes.some((o) => o !== p && o.contains(p)));
  }
  return [];
}

// The slots the panes sit in: the nearest parent of a pane, below the tab bar's, with exactly
// one child per tab, each pane in a slot of its own.
function paneSlots(panes, group) {
  if (!panes.length) return null;
  for (let x = panes[0]; x.parentElement && !x.parentElement.contains(group.list); x = x.parentElement) {
    const slots = [...x.parentElement.children];
    if (slots.length !== group.tabs.length) continue;
    const used = panes.map((p) => slots.findIndex((s) => s.contains(p)));
    if (used.every((i) => i >= 0) && new Set(used).size === panes.length) return slots;
    return null;
  }
  return null;
}

/**
 * Whether a tab group is the tabs of the form on the page: its bar shows, it stands beside
 * fields (not a log-in box's "密码登录 / 短信登录", which holds a password input), and no tab
 * leaves the page.
 */
export function isFormTabGroup(group, inLoginBox) {
  if (!group.tabs.some(vis)) return false;
  const area = formAreaOf(group.list);
  if (!area || area.querySelector('input[type="password"]') || inLoginBox(group.list)) return false;
  return !group.tabs.some(leavesPage);
}

/** A tab that can be opened: shown, enabled, not selected, with a short title. */
export function openableTab(tab) {
  return vis(tab) && !isDisabledTab(tab) && !isSelectedTab(tab) && headingTextOk(titleOf(tab));
}

// -- collapsed panels --

/**
 * A panel header whose section is collapsed, with `isOpen` telling when it opened:
 * a <details> without `open` (its <summary>), a header with aria-expanded "false", a
 * collapse header of a library without roles whose panel shows no field and is not marked active.
 */
export function closedPanels(root = document.body) {
  if (!root) return [];
  const out = [];
  const taken = new Set();
  const push = (header, isOpen) => {
    if (taken.has(header) || isOwn(header) || !vis(header) || !headingTextOk(textOf(header))) return;
    taken.add(header);
    out.push({ header, isOpen });
  };
  for (const d of root.querySelectorAll('details:not([open])')) {
    const summary = d.querySelector(':scope > summary');
    if (summary) push(summary, () => d.open);
  }
  for (const h of root.querySelectorAll('[aria-expanded="false"]')) {
    if (isSectionHeader(h)) push(h, () => h.getAttribute('aria-expanded') === 'true');
  }
  for (const h of root.querySelectorAll('[class*="ollapse"]')) {
    if (!hasToken(h, COLLAPSE_HEADER_RE) || h.hasAttribute('aria-expanded') || h.querySelector('[aria-expanded]')) continue;
    const item = h.parentElement;
    if (!item || hasToken(item, ACTIVE_RE) || hasToken(h, ACTIVE_RE) || shownField(item)) continue;
    push(h, () => hasToken(item, ACTIVE_RE) || shownField(item));
  }
  return out.filter((p) => formAreaOf(p.header) || p.header.closest('form'));
}

// A header with aria-expanded that opens a section of the page, not a pop-up, menu or tree.
function isSectionHeader(h) {
  if (/^(?:INPUT|SELECT|TEXTAREA|OPTION)$/.test(h.tagName)) return false;
  if (POPUP_ROLES.includes(h.getAttribute('role'))) return false;
  const popup = h.getAttribute('aria-haspopup');
  if (popup && popup !== 'false') return false;
  if (h.closest('nav, [role="navigation"], [role="menubar"], [role="menu"], [role="combobox"]')) return false;
  if (ancestors(h, 12).some((a) => isItemBoundClass(clsOf(a)))) return false;
  const region = document.getElementById(h.getAttribute('aria-controls') || '');
  return !(region && POPUP_ROLES.includes(region.getAttribute('role')));
}

// -- titles --

/**
 * The panes that carry a title of their own, as { el, text }: a <details> by its <summary>, a
 * tab pane by its tab, a panel by its header. A field in a pane without a heading of its own
 * lies in the section the pane's title names.
 */
export function paneTitles(root = document.body) {
  if (!root) return [];
  const out = [];
  const add = (el, text) => {
    const t = collapse(text);
    if (el && headingTextOk(t)) out.push({ el, text: t });
  };
  for (const d of root.querySelectorAll('details')) add(d, textOf(d.querySelector(':scope > summary')));
  for (const group of tabGroups(root)) {
    for (const tab of group.tabs) add(paneOfTab(tab, group), titleOf(tab));
  }
  for (const p of root.querySelectorAll('[role="tabpanel"][aria-labelledby]')) {
    if (!out.some((x) => x.el === p)) add(p, titleOf(document.getElementById(p.getAttribute('aria-labelledby'))));
  }
  for (const h of root.querySelectorAll('[aria-expanded]')) {
    if (!isSectionHeader(h)) continue;
    const region = document.getElementById(h.getAttribute('aria-controls') || '');
    add(region || panelOfHeader(h), textOf(h));
  }
  for (const h of root.querySelectorAll('[class*="ollapse"]')) {
    if (hasToken(h, COLLAPSE_HEADER_RE) && !h.hasAttribute('aria-expanded')) add(panelOfHeader(h), textOf(h));
  }
  const seen = new Set();
  return out.filter((x) => !seen.has(x.el) && seen.add(x.el) && !isOwn(x.el));
}

// A header that opens the element it heads: its parent, when it comes first there.
function panelOfHeader(h) {
  const p = h.parentElement;
  return p && p !== document.body && p.firstElementChild === h ? p : null;
}

/** Headings and pane titles merged in document order (an element before its descendants). */
export function mergeInOrder(a, b) {
  return [...a, ...b].sort((x, y) => (x.el === y.el ? 0 : precedes(x.el, y.el) ? -1 : 1));
}
