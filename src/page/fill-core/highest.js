// A lone education block (最高学历 / 毕业院校 / 专业 / 毕业时间 under 教育背景, with nothing to add
// entries and no numbering) asks for the highest degree, never for the first entry of the list.
import { sectionListOf, lower } from './labels.js';
import { present, isPlainObject } from './profile.js';

// A title or label naming one stage ("本科院校", "硕士阶段") asks for that stage, not the highest.
const STAGE_RE = /本科|硕士|博士|研究生|专科|大专|高中|bachelor|master|ph\.?d/i;
const NUMBERED_RE = /\d|第[一二三四五六七八九十]|[（(][一二三四五六七八九十][)）]|[一二三四五六七八九十]$/;
const HIGHEST_RE = /最高/;
// Every entry of an education list names its school: a block without one is no entry.
const SCHOOL_RE = /学校|院校|大学|school|university|college/i;
const ENTRY_REF_RE = /^education\[\d+\]\.([a-z_]+)$/;
// The person's own top-level keys that stand for the highest degree's entry.
const OWN_KEYS = { school: 'school', major: 'major', degree: 'degree', gpa: 'gpa', end: 'graduation' };
// Higher stages first; a word found earlier in the list ranks higher.
const DEGREE_RANKS = [/博士|ph\.?d|doctor/i, /硕士|研究生|master/i, /本科|学士|bachelor/i, /专科|大专|associate/i, /高中|中专/];

function degreeRank(degree) {
  const d = String(degree ?? '');
  const i = DEGREE_RANKS.findIndex((re) => re.test(d));
  return i < 0 ? Infinity : i;
}

/**
 * The sections of `fields` that hold one education block and no list machinery: no add button
 * (`addSections` names the sections that hold one), no label twice, no entry number in the
 * title, no stage named. A block that says 最高 and names no school is the highest one beside
 * an add button too: its entries are added elsewhere. With several such sections only one that
 * says 最高 counts.
 */
export function highestSections(fields, addSections = new Set()) {
  const bySection = new Map();
  for (const f of Array.isArray(fields) ? fields : []) {
    if (!f || f.hidden) continue;
    const sec = String(f.section ?? '');
    if (sectionListOf(sec) !== 'education') continue;
    if (!bySection.has(sec)) bySection.set(sec, []);
    bySection.get(sec).push(f);
  }
  const lone = [];
  for (const [sec, members] of bySection) {
    // The later boxes of one split date (毕业时间 as year and month) repeat its label.
    const labels = members.filter((f) => !(f.splitPart > 0)).map((f) => lower(f.label));
    const says = HIGHEST_RE.test(sec) || labels.some((l) => HIGHEST_RE.test(l));
    const single = !NUMBERED_RE.test(sec) && !STAGE_RE.test(sec)
      && members.every((f) => f.regionEntry === undefined && !(f.entryIndex > 0))
      && new Set(labels).size === labels.length && !labels.some((l) => STAGE_RE.test(l));
    const noList = !addSections.has(sec) || (says && !labels.some((l) => SCHOOL_RE.test(l)));
    if (single && noList) lone.push({ sec, says });
  }
  if (lone.length === 1) return new Set([lone[0].sec]);
  const saying = lone.filter((s) => s.says);
  return new Set(saying.length === 1 ? [saying[0].sec] : []);
}

/** Whether a field's own label asks for the highest degree's (最高学历, 最高学位), whatever its section holds. */
export function saysHighest(field) {
  const label = lower(field?.label);
  return HIGHEST_RE.test(label) && !STAGE_RE.test(label) && sectionListOf(String(field?.section ?? '')) === 'education';
}

/**
 * Index of the highest degree's education entry: the one the person's own school and degree
 * name, else the highest-ranked degree (the later one on a tie); -1 when none can be told.
 */
export function highestEntryIndex(profile) {
  const list = isPlainObject(profile) && Array.isArray(profile.education) ? profile.education : [];
  const own = (k) => (present(profile?.[k]) ? String(profile[k]).trim() : '');
  const named = list.findIndex((e) => isPlainObject(e) && own('school') && String(e.school ?? '').trim() === own('school')
    && (!own('degree') || degreeRank(e.degree) === degreeRank(own('degree'))));
  if (named >= 0) return named;
  let best = -1;
  list.forEach((e, i) => {
    if (!isPlainObject(e) || degreeRank(e.degree) === Infinity) return;
    if (best < 0 || degreeRank(e.degree) <= degreeRank(list[best].degree)) best = i;
  });
  return best;
}

/**
 * The reference a field of a highest-degree block takes instead of an education entry's `ref`:
 * the person's own key where the profile has it, else the highest degree's entry; null when
 * no entry can be told the highest.
 */
export function highestRef(ref, profile) {
  const m = ENTRY_REF_RE.exec(String(ref ?? ''));
  if (!m) return ref;
  const ownKey = OWN_KEYS[m[1]];
  if (ownKey && present(profile?.[ownKey])) return ownKey;
  const i = highestEntryIndex(profile);
  return i < 0 ? null : `education[${i}].${m[1]}`;
}
