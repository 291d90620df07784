// Dates as pages show them: a profile date in a page's format, and date parts in
// option texts. A day the profile lacks is never made up.
import { present } from './profile.js';

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const pad2 = (n) => String(n).padStart(2, '0');

// Each format with whether it needs the day.
const DATE_FORMATS = {
  YYYY: [false, (y) => y],
  MM: [false, (y, m) => pad2(m)],
  M: [false, (y, m) => String(m)],
  'M月': [false, (y, m) => `${m}月`],
  'MM月': [false, (y, m) => `${pad2(m)}月`],
  Mon: [false, (y, m) => (m >= 1 && m <= 12 ? MONTHS[m - 1] : null)],
  DD: [true, (y, m, d) => pad2(d)],
  D: [true, (y, m, d) => String(d)],
  'YYYY-MM': [false, (y, m) => `${y}-${pad2(m)}`],
  'YYYY/M': [false, (y, m) => `${y}/${m}`],
  'YYYY/M月': [false, (y, m) => `${y}/${m}月`],
  'YYYY/MM': [false, (y, m) => `${y}/${pad2(m)}`],
  'YYYY.MM': [false, (y, m) => `${y}.${pad2(m)}`],
  'YYYY年M月': [false, (y, m) => `${y}年${m}月`],
  'YYYY年MM月': [false, (y, m) => `${y}年${pad2(m)}月`],
  'YYYY-MM-DD': [true, (y, m, d) => `${y}-${pad2(m)}-${pad2(d)}`],
  'YYYY/MM/DD': [true, (y, m, d) => `${y}/${pad2(m)}/${pad2(d)}`],
  'YYYY/M/D': [true, (y, m, d) => `${y}/${m}/${d}`],
  'YYYY.MM.DD': [true, (y, m, d) => `${y}.${pad2(m)}.${pad2(d)}`],
  'YYYY年M月D日': [true, (y, m, d) => `${y}年${m}月${d}日`],
  'YYYY年MM月DD日': [true, (y, m, d) => `${y}年${pad2(m)}月${pad2(d)}日`],
};

const DATE_PARTS_RE = /(?<!\d)(\d{4})\D+(\d{1,2})(?!\d)(?:\D+(\d{1,2})(?!\d))?/;

// The value in the given format, or null; a missing day is never made up.
export function formatDate(value, fmt) {
  if (value === null || value === undefined) return null;
  const f = Object.prototype.hasOwnProperty.call(DATE_FORMATS, fmt) ? DATE_FORMATS[fmt] : null;
  const m = DATE_PARTS_RE.exec(String(value));
  if (!f || !m) return null;
  const [needsDay, build] = f;
  if (needsDay && m[3] === undefined) return null;
  return build(m[1], Number(m[2]), m[3] === undefined ? null : Number(m[3]));
}

// The value as it goes into the page: formatted for a "date:" transform, else as text.
export function mappedValue(value, transform) {
  if (!present(value)) return null;
  if (transform === undefined || transform === null || transform === '') return String(value);
  const t = String(transform);
  if (t.startsWith('item:')) return listItem(value, Number(t.slice(5)));
  return t.startsWith('date:') ? formatDate(value, t.slice(5)) : null;
}

/** Item `i` of a list, kept as a list or as text joined by "、"; null when there is none. */
export function listItem(value, i) {
  const items = Array.isArray(value) ? value : String(value).split(/[、，,；;]/);
  const item = Number.isInteger(i) && i >= 0 ? items[i] : undefined;
  return present(item) && String(item).trim() ? String(item).trim() : null;
}

const CN_DIGITS = { 一: 1, 二: 2, 三: 3, 四: 4, 五: 5, 六: 6, 七: 7, 八: 8, 九: 9 };
const EN_MONTHS = {
  jan: 1, january: 1, feb: 2, february: 2, mar: 3, march: 3, apr: 4, april: 4, may: 5,
  jun: 6, june: 6, jul: 7, july: 7, aug: 8, august: 8, sep: 9, sept: 9, september: 9,
  oct: 10, october: 10, nov: 11, november: 11, dec: 12, december: 12,
};

// "十" 10, "十一" 11, "二十三" 23, "三十一" 31; single numerals 1 to 9.
function cnNumber(s) {
  const m = /^(?:([二三])?十([一二三四五六七八九])?|([一二三四五六七八九]))$/.exec(s);
  if (!m) return null;
  if (m[3]) return CN_DIGITS[m[3]];
  return (m[1] ? CN_DIGITS[m[1]] : 1) * 10 + (m[2] ? CN_DIGITS[m[2]] : 0);
}

function partValue(part, t) {
  let m;
  if (part === 'year') {
    m = /^(\d{4})年?$/.exec(t);
    const y = m ? Number(m[1]) : null;
    return y !== null && y >= 1900 && y <= 2099 ? y : null;
  }
  if (part === 'month') {
    if ((m = /^(\d{1,2})月?$/.exec(t))) return Number(m[1]);
    if ((m = /^([一二三四五六七八九]|十[一二]?)月$/.exec(t))) return cnNumber(m[1]);
    return Object.prototype.hasOwnProperty.call(EN_MONTHS, t) ? EN_MONTHS[t] : null;
  }
  if (part === 'day') {
    if ((m = /^(\d{1,2})[日号]?$/.exec(t))) return Number(m[1]);
    if ((m = /^(.{1,3})[日号]$/.exec(t))) {
      const n = cnNumber(m[1]);
      return n !== null && n <= 31 ? n : null;
    }
  }
  return null;
}

// Whether an option text is exactly that date part ("2020年", "九月", "Sept", "十五号").
export function dateNumEquiv(num, part, text) {
  const n = Number(num);
  const t = String(text ?? '').trim().toLowerCase().replace(/\s+/g, '');
  if (!t || !Number.isFinite(n) || n < 0) return false;
  const v = partValue(part, t);
  return v !== null && v === n;
}

const numbersOf = (text) => (String(text ?? '').match(/\d+/g) || []).map(Number);

// The option naming the same date; a year list also answers a fuller date.
export function matchDateOption(value, options) {
  if (!Array.isArray(options)) return null;
  const want = numbersOf(value);
  if (want.length === 0) return null;
  const opts = options.filter((o) => typeof o === 'string' || typeof o === 'number').map(String);
  const same = opts.find((o) => {
    const got = numbersOf(o);
    return got.length === want.length && got.every((n, i) => n === want[i]);
  });
  if (same !== undefined) return same;
  if (want.length < 2 || want[0] < 1900) return null;
  const year = opts.find((o) => {
    const got = numbersOf(o);
    return got.length === 1 && got[0] === want[0];
  });
  return year === undefined ? null : year;
}
