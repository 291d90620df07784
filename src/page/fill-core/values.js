// Mapping a profile value onto what a page offers: option texts that mean the same
// thing, and dates in the page's own format. Anything not provably the same value
// maps to nothing.
import { VALUE_HINTS, SYN_GROUPS } from './schema.js';
import { leafKey, present } from './profile.js';

const SYN_STRIP_RE = /[\s\-－—–_·．.()（）]/g;

// "CET-6", "ＣＥＴ６" and "CET6" compare equal.
export function synNorm(text) {
  return String(text ?? '').normalize('NFKC').toLowerCase().replace(SYN_STRIP_RE, '');
}

// A Latin word must start a word of the text: "male" is no word of "female",
// "married" none of "unmarried".
function hasWord(text, word) {
  if (!/^[a-z]/.test(word)) return text.includes(word);
  for (let i = text.indexOf(word); i >= 0; i = text.indexOf(word, i + 1)) {
    if (i === 0 || !/[a-z]/.test(text[i - 1])) return true;
  }
  return false;
}

const normTables = new WeakMap();

// [[canonical, [normalised words]], ...] in table order.
function normGroups(groups) {
  let rows = normTables.get(groups);
  if (!rows) {
    rows = Object.entries(groups).map(([c, words]) => [c, words.map(synNorm).filter(Boolean)]);
    normTables.set(groups, rows);
  }
  return rows;
}

export function synGroupOf(key, text) {
  const spec = SYN_GROUPS[key];
  const t = synNorm(text);
  if (!spec || !t) return null;
  const rows = normGroups(spec.groups);
  if (spec.mode === 'priority') {
    const hit = rows.find(([, words]) => words.some((w) => hasWord(t, w)));
    return hit ? hit[0] : null;
  }
  let best = null;
  let bestLen = 0;
  let ambiguous = false;
  for (const [c, words] of rows) {
    for (const w of words) {
      const fits = spec.mode === 'exact' ? t === w : hasWord(t, w);
      if (!fits) continue;
      if (w.length > bestLen) {
        best = c;
        bestLen = w.length;
        ambiguous = false;
      } else if (w.length === bestLen && c !== best) {
        ambiguous = true;
      }
    }
  }
  return ambiguous ? null : best;
}

export function synSameGroup(ref, value, option) {
  const key = leafKey(ref);
  const a = synGroupOf(key, value);
  return a !== null && a === synGroupOf(key, option);
}

// The canonical value whose word is the longest one in the text. A shorter word of
// an earlier value must not win: "预备党员" contains "党员", "female" ends in "male".
// With strictTies, words of equal length from two values leave the text without one.
function hintOf(key, text, strictTies) {
  const hints = VALUE_HINTS[key];
  const t = synNorm(text);
  if (!hints || !t) return null;
  let best = null;
  let bestLen = 0;
  let tie = false;
  for (const [c, words] of normGroups(hints)) {
    for (const w of words) {
      if (!hasWord(t, w)) continue;
      if (w.length > bestLen) {
        best = c;
        bestLen = w.length;
        tie = false;
      } else if (w.length === bestLen && c !== best) {
        tie = true;
      }
    }
  }
  return tie && strictTies ? null : best;
}

// What a text means for a key: its synonym group where the key has groups (their
// decision is final), else its canonical enumeration value.
function meaningOf(key, text, strictTies) {
  if (SYN_GROUPS[key]) return synGroupOf(key, text);
  return hintOf(key, text, strictTies);
}

export function canon(ref, value) {
  const key = leafKey(ref);
  const hints = VALUE_HINTS[key];
  if (!hints || value === null || value === undefined) return value;
  const v = String(value).trim();
  if (Object.prototype.hasOwnProperty.call(hints, v)) return v;
  const c = meaningOf(key, v, false);
  return c !== null && Object.prototype.hasOwnProperty.call(hints, c) ? c : value;
}

// Synonym decision: undefined when the key or value has no group; otherwise the
// pick, or null for a strict failure that no later matching may overturn.
function synMatchEx(ref, value, options) {
  const key = leafKey(ref);
  if (!SYN_GROUPS[key]) return undefined;
  const group = synGroupOf(key, value);
  if (group === null) return undefined;
  const fits = options.filter((o) => synGroupOf(key, o) === group);
  if (fits.length === 0) return null;
  const v = synNorm(value);
  const equal = fits.find((o) => synNorm(o) === v);
  if (equal !== undefined) return equal;
  let best = fits[0];
  for (const o of fits) if (synNorm(o).length > synNorm(best).length) best = o;
  return best;
}

// The option meaning the value, as { option, low }, or null. Several candidates
// are uncertain, and then nothing is chosen.
export function matchOption(ref, value, options) {
  if (!Array.isArray(options) || value === null || value === undefined) return null;
  const opts = options.filter((o) => typeof o === 'string' || typeof o === 'number').map(String);
  const v = String(value).trim();
  if (!v) return null;
  const equal = opts.find((o) => o.trim() === v);
  if (equal !== undefined) return { option: equal, low: false };
  const syn = synMatchEx(ref, v, opts);
  if (syn !== undefined) return syn === null ? null : { option: syn, low: true };
  const key = leafKey(ref);
  const c = canon(ref, v);
  if (VALUE_HINTS[key] && Object.prototype.hasOwnProperty.call(VALUE_HINTS[key], c)) {
    const hit = opts.find((o) => hintOf(key, o, true) === c);
    if (hit !== undefined) return { option: hit, low: false };
  }
  const nv = synNorm(v);
  if (!nv) return null;
  const around = opts.filter((o) => {
    const no = synNorm(o);
    return no && (no.includes(nv) || (no.length >= 2 && nv.includes(no)));
  });
  return around.length === 1 ? { option: around[0], low: false } : null;
}

// Whether an option found on the page may stand for the value although it differs.
export function hintMatch(ref, value, option) {
  const key = leafKey(ref);
  if (SYN_GROUPS[key] && synGroupOf(key, value) !== null) return synSameGroup(ref, value, option);
  const c = canon(ref, value);
  if (!VALUE_HINTS[key] || !Object.prototype.hasOwnProperty.call(VALUE_HINTS[key], c)) return false;
  return hintOf(key, option, true) === c;
}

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
  return t.startsWith('date:') ? formatDate(value, t.slice(5)) : null;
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

const UNINFORMATIVE_RE = /请选择|请输入|请填写|请选|选择|输入|please\s*select|select|<val>|‹[^›]*›|[-—_*:：.。…\s]/gi;

// A field whose label and placeholder say nothing beyond "please choose".
export function uninformative(field) {
  const strip = (s) => String(s ?? '').replace(UNINFORMATIVE_RE, '');
  return !strip(field?.label) && !strip(field?.placeholder);
}
