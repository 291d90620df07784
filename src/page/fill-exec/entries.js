// The entries a list already shows, read by the page's structure: the blocks just before its
// add button (or below the title bar that holds the button), the rows of its table, or nothing
// when an empty-state note or an empty list stands there. A block of other fields further up
// the section (a highest-degree block) is no entry.
import { isEmptyStateText } from './patterns.js';
import { clsOf, collapse, vis, isOwn, holdsField } from './dom.js';
import { rowsOf } from './grid.js';

const TABLE_SEL = 'table, [role="table"], [role="grid"], [role="treegrid"]';
const HEADER_CELL_SEL = 'th, [role="columnheader"]';
const LIST_CLASS_RE = /list|List|items|Items|entries/;
const MAX_LEVELS = 4;

const shown = (el) => vis(el) && !isOwn(el);
const shape = (el) => `${el.tagName} ${clsOf(el).trim().split(/\s+/)[0]}`;
const isListLike = (el) => /^(?:UL|OL)$/.test(el.tagName) || LIST_CLASS_RE.test(clsOf(el));

function isEmptyNote(el) {
  if (holdsField(el)) return false;
  return isEmptyStateText(collapse(el.textContent)) || /empty|Empty/.test(clsOf(el));
}

// A list with nothing in it draws no box, yet it says where the entries would be.
function isEmptyList(el) {
  const s = getComputedStyle(el);
  return s.display !== 'none' && isListLike(el) && !el.querySelector('*') && !collapse(el.textContent);
}

function prevShown(el) {
  for (let p = el.previousElementSibling; p; p = p.previousElementSibling) {
    if (shown(p) || isEmptyList(p)) return p;
  }
  return null;
}

function nextShown(el) {
  for (let n = el.nextElementSibling; n; n = n.nextElementSibling) if (shown(n)) return n;
  return null;
}

const isHeaderRow = (row) => Boolean(row.closest('thead')) || [...row.children].every((c) => c.matches(HEADER_CELL_SEL));

// The rows of the tables in `el` that stand for entries.
function tableRows(el) {
  const tables = el.matches(TABLE_SEL) ? [el] : [...el.querySelectorAll(TABLE_SEL)];
  return tables.flatMap(rowsOf).filter((r) => shown(r) && !isHeaderRow(r)
    && (holdsField(r) || collapse(r.textContent)) && !isEmptyNote(r));
}

// The entries inside a container: its table's rows, else its children (through list wrappers).
function blocksIn(el) {
  if (el.matches(TABLE_SEL) || el.querySelector(TABLE_SEL)) return tableRows(el);
  let kids = [...el.children].filter(shown);
  while (kids.length === 1 && !holdsField(kids[0]) && isListLike(kids[0])) kids = [...kids[0].children].filter(shown);
  return kids.filter((k) => !isEmptyNote(k));
}

// One block of inputs is one entry, unless its children are alike blocks (a list of cards).
function isWrapper(el) {
  const kids = [...el.children].filter(shown);
  return kids.length > 0 && kids.every((k) => shape(k) === shape(kids[0]));
}

const titleOnly = (el, heading) => !holdsField(el) && collapse(el.textContent) === collapse(heading.textContent);

/**
 * The blocks standing for the entries a list shows, given its add button and its section's
 * heading element, or the pane it lies in (`within`); null when the structure does not tell.
 */
export function entryBlocks(el, heading, within = null) {
  const btn = el.closest('button, a, [role="button"]') || el;
  if (heading && heading.contains(btn)) {
    let bar = heading;
    while (bar.parentElement && bar.parentElement !== document.body
      && [...bar.parentElement.children].filter(shown).length === 1) bar = bar.parentElement;
    const below = nextShown(bar);
    return below ? blocksIn(below) : [];
  }
  for (let node = btn, i = 0; node && node !== document.body && i < MAX_LEVELS; node = node.parentElement, i++) {
    if (node === within) return [];
    const prev = prevShown(node);
    if (!prev) continue;
    if (heading && (prev === heading || prev.contains(heading))) return prev === heading || titleOnly(prev, heading) ? [] : null;
    if (isEmptyList(prev) || isEmptyNote(prev)) return [];
    if (prev.matches(TABLE_SEL) || prev.querySelector(TABLE_SEL)) return tableRows(prev);
    const run = [prev];
    for (let p = prevShown(prev); p && shape(p) === shape(prev) && !(heading && p.contains(heading)); p = prevShown(p)) {
      run.unshift(p);
    }
    if (run.length > 1) return run;
    return holdsField(prev) && !isWrapper(prev) ? [prev] : blocksIn(prev);
  }
  return null;
}
