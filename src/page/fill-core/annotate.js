// Annotations that need the whole form: date inputs grouped per entry, and names
// that a code drop-down sets.
import { DATEISH_WORDS, RANGE_LISTS, RANGE_ROLES, SINGLE_DATE_ROLES, ROLE_FORMATS, SELF_KEYS, SECTIONS } from './schema.js';
import { norm, containsAny, sectionListOf } from './labels.js';
import { bestKey } from './classify.js';

const DATE_PART_OPTION_RE = /^(?:(?:19|20)\d{2}年?|\d{1,2}月?)$/;

function datePartOptions(options) {
  if (!Array.isArray(options)) return false;
  const opts = options.map((o) => String(o ?? '').trim()).filter(Boolean);
  return opts.length >= 3 && opts.every((o) => DATE_PART_OPTION_RE.test(o));
}

export function isDateish(field) {
  if (!field) return false;
  if (field.kind === 'date') return true;
  const text = `${field.label ?? ''} ${field.placeholder ?? ''}`;
  if (containsAny(text, DATEISH_WORDS) || /(?:from|to)\b/i.test(text)) return true;
  return datePartOptions(field.options);
}

// "start" or "end" for a range role ("start_year", "end"), null for any other.
export function dateRoleBase(role) {
  if (typeof role !== 'string') return null;
  if (role.startsWith('start')) return 'start';
  if (role.startsWith('end')) return 'end';
  return null;
}

function countBy(items, keyOf) {
  const counts = new Map();
  for (const it of items) {
    const k = keyOf(it);
    counts.set(k, (counts.get(k) || 0) + 1);
  }
  return counts;
}

// The controls of one row that one label opens (year, month and day selects) are one date,
// never a range: in a range list they are the parts of the start or of the end, as the label says.
function rowDates(list, members, out, range) {
  for (let i = 0; i < members.length; i++) {
    const first = members[i];
    if (first.field.splitPart !== 0 || !isDateish(first.field)) continue;
    const row = [first];
    while (members[i + row.length]?.field.splitPart === row.length) row.push(members[i + row.length]);
    const side = range ? sideOf(first.field.label, list, true) : '';
    const roles = pointRoles(side)[row.length];
    if (!roles || side === null) continue;
    const idx = Number.isInteger(first.field.entryIndex) && first.field.entryIndex >= 0 ? first.field.entryIndex : 0;
    row.forEach((m, k) => out.set(m.at, { idx, role: roles[k] }));
  }
}

// Fields whose entry the page's structure tells (a dialog, a table row) are grouped per entry.
function byRegion(group, patterns, sizes, out) {
  if (!group.every((m) => Number.isInteger(m.field.regionEntry) && m.field.regionEntry >= 0)) return false;
  const entries = new Map();
  for (const m of group) {
    if (!entries.has(m.field.regionEntry)) entries.set(m.field.regionEntry, []);
    entries.get(m.field.regionEntry).push(m);
  }
  for (const [idx, members] of entries) {
    const per = sizes.find((p) => p === members.length);
    if (per) members.forEach((m, k) => out.set(m.at, { idx, role: patterns[per][k] }));
  }
  return true;
}

const START_WORDS = ['入学', '开始', '起始'];
const END_WORDS = ['毕业', '结束', '终止', '截止'];

/**
 * The end of a range a date label names in a range list: "start" or "end" by its words (入学时间,
 * 毕业年月), else null. One row of parts under a label that names the whole range (就读时间)
 * is one date too: the side the list's keys give it.
 */
function sideOf(label, list, row) {
  const start = containsAny(label, START_WORDS);
  if (start !== containsAny(label, END_WORDS)) return start ? 'start' : 'end';
  if (!row) return null;
  const key = bestKey(label, SECTIONS[list].keys)?.key;
  return key === 'start' || key === 'end' ? key : null;
}

// The roles of one date's parts: plain, or of one end of a range ("start_year", "start_month").
function pointRoles(side) {
  if (!side) return SINGLE_DATE_ROLES;
  return Object.fromEntries(Object.entries(SINGLE_DATE_ROLES).map(([n, roles]) => [n, roles.map((r) => `${side}_${r}`)]));
}

// Date groups of one section: { index in fields -> { idx, role } }. A highest-degree block
// holds one date per label (毕业时间 as year and month), no ranges; entries beside it may.
function dateGroups(section, members, out) {
  const list = sectionListOf(section);
  const highest = members.filter((m) => m.field.highest);
  const rest = members.filter((m) => !m.field.highest);
  if (highest.length) datesOf(list, highest, out, false);
  if (rest.length) datesOf(list, rest, out, RANGE_LISTS.includes(list));
}

function datesOf(list, members, out, range) {
  rowDates(list, members, out, range);
  // A row's later parts belong to its first control: they are no further entries.
  const labelCounts = countBy(members.filter((m) => !(m.field.splitPart > 0)), (m) => m.label);
  const groups = new Map();
  for (const m of members) {
    if (out.has(m.at) || !isDateish(m.field)) continue;
    if (!groups.has(m.label)) groups.set(m.label, []);
    groups.get(m.label).push(m);
  }
  for (const [label, group] of groups) {
    const side = range ? sideOf(label, list, false) : '';
    const patterns = side === null ? RANGE_ROLES : pointRoles(side);
    const sizes = Object.keys(patterns).map(Number).sort((a, b) => b - a);
    if (byRegion(group, patterns, sizes, out)) continue;
    let entries = 0;
    for (const [other, n] of labelCounts) if (other && other !== label && n > entries) entries = n;
    entries = entries || 1;
    const per = sizes.find((p) => p * entries === group.length);
    if (!per) continue;
    // The group starts at its first control's entry: a dialog's, or a numbered section's.
    const { regionEntry, entryIndex } = group[0].field;
    const first = Number.isInteger(regionEntry) ? regionEntry : entryIndex;
    const base = Number.isInteger(first) && first >= 0 ? first : 0;
    group.forEach((m, k) => {
      out.set(m.at, { idx: base + Math.floor(k / per), role: patterns[per][k % per] });
    });
  }
}

const LINK_SUFFIXES = ['id', '代码', '编码', '编号'];

function linkedNames(members, out) {
  const labels = new Set(members.map((m) => m.label));
  for (const m of members) {
    if (!m.label.endsWith('名称')) continue;
    const x = m.label.slice(0, -2);
    if (x && LINK_SUFFIXES.some((s) => labels.has(x + s))) out.add(m.at);
  }
}

const LEVEL_LABELS = SELF_KEYS.english_level.map(norm);

// Fields that come right after the English level in their section: a bare "成绩" there is its score.
function afterLevel(sections, out) {
  for (const members of sections.values()) {
    for (let i = 1; i < members.length; i++) if (LEVEL_LABELS.includes(members[i - 1].label)) out.add(members[i].at);
  }
}

export function annotateFields(fields) {
  if (!Array.isArray(fields)) return [];
  const sections = new Map();
  fields.forEach((field, at) => {
    // Internal fields are no part of the visible form's layout.
    if (!field || field.hidden) return;
    const sec = String(field.section ?? '');
    if (!sections.has(sec)) sections.set(sec, []);
    sections.get(sec).push({ field, at, label: norm(field.label) });
  });
  const groups = new Map();
  const linked = new Set();
  for (const [sec, members] of sections) {
    if (sec) dateGroups(sec, members, groups);
    linkedNames(members, linked);
  }
  const besideLevel = new Set();
  afterLevel(sections, besideLevel);
  return fields.map((field, at) => {
    const g = groups.get(at);
    if (!g && !linked.has(at) && !besideLevel.has(at)) return field;
    const out = { ...field };
    if (g) {
      out.dateGroup = g;
      out.entryIndex = g.idx;
      out.dateFmt = ROLE_FORMATS[g.role];
    }
    if (linked.has(at)) out.linkedName = true;
    if (besideLevel.has(at)) out.afterLevel = true;
    return out;
  });
}
