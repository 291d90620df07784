// What the agent sees of a control: its value, its text and tags, and the candidates its pop-up
// offers. Candidates are found by what any library does (roles, ids the control names, texts
// that appeared after the click, the pop-up's position), not by one library's class names.
import {
  vis, textOf, isOwn, clsOf, inputOfRoot, ancestorsOf, isHiddenInput, OWN_SEL,
} from './dom.js';
import { dateNum } from './values.js';
import { isYearAlone } from './guard.js';

const MAX_TEXT = 40;
const MAX_CANDIDATES = 50;
const SNAPSHOT_LIMIT = 5000;
const NEW_LEAF_LIMIT = 800;
const WIDEN_LIMIT = 200;
const CLASS_METHOD_LIMIT = 50;
const FIELD_SEL = 'input, textarea, select';
const SKIP_TAGS = new Set(['SCRIPT', 'STYLE', 'TEMPLATE', 'NOSCRIPT', 'svg', 'SVG']);

const shortLen = (t) => t.length >= 1 && t.length <= MAX_TEXT;
// Cheap before the rendered text: text content far longer than a candidate is none.
const roughShort = (el) => {
  const t = el.textContent;
  return t.length > 0 && t.length <= MAX_TEXT * 4 && t.trim().length > 0;
};
const holdsField = (el) => el.matches(FIELD_SEL) || Boolean(el.querySelector(FIELD_SEL));

/** Keeps the elements that contain no other element of the list. */
function innermost(els) {
  const set = new Set(els);
  const outer = new Set();
  for (const el of els) {
    for (let a = el.parentElement; a; a = a.parentElement) if (set.has(a)) outer.add(a);
  }
  return els.filter((el) => !outer.has(el));
}

function inDocOrder(els) {
  return [...new Set(els)].sort((a, b) => (a === b ? 0 : a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
}

// Elements in document order under `top`, the engine's own subtrees left out.
function* elementsUnder(top) {
  const walker = document.createTreeWalker(top, NodeFilter.SHOW_ELEMENT, {
    acceptNode: (n) => (SKIP_TAGS.has(n.tagName) || (n.matches(OWN_SEL)) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  for (let n = walker.nextNode(); n; n = walker.nextNode()) yield n;
}

/** The visible elements with a short text, in document order (at most 5000): what was there before a pop-up opened. */
export function snapshotVisible() {
  const out = new Set();
  if (!document.body) return out;
  for (const el of elementsUnder(document.body)) {
    if (out.size >= SNAPSHOT_LIMIT) break;
    if (!roughShort(el) || !vis(el)) continue;
    if (shortLen(textOf(el))) out.add(el);
  }
  return out;
}

/** Watches the whole document for added elements: `added()` so far, `stop()` ends the watch. */
export function watchAdded() {
  const added = [];
  const take = (records) => {
    for (const r of records) for (const n of r.addedNodes) if (n.nodeType === 1) added.push(n);
  };
  const observer = new MutationObserver(take);
  observer.observe(document, { childList: true, subtree: true });
  return {
    added() {
      take(observer.takeRecords());
      return added;
    },
    stop() {
      take(observer.takeRecords());
      observer.disconnect();
      return added;
    },
  };
}

// Visible innermost leaf texts under `top`: elements with a short text and no field in them.
function leafTexts(top, limit = Infinity) {
  const out = [];
  for (const el of elementsUnder(top)) {
    if (out.length >= limit) break;
    if (!roughShort(el) || holdsField(el) || !vis(el)) continue;
    if (shortLen(textOf(el))) out.push(el);
  }
  return innermost(out);
}

const ROLE_OPTION_SEL = '[role="option"], [role="menuitem"], [role="treeitem"], [role="gridcell"]';

function containerOptions(container) {
  const byRole = [...container.querySelectorAll(ROLE_OPTION_SEL)]
    .filter((el) => !isOwn(el) && vis(el) && shortLen(textOf(el)));
  return byRole.length ? innermost(byRole) : leafTexts(container);
}

// 1. The lists the control names: aria-controls and aria-owns, and an input's data list.
function referencedOptions(root, input) {
  const ids = new Set();
  for (const el of [root, input, ...ancestorsOf(input, 3)]) {
    for (const attr of ['aria-controls', 'aria-owns']) {
      for (const id of (el?.getAttribute?.(attr) || '').split(/\s+/)) if (id) ids.add(id);
    }
  }
  const containers = [...ids].map((id) => document.getElementById(id)).filter(Boolean);
  if (input?.list) containers.push(input.list);
  return containers.flatMap(containerOptions);
}

const ROLE_CONTAINER_SEL = '[role="listbox"], [role="menu"], [role="grid"], [role="tree"], [role="dialog"]';

function holdsAnyOf(container, before) {
  for (const el of elementsUnder(container)) if (before.has(el)) return true;
  return false;
}

// 2. List-like containers that appeared since the snapshot.
function newRoleOptions(before) {
  const containers = [...document.querySelectorAll(ROLE_CONTAINER_SEL)]
    .filter((c) => !before.has(c) && !isOwn(c) && vis(c) && !holdsAnyOf(c, before));
  return innermost(containers).flatMap(containerOptions);
}

const MENU_LIKE_RE = /ropdown|menu|Menu|option|Option|popup|Popup/;
const CHOSEN_RE = /tag|Tag|selection-item|selected-item|chip|Chip|overflow-item/;
const CHOSEN_SEL = '[class*="tag"], [class*="Tag"], [class*="selection-item"], [class*="selected-item"], [class*="chip"], [class*="Chip"], [class*="overflow-item"]';

function insideMenuLike(el, root) {
  for (let a = el; a && a !== root; a = a.parentElement) {
    const role = a.getAttribute('role');
    if (MENU_LIKE_RE.test(clsOf(a)) || role === 'listbox' || role === 'option') return true;
  }
  return false;
}

function chosenItem(el, root) {
  for (let a = el; a && a !== root; a = a.parentElement) if (CHOSEN_RE.test(clsOf(a))) return true;
  return Boolean(el.querySelector(CHOSEN_SEL));
}

// How many of the leaves each of their ancestors holds.
function leafCounts(leaves) {
  const counts = new Map();
  for (const el of leaves) {
    for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) counts.set(a, (counts.get(a) ?? 0) + 1);
  }
  return counts;
}

// The pop-up a leaf belongs to. A positioned element holding this leaf alone is no pop-up: some
// libraries lift every option on a z-index of its own.
function anchorOf(el, counts) {
  for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
    if (a.parentElement === document.body) return a;
    if (counts.get(a) < 2) continue;
    const s = getComputedStyle(a);
    if (s.position === 'fixed' || s.position === 'absolute' || Number(s.zIndex) > 0) return a;
  }
  return document.body;
}

function gap(a, b) {
  if (!a || !b) return Infinity;
  return Math.max(0, a.top - b.bottom, b.top - a.bottom);
}

function unionBox(els) {
  const boxes = els.map((e) => e.getBoundingClientRect());
  return { top: Math.min(...boxes.map((b) => b.top)), bottom: Math.max(...boxes.map((b) => b.bottom)) };
}

// 3. Short texts that appeared since the snapshot, in the pop-up nearest the control.
function newLeafOptions(root, input, before, added) {
  const addedSet = new Set(added);
  const inAdded = (el) => {
    for (let a = el; a; a = a.parentElement) if (addedSet.has(a)) return true;
    return false;
  };
  const holder = input?.closest?.('label') || input?.parentElement;
  const trigger = holder && root.contains(holder) ? holder : null;
  const found = [];
  for (const el of elementsUnder(document.body)) {
    if (found.length >= NEW_LEAF_LIMIT) break;
    if (!roughShort(el) || holdsField(el)) continue;
    if (before.has(el) && !inAdded(el)) continue;
    if (root.contains(el)) {
      if (trigger?.contains(el) && !insideMenuLike(el, root)) continue;
      if (chosenItem(el, root)) continue;
    }
    if (!vis(el) || !shortLen(textOf(el))) continue;
    found.push(el);
  }
  const leaves = innermost(found);
  if (!leaves.length) return [];
  const groups = new Map();
  const counts = leafCounts(leaves);
  for (const el of leaves) {
    const a = anchorOf(el, counts);
    if (!groups.has(a)) groups.set(a, []);
    groups.get(a).push(el);
  }
  const inputBox = input?.getBoundingClientRect?.();
  let best = null;
  for (const [anchor, els] of groups) {
    const box = anchor === document.body ? unionBox(els) : anchor.getBoundingClientRect();
    const d = gap(box, inputBox);
    if (!best || d < best.d || (d === best.d && els.length > best.els.length)) best = { anchor, els, d };
  }
  let { els } = best;
  const { anchor } = best;
  // Some libraries re-render only the clicked item of a multi-select: its neighbours must stay candidates.
  if (anchor !== document.body && !anchor.contains(input) && !isOwn(anchor)) {
    const all = leafTexts(anchor, WIDEN_LIMIT + 1);
    if (all.length > els.length && all.length <= WIDEN_LIMIT) els = all;
  }
  return els;
}

const POPUP_CLASS_SEL = '[class*="popper" i], [class*="dropdown" i], [class*="popup" i], [class*="panel" i], [role="listbox"]';
const POPUP_CLASS_RE = /popper|dropdown|popup|panel|select-menu|suggest|autocomplete/i;

// 4. Elements in pop-up-classed containers outside the control.
function classNameOptions(root) {
  const containers = [...document.querySelectorAll(POPUP_CLASS_SEL)]
    .filter((c) => !c.contains(root) && !root.contains(c) && !isOwn(c) && vis(c));
  const seen = new Set();
  const out = [];
  for (const c of innermost(containers)) {
    for (const el of c.querySelectorAll('li, td, label, span, div, a')) {
      if (!roughShort(el) || holdsField(el) || !vis(el)) continue;
      if (!(POPUP_CLASS_RE.test(clsOf(el)) || POPUP_CLASS_RE.test(clsOf(el.parentElement)) || POPUP_CLASS_RE.test(clsOf(c)))) continue;
      if (shortLen(textOf(el))) out.push(el);
    }
  }
  return innermost(out).filter((el) => {
    const t = textOf(el);
    if (seen.has(t)) return false;
    seen.add(t);
    return true;
  }).slice(0, CLASS_METHOD_LIMIT);
}

/**
 * The candidates a control's pop-up offers, as elements in document order (at most 50): the
 * first of these sources that yields any: the lists the control names, list-like containers that
 * appeared, short texts that appeared near the control, elements in pop-up-classed containers.
 */
export function findCandidates(root, before = null, added = []) {
  const input = inputOfRoot(root);
  const sources = [() => referencedOptions(root, input)];
  if (before) sources.push(() => newRoleOptions(before), () => newLeafOptions(root, input, before, added));
  for (const source of sources) {
    const els = source().filter((el) => !isOwn(el));
    if (els.length) return inDocOrder(els).slice(0, MAX_CANDIDATES);
  }
  return classNameOptions(root);
}

/** The year an open date panel shows, or null. */
export function panelYear(root, options = []) {
  for (const el of document.querySelectorAll(POPUP_CLASS_SEL)) {
    if (el.contains(root) || root.contains(el) || isOwn(el) || !floating(el) || !vis(el)) continue;
    const y = dateNum('y', textOf(el));
    if (y !== null) return y;
  }
  const years = options.filter((o) => isYearAlone(o.text));
  const months = options.filter((o) => !isYearAlone(o.text) && (dateNum('m', o.text) ?? 99) <= 12);
  return years.length === 1 && months.length >= 10 ? dateNum('y', years[0].text) : null;
}

// A pop-up floats above the page; a static block of the form with "panel" in its class does not.
function floating(el) {
  for (let a = el; a && a !== document.body; a = a.parentElement) {
    if (a.parentElement === document.body) return true;
    const pos = getComputedStyle(a).position;
    if (pos === 'fixed' || pos === 'absolute') return true;
  }
  return false;
}

/** The elements added since the field's snapshot: those of stopped watches and of the running one. */
export const addedOf = (ctx) => (ctx?.watch ? (ctx.added ?? []).concat(ctx.watch.added()) : ctx?.added ?? []);

const TAG_SEL = '[class*="tag"], [class*="Tag"], [class*="selection-item-content"]';

// A tag's own words, without the text of a remove button inside it.
function ownWords(el) {
  return [...el.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join('').trim();
}

/**
 * The control as it stands: `inputValue`, `shown`, `tags`, `options` ({id, text}, remembered in
 * the context's `candMap` when a field context is given) and `panelYear`.
 */
export function observe(root, task, ctx = null) {
  const input = inputOfRoot(root);
  const inputValue = input && 'value' in input ? String(input.value ?? '') : '';
  const values = root instanceof HTMLInputElement || root instanceof HTMLTextAreaElement
    ? [root.value]
    : [...root.querySelectorAll('input, textarea')].filter((i) => !isHiddenInput(i)).map((i) => i.value);
  const shown = [...values, textOf(root)].filter(Boolean).join(' ');
  const tags = [...root.querySelectorAll(TAG_SEL)].filter(vis).map(ownWords).filter(Boolean);
  const els = ctx ? findCandidates(root, ctx.before, addedOf(ctx)) : classNameOptions(root);
  const options = els.map((el, i) => ({ id: `o${i + 1}`, text: textOf(el) }));
  if (ctx) ctx.candMap = new Map(els.map((el, i) => [options[i].id, { el, text: options[i].text }]));
  return {
    label: task?.label ?? '', kind: task?.kind ?? '', inputValue, shown, tags, options, panelYear: panelYear(root, options),
  };
}

const PAGER_TEXTS = { prev: ['‹', '«', '<'], next: ['›', '»', '>'] };
const PAGER_CLASS = { prev: /prev|previous/i, next: /next/i };
const PAGER_ICON = { prev: /prev|left|arrow-l|double-left/i, next: /next|right|arrow-r|double-right/i };
const NOT_PAGER_RE = /align|padding|margin|text-left|text-right|float/i;
const PAGER_NEAR_PX = 400;
const PAGER_BOX_PX = 48;

/** The control that pages a date panel or year list back ("prev") or forward ("next"), or null. */
export function findPager(dir, root) {
  const input = inputOfRoot(root);
  const home = input?.parentElement || root;
  const usable = (el) => !home.contains(el) && !isOwn(el) && !el.querySelector('button, input') && vis(el);
  const simple = [...document.querySelectorAll('button, span, i, a')].filter(usable);
  const byText = simple.find((el) => PAGER_TEXTS[dir].includes(textOf(el)));
  if (byText) return byText;
  const byClass = simple.find((el) => PAGER_CLASS[dir].test(clsOf(el)) && textOf(el).length <= 4);
  if (byClass) return byClass;
  const rootBox = root.getBoundingClientRect();
  let best = null;
  for (const el of document.querySelectorAll('span, i, button, a, div, svg')) {
    const cls = clsOf(el);
    if (!PAGER_ICON[dir].test(cls) || NOT_PAGER_RE.test(cls) || textOf(el).length > 2 || home.contains(el)) continue;
    if (isOwn(el) || el.querySelector('input') || !vis(el)) continue;
    const b = el.getBoundingClientRect();
    if (b.width > PAGER_BOX_PX || b.height > PAGER_BOX_PX) continue;
    const d = Math.abs(b.top - rootBox.top);
    if (gap(b, rootBox) > PAGER_NEAR_PX) continue;
    if (!best || d < best.d) best = { el, d };
  }
  return best?.el ?? null;
}
