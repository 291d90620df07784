// The page structure beside the fields: entries per list, add buttons and expand buttons.
import { EXPAND_TEXTS, isAddText, isBarePlus, namesAddAction, isEmptyStateText } from './patterns.js';
import { clsOf, collapse, vis, isOwn, holdsField, lastAtOrBefore, precedes, core } from './dom.js';
import { widFor } from './handles.js';
import { headingOf, headingEntryOf, sectionOrder } from './headings.js';
import { entryBlocks } from './entries.js';

const MAX_BUTTONS = 80;
const BUTTON_SEL = 'button, a, span, div, i';
const LIST_SEL = 'ul, ol, [class*="list"], [class*="List"]';
const EMPTY_SEL = '[class*="empty"], [class*="Empty"]';

// Direct text nodes joined. A wrapper whose text lies in its one child leaves the button to
// the element that holds the text: a click there reaches every handler above it, while a click
// on the wrapper's centre may miss the real button inside it.
function buttonText(el) {
  let t = '';
  for (const n of el.childNodes) if (n.nodeType === 3) t += n.nodeValue;
  return collapse(t);
}

function textWithout(outer, inner) {
  const all = collapse(outer.textContent);
  const part = collapse(inner.textContent);
  return collapse(part ? all.replace(part, '') : all);
}

function visibleCards(scope, title) {
  const cards = [...scope.querySelectorAll('[class*="card"], [class*="Card"]')]
    .filter((c) => !title.contains(c) && !c.contains(title) && vis(c));
  return cards.filter((c) => !cards.some((o) => o !== c && o.contains(c)));
}

/**
 * How many cards the list beside an icon add button holds, or null when it cannot be read
 * reliably (then the button is not used).
 */
export function iconAddCount(btn) {
  const title = btn.closest('[class*="title"], [class*="Title"], [class*="header"], [class*="Header"]');
  const holder = title?.parentElement;
  if (!holder) return null;
  let module = null;
  let m = holder;
  for (let i = 0; i <= 3 && m && m !== document.body; i++, m = m.parentElement) {
    if ([...m.querySelectorAll(LIST_SEL)].some((l) => !title.contains(l))) {
      module = m;
      break;
    }
  }
  const rest = textWithout(holder, title);
  const emptyMark = Boolean(holder.querySelector(EMPTY_SEL));
  const emptyState = ![...holder.querySelectorAll(LIST_SEL)].some((l) => !title.contains(l)) && !holdsField(holder)
    && (isEmptyStateText(rest) || emptyMark);
  if (!module || emptyState) {
    if (holdsField(holder)) return null;
    const cards = visibleCards(holder, title);
    if (cards.length) return cards.length;
    return !rest || isEmptyStateText(rest) || emptyMark ? 0 : null;
  }
  // A section that first asks whether there is anything to enter needs the user first.
  if (holdsField(module)) return null;
  let list = [...module.querySelectorAll(LIST_SEL)].find((l) => !title.contains(l));
  if (list && !/^(?:UL|OL)$/.test(list.tagName)) list = list.querySelector('ul, ol') || list;
  if (!list || holdsField(list)) return null;
  let n = 0;
  for (const child of list.children) {
    if (child.tagName === 'LI' || /card|Card|item|Item/.test(clsOf(child))) n++;
    else return null;
  }
  return n;
}

const CARD_SEL = 'li, [class*="card"], [class*="Card"]';

/**
 * The entries a list shows as cards between its section's heading and its text add button, as
 * lists do whose entries are edited in a dialog; null when the button has no heading before it.
 */
export function cardsBefore(btn, headings) {
  const h = headingEntryOf(btn, headings);
  const heading = h?.el;
  if (!heading) return null;
  // A pane's title heads the pane's contents: its cards lie inside it.
  const inPane = Boolean(h.pane);
  let scope = heading.parentElement;
  while (scope && !scope.contains(btn)) scope = scope.parentElement;
  if (!scope) return null;
  const cards = [...scope.querySelectorAll(CARD_SEL)].filter((c) => precedes(heading, c) && (inPane || !heading.contains(c))
    && precedes(c, btn) && !c.contains(btn) && !holdsField(c) && !isOwn(c) && vis(c)
    && !isEmptyStateText(collapse(c.textContent)));
  return cards.filter((c) => !cards.some((o) => o !== c && o.contains(c))).length;
}

const iconAddLike = (el) => namesAddAction(`${clsOf(el)} ${el.getAttribute('aria-label') || ''} ${el.getAttribute('title') || ''}`);

/** The sections that hold a visible add button, text or icon. */
export function addSections(headings) {
  const secs = new Set();
  for (const el of document.body.querySelectorAll(BUTTON_SEL)) {
    const text = buttonText(el);
    if (EXPAND_TEXTS.includes(text) || !(text ? isAddText(text) : iconAddLike(el))) continue;
    if (!isOwn(el) && vis(el)) secs.add(headingOf(el, headings));
  }
  return secs;
}

// A "+" alone adds a row; one beside an input steps a number.
const isPlusButton = (el, text) => isBarePlus(text) && el.matches('button, a, [role="button"]')
  && !holdsField(el.parentElement);

/**
 * What a text add button's list shows already: `area`, the handles of the fields inside the
 * entries its structure shows, and `cards`, the number of those entries; without a structure
 * to read, the cards between the section's heading and the button.
 */
function shownEntries(el, order, ctx) {
  // A pane's title stands for the whole pane: its entries are looked for inside it.
  const h = headingEntryOf(el, ctx.headings);
  const blocks = h?.pane ? entryBlocks(el, null, h.el) : entryBlocks(el, h?.el);
  if (!blocks) return { cards: cardsBefore(el, ctx.headings) };
  const area = order.filter((p) => p.el && blocks.some((b) => b.contains(p.el))).map((p) => p.field.id);
  return { cards: blocks.length, area };
}

/** entries, addButtons and buttons of the page, given the scanned fields in document order. */
export function pageStructure(fields, order, ctx) {
  const c = core();
  const entries = {};
  // Annotated, the inputs of one date range or split date count as one entry.
  for (const f of c.annotateFields(fields)) {
    const scope = c.classifyField(f).scope;
    if (c.SECTIONS[scope]) entries[scope] = Math.max(entries[scope] || 0, f.entryIndex + 1);
  }
  const addButtons = {};
  const buttons = [];
  const listed = [];
  const describeButton = (el, text, kind, extra = {}) => ({
    wid: widFor(el, ctx.taken), text, sec: headingOf(el, ctx.headings), afterId: afterIdOf(el, order), kind, ...extra,
  });
  for (const el of document.body.querySelectorAll(BUTTON_SEL)) {
    if (buttons.length >= MAX_BUTTONS) break;
    const text = buttonText(el);
    const expand = EXPAND_TEXTS.includes(text);
    const textAdd = !expand && (isAddText(text) || isPlusButton(el, text));
    const iconAdd = !text && iconAddLike(el);
    if (!expand && !textAdd && !iconAdd) continue;
    if (isOwn(el) || !vis(el)) continue;
    if (listed.some((o) => o.contains(el) || el.contains(o))) continue;
    if (expand) {
      buttons.push(describeButton(el, text, 'expand'));
      listed.push(el);
    } else if (iconAdd) {
      const b = describeButton(el, '', 'add', { icon: true });
      const list = c.sectionListOf(b.sec);
      if (!list || addButtons[list]) continue;
      const count = iconAddCount(el);
      if (count === null) continue;
      addButtons[list] = { wid: b.wid, text: '', sec: b.sec, afterId: b.afterId, icon: true };
      buttons.push(b);
      listed.push(el);
      if (entries[list] === undefined) entries[list] = count;
    } else {
      const b = describeButton(el, text, 'add');
      buttons.push(b);
      listed.push(el);
      // "+ 添加实习经历" names its list even under another section's heading.
      const list = c.sectionListOf(text) || c.sectionListOf(b.sec);
      if (list && !addButtons[list]) {
        addButtons[list] = {
          wid: b.wid, text, sec: b.sec, afterId: b.afterId, ...shownEntries(el, order, ctx), order: sectionOrder(el, ctx),
        };
        if (entries[list] === undefined) entries[list] = 0;
      }
    }
  }
  return { entries, addButtons, buttons };
}

// The handle of the last field whose element precedes the element in document order.
export function afterIdOf(el, order) {
  return lastAtOrBefore(order, el, (p) => p.el)?.field.id || '';
}
