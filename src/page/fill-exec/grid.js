// Table grids: a header row names the columns and every body row below it holds one entry's
// inputs, in a plain table or a library's table drawn as a header table above a body table.
import { cleanLabel } from './patterns.js';
import {
  FIELD_SEL, ownText, ancestors, isHiddenInput, precedes, core,
} from './dom.js';
import { LABEL_CONTROL_SEL } from './controls.js';

const TABLE_SEL = 'table, [role="table"], [role="grid"], [role="treegrid"]';
const ROW_SEL = 'tr, [role="row"]';
const CELL_SEL = 'td, th, [role="cell"], [role="gridcell"], [role="columnheader"], [role="rowheader"]';
const MAX_HEADER_TEXT = 24;
// Libraries draw their header table a few levels above the body table (one behind a scroll
// wrapper of its own, five levels up).
const HEADER_TABLE_LEVELS = 7;
const NUMBER_RE = /^\d{1,3}\.?$/;

export function rowsOf(table) {
  if (table.tagName === 'TABLE') return [...table.rows];
  return [...table.querySelectorAll(ROW_SEL)].filter((r) => r.closest(TABLE_SEL) === table);
}

function cellsOf(row) {
  if (row.tagName === 'TR') return [...row.cells];
  return [...row.querySelectorAll(CELL_SEL)].filter((c) => c.closest(ROW_SEL) === row);
}

const holdsInput = (el) => [...el.querySelectorAll(FIELD_SEL)].some((x) => x.type !== 'hidden' && !isHiddenInput(x));

// A header row: no inputs, and at least two cells that name something.
function isHeaderRow(row) {
  if (row.querySelector(FIELD_SEL)) return false;
  return cellsOf(row).filter((c) => ownText(c)).length >= 2;
}

// A header table holds nothing but header rows: in a thead, or of header cells alone.
function isHeaderOnlyRow(row) {
  if (row.querySelector(FIELD_SEL)) return false;
  return Boolean(row.closest('thead')) || cellsOf(row).every((c) => c.matches('th, [role="columnheader"]'));
}

// Where a cell starts and ends in column units (colspans counted).
function columnSpan(cell, row) {
  let at = 0;
  for (const c of cellsOf(row)) {
    const span = Math.max(1, Number(c.colSpan || c.getAttribute('aria-colspan')) || 1);
    if (c === cell) return { from: at, to: at + span };
    at += span;
  }
  return null;
}

// The header cell over `cell`: by position on screen where both are drawn, else by column index.
function headerCellOver(cell, row, header) {
  const heads = cellsOf(header);
  const box = cell.getBoundingClientRect();
  if (box.width > 0) {
    const x = box.left + box.width / 2;
    const hit = heads.filter((h) => {
      const r = h.getBoundingClientRect();
      return r.width > 0 && r.left <= x && x < r.right;
    });
    if (hit.length === 1) return hit[0];
  }
  const at = columnSpan(cell, row);
  if (!at) return null;
  return heads.find((h) => {
    const span = columnSpan(h, header);
    return span && span.from <= at.from && at.from < span.to;
  }) || null;
}

// The nearest header table before the body table, as libraries with a fixed header draw it.
function separateHeaderRow(table) {
  for (const a of ancestors(table, HEADER_TABLE_LEVELS)) {
    const before = [...a.querySelectorAll(TABLE_SEL)].filter((t) => t !== table && !t.contains(table)
      && !table.contains(t) && precedes(t, table));
    const prev = before[before.length - 1];
    if (!prev) continue;
    const rows = rowsOf(prev);
    // Another table above, of inputs or of text, is no header of this one.
    if (!rows.length || !rows.every(isHeaderOnlyRow)) return null;
    return rows.filter(isHeaderRow).pop() || null;
  }
  return null;
}

// A cell beside a text cell is a layout table's field ("姓名 | [ ]"): its label is that text.
// A drop-down without an input shows its prompt as text, but is a field too.
function besideLabelCell(cell) {
  const prev = cell.previousElementSibling;
  if (!prev || prev.querySelector(`${FIELD_SEL}, ${LABEL_CONTROL_SEL}`)) return false;
  const t = ownText(prev);
  return Boolean(t) && !NUMBER_RE.test(t);
}

// During a scan every input's place is read once.
let placeCache = null;

export function withGridCache(fn) {
  placeCache = new Map();
  try {
    return fn();
  } finally {
    placeCache = null;
  }
}

/**
 * Where an input sits in a grid: { label, row } with its column header's text and the number of
 * entry rows above its own row (0 for the first), or null outside a grid.
 */
export function gridPlace(el) {
  if (!placeCache) return readPlace(el);
  if (!placeCache.has(el)) placeCache.set(el, readPlace(el));
  return placeCache.get(el);
}

function readPlace(el) {
  const cell = el.closest(CELL_SEL);
  const row = cell?.closest(ROW_SEL);
  const table = row?.closest(TABLE_SEL);
  if (!table || besideLabelCell(cell)) return null;
  const rows = rowsOf(table);
  let header = null;
  let above = 0;
  for (let i = rows.indexOf(row) - 1; i >= 0; i--) {
    if (holdsInput(rows[i])) above++;
    else if (isHeaderRow(rows[i])) {
      header = rows[i];
      break;
    }
  }
  header = header || separateHeaderRow(table);
  if (!header) return null;
  const head = headerCellOver(cell, row, header);
  const label = head ? cleanLabel(ownText(head)) : '';
  if (!label || label.length > MAX_HEADER_TEXT || core().uninformative({ label, placeholder: '' })) return null;
  return { label, row: above };
}
