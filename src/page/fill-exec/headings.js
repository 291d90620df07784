// Section headings and the section an element lies in.
import {
  ITEM_LABEL_RE, isHeadingClass, headingTextOk, isStructuralHeadingText, cleanHeading, isAddText, withoutNote, isEmptyStateText,
} from './patterns.js';
import {
  FIELD_SEL, clsOf, collapse, isOwn, holdsField, indexAtOrBefore, precedes, core,
} from './dom.js';
import { paneTitles, mergeInOrder } from './panes.js';

const CANDIDATE_SEL = 'h1, h2, h3, h4, [class*="title"], [class*="Title"], [class*="header"], div, span, p';
// A table's column header names the inputs below it; it is no section's title.
const COLUMN_HEADER_SEL = 'th, [role="columnheader"]';
const BUTTON_SEL = 'button, a, [role="button"]';
// Longer texts may still hold a short title beside a button or a bracketed note.
const MAX_RAW_TITLE = 60;

function fieldsIn(el) {
  return el ? el.querySelectorAll(FIELD_SEL).length : 0;
}

// The text of an element without the text of the buttons inside it: a title bar's
// "+ 新增教育经历" is no part of its title.
function textOutsideButtons(el, text) {
  if (!el.firstElementChild || !el.querySelector(BUTTON_SEL)) return text;
  let out = '';
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const b = n.parentElement.closest(BUTTON_SEL);
    if (!b || !el.contains(b)) out += n.nodeValue;
  }
  return collapse(out);
}

// A title read as shown: buttons and a bracketed note ("（请填写父母及兄弟姐妹）") removed.
function titleText(el, text) {
  return withoutNote(textOutsideButtons(el, text));
}

// A list that starts empty shows only its add button below its title.
function holdsAddButton(el) {
  return Boolean(el) && [...el.querySelectorAll(BUTTON_SEL)].some((b) => isAddText(collapse(b.textContent)));
}

function qualifies(el) {
  // Cheap tests first: the text length decides for almost every element.
  const raw = collapse(el.textContent);
  if (raw.length < 2 || raw.length > MAX_RAW_TITLE) return null;
  const text = titleText(el, raw);
  if (!headingTextOk(text)) return null;
  const isH = /^H[1-4]$/.test(el.tagName);
  const cls = clsOf(el);
  const byClass = isHeadingClass(cls);
  const structural = !isH && !byClass && el.childElementCount === 0 && isStructuralHeadingText(text.replace(/\s+/g, ''));
  if (!isH && !byClass && !structural) return null;
  if (isOwn(el) || holdsField(el) || el.closest('label') || el.closest(COLUMN_HEADER_SEL)) return null;
  if (ITEM_LABEL_RE.test(cls) || ITEM_LABEL_RE.test(clsOf(el.parentElement))) return null;
  if (structural) {
    const next = el.nextElementSibling;
    if (fieldsIn(next) < 2 && !holdsAddButton(next)) return null;
    if (el.closest('[class*="form-item"], [class*="formItem"], [class*="FormItem"]')) return null;
  }
  const shown = titleText(el, collapse(el.innerText || raw));
  return headingTextOk(shown) ? shown : null;
}

/**
 * Every qualifying heading of the page in document order, as { el, text }, with the titles of
 * tab panes and panels (`pane` true: they head only what lies inside them).
 */
export function collectHeadings(root = document.body) {
  const out = [];
  if (!root) return out;
  for (const el of root.querySelectorAll(CANDIDATE_SEL)) {
    const text = qualifies(el);
    if (text) out.push({ el, text });
  }
  const panes = paneTitles(root).map((p) => ({ ...p, pane: true }));
  return panes.length ? mergeInOrder(out, panes) : out;
}

// Text a block shows besides its title, its buttons and an empty list's note.
function shownBesides(block, title) {
  const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const at = n.parentElement;
    if (title.contains(n) || at.closest(BUTTON_SEL) || isOwn(at) || !collapse(n.nodeValue)) continue;
    if (!isEmptyStateText(collapse(at.textContent))) return true;
  }
  return false;
}

// A title inside a block that ended before `el` and shows values without fields (a saved
// entry's card: "分布式日志检索系统" over its role and dates) heads that card alone.
function headsClosedCard(title, el) {
  let block = title;
  while (block.parentElement && !block.parentElement.contains(el) && block.parentElement !== document.body) block = block.parentElement;
  return block !== title && !holdsField(block) && shownBesides(block, title);
}

/** The heading an element lies under: the last before it, where a pane's title heads only its pane. */
export function headingEntryOf(el, headings) {
  let at = indexAtOrBefore(headings, el, (x) => x.el);
  while (at >= 0 && !headings[at].el.contains(el) && (headings[at].pane || headsClosedCard(headings[at].el, el))) at--;
  return at >= 0 ? headings[at] : null;
}

/** The section of an element: its marked dialog's section, else the heading it lies under. */
export function headingOf(el, headings = collectHeadings()) {
  const marked = el.closest?.('[data-zindle-sec]');
  if (marked) return marked.getAttribute('data-zindle-sec');
  const h = headingEntryOf(el, headings);
  return h ? cleanHeading(h.text) : '';
}

const MAX_NOTE = 300;

/**
 * A section's title and the notes under it, up to `stop` (the section's list or table):
 * "教育经历（从大学填起）", "请由近及远填写".
 */
export function sectionNote(heading, stop) {
  let out = '';
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  walker.currentNode = heading;
  for (let n = walker.nextNode(); n && out.length < MAX_NOTE; n = walker.nextNode()) {
    if (stop === n.parentElement || stop.contains(n) || !precedes(n, stop)) break;
    if (!isOwn(n.parentElement)) out += n.nodeValue;
  }
  return collapse(out);
}

/**
 * The order ("asc", "desc" or null) the section of `el` asks its entries in, read once per
 * heading of a scan (`ctx.orders`) from the title and notes above `el`.
 */
export function sectionOrder(el, ctx) {
  const heading = headingEntryOf(el, ctx.headings);
  if (!heading) return null;
  if (!ctx.orders.has(heading.el)) ctx.orders.set(heading.el, core().entryOrderOf(sectionNote(heading.el, el)));
  return ctx.orders.get(heading.el);
}
