// The profile value against what a control offers: several items in one value, the parts of a
// date, and whether an option text stands for a wanted text or date part. Pure.
import { norm, valueText } from './text.js';

const SEPARATOR_RE = /[、,，;；/|]|\s+|\s*和\s*/;
// "广东省/深圳市" is one place written as a path, not two places.
const REGION_PATH_RE = /^[^/、,，;；|\s]+(?:省|自治区|特别行政区)(?:\/[^/、,，;；|\s]+(?:市|区|县|州|盟|地区))+$/;

/** The items of a value: a list's texts, or a text split at its separators; no empty or repeated item. */
export function splitMulti(v) {
  let items;
  if (Array.isArray(v)) {
    items = v.map((x) => String(x ?? '').trim());
  } else {
    const t = String(v ?? '').trim();
    items = REGION_PATH_RE.test(t) ? [t] : t.split(SEPARATOR_RE).map((x) => x.trim());
  }
  return [...new Set(items.filter(Boolean))];
}

const DATE_CN_RE = /(\d{4})\s*年\s*(\d{1,2})\s*月(?:\s*(\d{1,2})\s*日?)?/;
const DATE_SEP_RE = /(\d{4})\s*[-/.]\s*(\d{1,2})(?:\s*[-/.]\s*(\d{1,2}))?/;

/** {y, m, d} of a date written as "2001年3月15日", "2001-03-15", "2001.03" and the like; null otherwise. */
export function dateParts(v) {
  const t = String(v ?? '').trim();
  const m = DATE_CN_RE.exec(t) || DATE_SEP_RE.exec(t);
  if (!m) return null;
  const out = { y: Number(m[1]), m: Number(m[2]) };
  if (m[3] !== undefined) out.d = Number(m[3]);
  if (out.m < 1 || out.m > 12 || (out.d !== undefined && (out.d < 1 || out.d > 31))) return null;
  return out;
}

export const PARTS = ['y', 'm', 'd'];

// Longer numerals first: 十二 is no 十.
const CN_MONTHS = [['十二', 12], ['十一', 11], ['十', 10], ['一', 1], ['二', 2], ['三', 3], ['四', 4], ['五', 5],
  ['六', 6], ['七', 7], ['八', 8], ['九', 9]];
const EN_MONTH_RE = /^(jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)/;
const EN_MONTHS = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'];

/** The number an option text gives for a date part ("y", "m" or "d"); null when it gives none. */
export function dateNum(part, text) {
  const t = String(text ?? '');
  if (part === 'y') {
    const m = /(?<!\d)(19|20)\d{2}(?!\d)/.exec(t);
    return m ? Number(m[0]) : null;
  }
  if (part === 'd') {
    const m = /(?<!\d)\d{1,2}(?!\d)/.exec(t);
    return m ? Number(m[0]) : null;
  }
  if (part !== 'm') return null;
  const n = norm(t);
  const lead = /^\d{1,2}(?!\d)/.exec(n);
  if (lead) return Number(lead[0]);
  const cn = CN_MONTHS.find(([w]) => n.startsWith(w));
  if (cn) return cn[1];
  const en = EN_MONTH_RE.exec(n);
  return en ? EN_MONTHS.indexOf(en[1].slice(0, 3)) + 1 : null;
}

/** Whether an option text reads as exactly the number ("3月" and "03" for March; "三月" and "Mar" do not). */
export function exactDateText(text, want) {
  const t = String(text ?? '').normalize('NFKC').replace(/[\s年月日]/g, '');
  return /^\d+$/.test(t) && Number(t) === Number(want);
}

const PLACE_ENDINGS = ['省', '市', '区', '县', '特别行政区', '自治区'];

/** Whether what follows a wanted text in an option still names the same place or school. */
export function allowSuffix(rest) {
  const r = String(rest ?? '');
  if (!r) return false;
  return /^[(（].*[)）]$/.test(r) || /^[\x20-\x7e]+$/.test(r) || PLACE_ENDINGS.includes(r) || r.includes('校区')
    || r.includes('campus');
}

/** Whether the option text stands for `want`: kind "text" by name, "y", "m" or "d" by date part. */
export function optionMatches(kind, want, text) {
  if (want === null || want === undefined || want === '' || text === null || text === undefined || text === '') return false;
  if (kind === 'text') {
    const w = norm(want);
    const t = norm(text);
    return Boolean(w) && (t === w || (t.startsWith(w) && allowSuffix(t.slice(w.length))));
  }
  const n = dateNum(kind, text);
  return n !== null && n === Number(want);
}

/**
 * Whether the option is the value's name followed by another name (北京 → 北京经济技术开发区,
 * 某大学 → 某大学城市学院), or a shortened form of it: a different place or school.
 */
export function prefixOther(task, text) {
  const t = norm(text);
  if (!t) return false;
  const wants = [...splitMulti(task?.value), valueText(task?.value)].map(norm).filter((w) => w && w !== t);
  return wants.some((w) => (t.startsWith(w) && !allowSuffix(t.slice(w.length)))
    || (w.startsWith(t) && !PLACE_ENDINGS.includes(w.slice(t.length))));
}
