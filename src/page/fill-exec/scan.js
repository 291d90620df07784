// The page scan: every fillable field with a stable handle, its label, section, kind and
// requiredness, entry numbers of repeated sections, and the sections' add and expand buttons.
import { splitNumberedTitle, isSearchText } from './patterns.js';
import {
  FIELD_SEL, isOwn, isHiddenInput, domDesc, ownText, core,
} from './dom.js';
import { widFor } from './handles.js';
import { collectHeadings, headingOf, sectionOrder } from './headings.js';
import { gridPlace } from './grid.js';
import {
  labelParts, labelOf, isRequired, kindOf, isSplitDate, dateFormatOf, withLabelCache, rowPart, rangeControlOf,
} from './fields.js';
import { pageStructure, addSections } from './buttons.js';
import { LABEL_CONTROL_SEL, labelControlKind, shownPlaceholder } from './controls.js';
import { markUnseen } from './seen.js';

const SKIPPED_TYPES = ['hidden', 'submit', 'button', 'password', 'image', 'reset'];
const BOX_TYPES = ['radio', 'checkbox', 'file'];

// A trigger without an input counts once (its outermost element), and, when only its class
// names it, only where a label names it too.
function isLabelControl(el) {
  const how = labelControlKind(el);
  if (!how) return false;
  for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
    if (a.matches(LABEL_CONTROL_SEL) && labelControlKind(a)) return false;
  }
  return how === 'aria' || Boolean(labelParts(el).raw);
}

function isCandidate(el) {
  if (el.disabled || isOwn(el)) return false;
  if (!el.matches(FIELD_SEL)) return isLabelControl(el) && !isHiddenInput(el);
  if (el.tagName === 'INPUT' && SKIPPED_TYPES.includes((el.type || '').toLowerCase())) return false;
  // Libraries hide the real box and draw their own; the box counts when its caption shows.
  if (el.tagName === 'INPUT' && BOX_TYPES.includes(el.type)) {
    return !isHiddenInput(el.closest('label') || el.parentElement);
  }
  return !isHiddenInput(el);
}

const RADIO_GROUP_SEL = '[role="radiogroup"], [class*="radio-group"], [class*="RadioGroup"], [class*="radioGroup"]';

// The profile of the current fill: the order a section asks for is read against its entries.
let entryProfile = null;

export function setEntryProfile(profile) {
  entryProfile = profile;
}

// The profile entry a list's place (a grid row, a card) stands for, in the order its section asks.
function listEntry(f, el, row, ctx) {
  const c = core();
  const list = c.sectionListOf(f.section);
  if (!list || !entryProfile) return row;
  const perm = c.entryPermutation(entryProfile, list, sectionOrder(el, ctx));
  if (!perm) {
    f.entryOrderGuess = true;
    return row;
  }
  return row < perm.length ? perm[row] : row;
}

function regionOf(dialog) {
  if (!dialog.dataset.zindleRegion) {
    window.__zindleRegionSeq = (window.__zindleRegionSeq || 0) + 1;
    dialog.dataset.zindleRegion = `r${window.__zindleRegionSeq}`;
  }
  return dialog.dataset.zindleRegion;
}

function fieldOf(el, ctx) {
  const { raw, label } = labelParts(el);
  const placeholder = el.getAttribute('placeholder') || (el.matches(FIELD_SEL) ? '' : shownPlaceholder(el));
  const kind = kindOf(el);
  const f = {
    id: widFor(el, ctx.taken),
    label,
    placeholder,
    section: headingOf(el, ctx.headings),
    kind,
    entryIndex: 0,
    required: isRequired(el, raw),
    ...domDesc(el),
  };
  if (kind === 'native_select') {
    f.options = [...el.options].map((o) => o.text.trim()).filter(Boolean);
  }
  if (kind === 'date') {
    // Half a range typed is not a range chosen: both ends are picked in the range's panel.
    f.typeable = !el.readOnly && !rangeControlOf(el);
    f.dateFormat = dateFormatOf(el, label);
  }
  if (kind === 'date' || kind === 'select_popup') f.splitDate = isSplitDate(el);
  return f;
}

// Entry numbers: how often the same label came before in the same section (and dialog);
// inside a dialog opened for a profile entry, that entry; in a grid, its row's entry.
function numberEntry(f, el, seen, ctx) {
  const dialog = el.closest('[data-zindle-sec]');
  if (dialog && dialog.hasAttribute('data-zindle-entry')) {
    const k = Number(dialog.getAttribute('data-zindle-entry'));
    if (Number.isInteger(k) && k >= 0) {
      f.entryIndex = k;
      f.regionEntry = k;
      return;
    }
  }
  const place = gridPlace(el);
  if (place) {
    f.entryIndex = listEntry(f, el, place.row, ctx);
    f.regionEntry = f.entryIndex;
    return;
  }
  const key = `${f.section}\u0001${dialog ? regionOf(dialog) : ''}\u0001${f.label}`;
  const count = seen.get(key) || 0;
  seen.set(key, count + 1);
  f.entryIndex = dialog ? count : listEntry(f, el, count, ctx);
}

// A later control of a row that one label opens (省/市, 年/月) is a part of the same field:
// it takes the entry of the row's first control, and the parts are numbered.
function joinRow(f, part, prev) {
  if (part < 1 || !prev || prev.label !== f.label || (prev.splitPart ?? 0) !== part - 1) return false;
  prev.splitPart = prev.splitPart ?? 0;
  f.splitPart = part;
  f.entryIndex = prev.entryIndex;
  if (prev.regionEntry !== undefined) f.regionEntry = prev.regionEntry;
  return true;
}

// The group a library marks around its radios: the nearest marked ancestor holding more than
// this one radio (a radio's own wrapper may carry the group's name too, "radio-group-item").
function markedGroup(el) {
  for (let a = el.parentElement?.closest(RADIO_GROUP_SEL); a; a = a.parentElement?.closest(RADIO_GROUP_SEL)) {
    if (a.querySelectorAll('input[type="radio"]').length > 1) return a;
  }
  return null;
}

// A marked group before the name: some libraries give every group on a page the same name.
function radioGroupKey(el) {
  return markedGroup(el) || (el.name ? `name:${el.name}` : el.parentElement);
}

// The element around every box of a radio or check box group and nothing else to fill: a
// caption wrapping one box ("<label><input>男</label>") is an option, not the group, and has
// not its label.
export function groupHolder(radios) {
  const first = radios[0];
  const marked = markedGroup(first);
  if (marked) return marked;
  let holder = first.parentElement;
  while (holder && holder !== document.body && (holder.tagName === 'LABEL' || !radios.every((r) => holder.contains(r)))) {
    holder = holder.parentElement;
  }
  const alone = holder && holder !== document.body
    && [...holder.querySelectorAll(FIELD_SEL)].every((x) => radios.includes(x) || !isCandidate(x));
  return alone ? holder : first.parentElement;
}

function radioField(radios, ctx) {
  const container = groupHolder(radios);
  const { raw, label } = labelParts(container);
  const caption = (r) => ownText(r.closest('label') || r.parentElement);
  return {
    el: container,
    field: {
      id: widFor(container, ctx.taken),
      label,
      placeholder: '',
      section: headingOf(container, ctx.headings),
      kind: 'radio',
      entryIndex: 0,
      required: isRequired(container, raw),
      options: radios.map(caption).filter(Boolean),
      ...domDesc(container),
    },
  };
}

/**
 * Sections titled with entry numbers ("实习经历-1", "实习经历-2") restart the same-label count;
 * their fields are renumbered across the list. An offset that cannot be known gives 99, an
 * entry no profile has.
 */
export function renumberEntries(fields) {
  const c = core();
  const byList = new Map();
  for (const f of fields) {
    if (f.regionEntry !== undefined || f.highest) continue;
    const list = c.sectionListOf(f.section);
    if (!list) continue;
    if (!byList.has(list)) byList.set(list, new Map());
    const sections = byList.get(list);
    if (!sections.has(f.section)) sections.set(f.section, { ...splitNumberedTitle(f.section), fields: [] });
    sections.get(f.section).fields.push(f);
  }
  for (const [list, sections] of byList) {
    const secs = [...sections.entries()];
    const bases = [...new Set(secs.map(([, s]) => s.base))];
    if (bases.length === 1 && secs.every(([, s]) => s.num === null)) continue;
    const counts = new Map();
    for (const base of bases) {
      const mine = secs.filter(([, s]) => s.base === base);
      const numbered = mine.filter(([, s]) => s.num !== null).map(([, s]) => s.num);
      if (numbered.length) counts.set(base, Math.max(...numbered));
      else counts.set(base, c.countSegments(fields, { sec: mine[0][0] }, [], list));
    }
    let offset = 0;
    const offsets = new Map();
    for (const base of bases) {
      offsets.set(base, offset);
      const n = counts.get(base);
      offset = offset === null || n === null || n === undefined ? null : offset + n;
    }
    for (const [, s] of secs) {
      const off = offsets.get(s.base);
      for (const f of s.fields) {
        f.entryIndex = off === null ? 99 : off + (s.num === null ? 0 : s.num - 1) + f.entryIndex;
      }
    }
  }
  return fields;
}

/**
 * Scans the page: { fields, page } with page = { entries, addButtons, buttons }. A field a person
 * cannot see carries `unseen` (why, see unseenReasons).
 */
export function scan() {
  return withLabelCache(scanPage);
}

function scanPage() {
  const ctx = { taken: new Map(), headings: collectHeadings(), orders: new Map() };
  const placed = []; // { el, field } in document order, radio groups at their first radio
  const fields = [];
  const groups = new Map();
  const seen = new Map();
  for (const el of document.querySelectorAll(`${FIELD_SEL}, ${LABEL_CONTROL_SEL}`)) {
    if (!isCandidate(el)) continue;
    if (el.type === 'radio') {
      const key = radioGroupKey(el);
      if (!groups.has(key)) {
        groups.set(key, []);
        placed.push({ group: key });
      }
      groups.get(key).push(el);
      continue;
    }
    const label = labelOf(el);
    if (isSearchText(label) || isSearchText(el.getAttribute('placeholder'))) continue;
    const f = fieldOf(el, ctx);
    if (!joinRow(f, rowPart(el), fields[fields.length - 1])) numberEntry(f, el, seen, ctx);
    fields.push(f);
    placed.push({ el, field: f });
  }
  const radioFields = [];
  for (const p of placed) {
    if (!p.group) continue;
    const { el, field } = radioField(groups.get(p.group), ctx);
    p.el = el;
    p.field = field;
    radioFields.push(field);
  }
  fields.push(...radioFields);
  const highest = core().highestSections(fields, addSections(ctx.headings));
  for (const f of fields) if (highest.has(f.section) || core().saysHighest(f)) f.highest = true;
  renumberEntries(fields);
  const order = placed.filter((p) => p.field);
  markUnseen(order);
  return { fields, page: pageStructure(fields, order, ctx) };
}
