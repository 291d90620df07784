// What one control is: its label, kind, requiredness and date shape, read the way form
// component libraries lay them out.
import {
  ITEM_LABEL_RE, PLACEHOLDERISH_RE, isItemBoundClass, cleanLabel, isRequiredClass, dateFmtOf,
} from './patterns.js';
import {
  FIELD_SEL, clsOf, ownText, ancestors, holdsField, domDesc, isHiddenInput, core,
} from './dom.js';
import { gridPlace, withGridCache } from './grid.js';

const uninformativeText = (t) => core().uninformative({ label: t, placeholder: '' });

// Ids repeat on some pages (a side sheet's form beside the page's own): the label for the id
// that lies nearest the control.
function labelForId(el) {
  if (!el.id) return '';
  const labels = [...document.querySelectorAll(`label[for="${CSS.escape(el.id)}"]`)];
  if (labels.length < 2) return labels.length ? ownText(labels[0]) : '';
  for (let a = el.parentElement; a; a = a.parentElement) {
    const near = labels.find((l) => a.contains(l));
    if (near) return ownText(near);
  }
  return '';
}

function labelledBy(el) {
  const ids = (el.getAttribute('aria-labelledby') || '').split(/\s+/).filter(Boolean);
  return ids.map((id) => ownText(document.getElementById(id))).filter(Boolean).join(' ');
}

// "<label>手机号码 <input></label>": the caption around the control, when it holds only this one.
function wrappingLabel(el) {
  const wrap = el.closest('label');
  return wrap && wrap.querySelectorAll(FIELD_SEL).length === 1 ? ownText(wrap) : '';
}

// A radio's or check box's own caption; a longer neighbouring text is another field's title.
function boxLabel(el) {
  const wrap = el.closest('label');
  if (wrap) return ownText(wrap);
  for (const a of ancestors(el, 3)) {
    const t = ownText(a);
    if (t) return t.length <= 24 ? t : '';
  }
  return '';
}

// The form item's own label part: a direct child of an ancestor, up to 12 levels (one vendor's
// drop-down input sits nine levels below its form item).
// A form element may have hundreds of children and every field climbs through it: during a
// scan each element's label parts are read once.
let partsCache = null;

export function withLabelCache(fn) {
  partsCache = new Map();
  try {
    return withGridCache(fn);
  } finally {
    partsCache = null;
  }
}

function labelPartsOf(a) {
  let parts = partsCache && partsCache.get(a);
  if (!parts) {
    parts = [...a.children].filter((c) => ITEM_LABEL_RE.test(clsOf(c)));
    if (partsCache) partsCache.set(a, parts);
  }
  return parts;
}

function itemLabel(el) {
  for (const a of ancestors(el, 12)) {
    for (const child of labelPartsOf(a)) {
      if (child.contains(el) || holdsField(child)) continue;
      const t = ownText(child);
      if (t && !uninformativeText(t)) return t;
    }
  }
  return '';
}

// What stands between a range's two inputs is no label.
const RANGE_SEPARATORS = ['至', '到', '~', '～', '-', '—', 'to'];

// A caption inside the control (a radio group's "男") is one of its options, not its label.
function labelLike(node, el) {
  if (!node || node.contains(el) || el.contains(node) || node.matches(FIELD_SEL) || holdsField(node) || PLACEHOLDERISH_RE.test(clsOf(node))) return '';
  const t = ownText(node);
  return t.length >= 1 && t.length <= 24 && !uninformativeText(t) && !RANGE_SEPARATORS.includes(t.toLowerCase()) ? t : '';
}

const LABELISH_SEL = 'label, [class*="label"], [class*="Label"], [class*="title"]';

// The label that opens a row of controls ("<label>户口所在地</label><select>省<select>市",
// "<label>毕业时间</label><select>年<select>月"): every control of the row takes it, and `part`
// counts the controls before this one.
function rowLabel(el) {
  let part = 0;
  let sib = el.previousElementSibling;
  while (sib && sib.matches(FIELD_SEL) && !['checkbox', 'radio'].includes(sib.type)) {
    part++;
    sib = sib.previousElementSibling;
  }
  const text = labelLike(sib, el);
  return text ? { text, part } : null;
}

/** How many controls of its row come before a control that shares the row's label (0 when none). */
export const rowPart = (el) => rowLabel(el)?.part ?? 0;

// A label or title near the control, else the previous sibling of the control or of one of
// its ancestors ("<div>姓名</div><input>", table cells).
function nearbyLabel(el) {
  const own = rowLabel(el);
  if (own) return own.text;
  for (const a of ancestors(el, 7)) {
    // Above the control's own block the first label belongs to another control, unless the
    // block is one date split into boxes ("入学时间 [ ]年 [ ]月").
    if ([...a.querySelectorAll(FIELD_SEL)].some((x) => x !== el && !el.contains(x))) return splitDateLabel(a, el);
    for (const node of a.querySelectorAll(LABELISH_SEL)) {
      const t = labelLike(node, el);
      if (t) return t;
    }
    const t = labelLike(a.previousElementSibling, el);
    if (t) return t;
  }
  return '';
}

// A component's own name ("checkbox-group") in aria-label says nothing about the field.
const COMPONENT_NAME_RE = /^[a-z]+(?:[-_][a-z]+)+$/;
const ariaLabel = (el) => {
  const t = el.getAttribute('aria-label') || '';
  return COMPONENT_NAME_RE.test(t.trim()) ? '' : t;
};

const DATE_PART_TEXT_RE = /^[\s年月日\-/.]*$/;
const isBoxInput = (x) => x.type === 'checkbox' || x.type === 'radio';

// A block holding one label before two or three boxes and nothing but "年", "月", "日" between
// them (a "至今" box aside): the label names each box.
function splitDateLabel(block, el) {
  const first = block.firstElementChild;
  const label = labelLike(first, el);
  if (!label) return '';
  const boxes = [...block.querySelectorAll(FIELD_SEL)].filter((x) => !isBoxInput(x));
  if (boxes.length < 2 || boxes.length > 3) return '';
  let rest = '';
  const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const at = n.parentElement;
    const wrap = at.closest('label');
    const boxCaption = wrap && wrap.querySelector('input[type="checkbox"], input[type="radio"]');
    if (!first.contains(n) && !at.closest('select, textarea') && !boxCaption) rest += n.nodeValue;
  }
  return DATE_PART_TEXT_RE.test(rest) ? label : '';
}

/** The label of a control, raw (with any required mark) and cleaned. */
export function labelParts(el) {
  const isBox = el.type === 'checkbox' || el.type === 'radio';
  const raw = labelForId(el) || ariaLabel(el) || labelledBy(el)
    || (isBox ? boxLabel(el) : wrappingLabel(el) || gridPlace(el)?.label || itemLabel(el) || nearbyLabel(el));
  if (raw || isBox) return { raw, label: cleanLabel(raw) };
  const placeholder = el.getAttribute('placeholder') || '';
  return { raw: placeholder, label: placeholder.trim() };
}

export const labelOf = (el) => labelParts(el).label;

// Libraries draw the mark in a pseudo-element of the label.
const pseudoMark = (el) => ['::before', '::after'].some((p) => /[*＊]/.test(getComputedStyle(el, p).content || ''));

function labelMarksRequired(item) {
  return /[*＊]/.test(item.textContent) || Boolean(item.querySelector('[class*="required"]')) || pseudoMark(item)
    || [...item.children].slice(0, 2).some(pseudoMark);
}

export function isRequired(el, label) {
  if (/^\s*[*＊]/.test(label || '')) return true;
  const chain = ancestors(el, 12);
  for (let i = 0; i < chain.length; i++) {
    const a = chain[i];
    const cls = clsOf(a);
    // Some drop-downs sit deeper than five levels below the form item that carries the mark.
    if ((i < 5 || isItemBoundClass(cls)) && isRequiredClass(cls)) return true;
    const item = labelPartsOf(a).find((c) => !c.contains(el));
    if (item) return labelMarksRequired(item);
    if (a.getAttribute('aria-required') === 'true') return true;
  }
  return el.required === true || el.getAttribute('aria-required') === 'true';
}

const RANGE_CONTROL_SEL = '[class*="range-editor"], [class*="range-picker"], [class*="RangePicker"], [class*="date-range"], [class*="daterange"], .ant-picker-range';
const TEXT_INPUT_SEL = 'input:not([type="hidden"]):not([type="checkbox"]):not([type="radio"])';

// One box of a date picker that holds both ends: its prompt names two ("入学年月 ~ 毕业年月").
const TWO_PROMPTS_RE = /\S\s*(?:~|～|至|到|—|\s-\s)\s*\S/;

function oneBoxRange(el) {
  if (el.tagName !== 'INPUT' || !TWO_PROMPTS_RE.test(el.getAttribute('placeholder') || '')) return null;
  return ancestors(el, 6).find((a) => DATE_HOST_RE.test(clsOf(a)) && a.querySelectorAll(TEXT_INPUT_SEL).length === 1) || null;
}

/** Whether a date control keeps both ends of a range in its one box. */
export const isOneBoxRange = (el) => Boolean(el && oneBoxRange(el));

/**
 * The range control around a date input: named so, a date picker holding exactly two inputs, or
 * one box whose prompt names both ends.
 */
export function rangeControlOf(el) {
  const named = el?.closest?.(RANGE_CONTROL_SEL);
  if (named || !el) return named || null;
  const oneBox = oneBoxRange(el);
  if (oneBox) return oneBox;
  let pair = null;
  for (const a of ancestors(el, 8)) {
    if (isItemBoundClass(clsOf(a))) return null;
    if (!pair) {
      const n = a.querySelectorAll(TEXT_INPUT_SEL).length;
      if (n > 2) return null;
      if (n === 2) pair = a;
    }
    if (pair && DATE_HOST_RE.test(clsOf(a))) return a;
  }
  return null;
}

const CELL_ROLES = ['cell', 'gridcell'];

// One date spread over several inputs of one form item, or of one table cell in a grid of
// entries. The two inputs of a range control are one range, not the parts of one date.
export function isSplitDate(el) {
  if (rangeControlOf(el)) return false;
  for (const a of ancestors(el, 8)) {
    if (!isItemBoundClass(clsOf(a)) && a.tagName !== 'TD' && !CELL_ROLES.includes(a.getAttribute('role'))) continue;
    const inputs = [...a.querySelectorAll(FIELD_SEL)].filter((x) => x.tagName === 'SELECT' || x.tagName === 'TEXTAREA'
      || !['hidden', 'checkbox', 'radio'].includes(x.type));
    return inputs.filter((x) => !isHiddenInput(x)).length >= 2;
  }
  return true;
}

const CASCADER_RE = /cascader|area-selector/i;
const DATE_HOST_RE = /date|picker|calendar/i;

// Libraries wrap a cascader's or a date picker's input in more layers than the three levels
// looked at first (a range picker's in six): the control around it, below its form item, names it.
function namedHost(el, re) {
  for (const a of ancestors(el, 7)) {
    // Checked first: one library marks its control itself as "in-form-item".
    if (re.test(clsOf(a))) return true;
    if (isItemBoundClass(clsOf(a))) return false;
  }
  return false;
}

const DATE_INPUT_TYPES = ['date', 'month', 'datetime-local'];

export function kindOf(el) {
  const tag = el.tagName;
  if (tag === 'TEXTAREA') return 'textarea';
  if (tag === 'SELECT') return 'native_select';
  const type = (el.type || '').toLowerCase();
  if (['file', 'checkbox', 'radio'].includes(type)) return type;
  if (DATE_INPUT_TYPES.includes(type)) return 'date';
  const c = [el, el.parentElement, el.parentElement?.parentElement].map(clsOf).join(' ');
  if (CASCADER_RE.test(c) || namedHost(el, CASCADER_RE)) return 'cascader';
  if (DATE_HOST_RE.test(c)) return 'date';
  if (/select|dropdown|combobox/i.test(c) || el.getAttribute('role') === 'combobox') return 'select_popup';
  if (namedHost(el, DATE_HOST_RE)) return 'date';
  if (el.readOnly || core().isDropdownLike(domDesc(el))) return 'select_popup';
  return 'text';
}

export const dateFormatOf = (el, label) => dateFmtOf((el.type || '').toLowerCase(), el.getAttribute('placeholder'), label);
