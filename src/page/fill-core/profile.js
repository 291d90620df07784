// Reading the profile: presence, references into it, and the keys derived from it.

const HINT_PREFIX = '【填';

// A filling hint shown to the user; it counts as absent everywhere.
export function isHint(v) {
  return typeof v === 'string' && v.trimStart().startsWith(HINT_PREFIX);
}

export function present(v) {
  if (v === null || v === undefined) return false;
  if (typeof v === 'string') return v.trim() !== '' && !isHint(v);
  return typeof v !== 'object' && typeof v !== 'function';
}

export function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

const own = (obj, key) => Object.prototype.hasOwnProperty.call(obj, key);

// "2020-09", "2020.9" and "2020年9月1日" are date values.
const DATE_VALUE_RE = /^\s*\d{4}\s*[-/.年]\s*\d{1,2}/;

export function isDateValue(v) {
  return typeof v === 'string' && DATE_VALUE_RE.test(v);
}

export function customEntries(profile) {
  const list = isPlainObject(profile) ? profile.custom : undefined;
  if (!Array.isArray(list)) return [];
  return list.filter((e) => isPlainObject(e) && present(e.name) && present(e.value));
}

const CUSTOM_REF_RE = /^custom\[(\d+)\]\.value$/;
const PART_RE = /^([A-Za-z0-9_-]+)(?:\[(\d+)\])?$/;

export function resolveRef(profile, ref) {
  if (!isPlainObject(profile) || typeof ref !== 'string' || ref === '') return undefined;
  const custom = CUSTOM_REF_RE.exec(ref);
  if (custom) {
    const entry = customEntries(profile)[Number(custom[1])];
    return entry ? entry.value : undefined;
  }
  let cur = profile;
  for (const part of ref.split('.')) {
    const m = PART_RE.exec(part);
    if (!m) return undefined;
    // Own members only: "constructor" or "__proto__" must not reach the prototype.
    if (!isPlainObject(cur) || !own(cur, m[1])) return undefined;
    cur = cur[m[1]];
    if (m[2] !== undefined) {
      if (!Array.isArray(cur)) return undefined;
      const i = Number(m[2]);
      if (i >= cur.length) return undefined;
      cur = cur[i];
    }
  }
  return isHint(cur) ? undefined : cur;
}

export function leafKey(ref) {
  if (typeof ref !== 'string') return '';
  const parts = ref.split('.');
  return parts[parts.length - 1].replace(/\[[^\]]*\]/g, '');
}

// Mainland resident identity number; a first digit 9 is a foreigner's card.
export function isMainlandIdcard(v) {
  return typeof v === 'string' && /^[1-8]\d{16}[\dXx]$/.test(v.trim());
}

const DERIVED = '__zindleDerived';
const END_DATE_RE = /(\d{4})\D(\d{1,2})(?:\D(\d{1,2}))?/;
const START_DATE_RE = /(\d{4})(?:\D(\d{1,2}))?/;

function compareTuples(a, b) {
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return a[i] - b[i];
  return 0;
}

function text(v) {
  return present(v) ? String(v).trim() : '';
}

// The end date of the highest degree: the latest end among the education entries.
function deriveGraduation(education) {
  if (!Array.isArray(education)) return undefined;
  let best = null;
  let latestStart = null;
  education.forEach((entry, i) => {
    if (!isPlainObject(entry)) return;
    const end = text(entry.end);
    const e = END_DATE_RE.exec(end);
    if (e) {
      const key = [Number(e[1]), Number(e[2]), Number(e[3] || 0), i];
      if (!best || compareTuples(key, best.key) > 0) best = { key, end };
    }
    const s = START_DATE_RE.exec(text(entry.start));
    if (s) {
      const key = [Number(s[1]), Number(s[2] || 0), i];
      if (!latestStart || compareTuples(key, latestStart.key) >= 0) latestStart = { key, ended: !!e };
    }
  });
  // The latest-started degree still running: its graduation is unknown, and an
  // earlier degree's end must not stand in for it.
  if (latestStart && !latestStart.ended) return undefined;
  return best ? best.end : undefined;
}

export function deriveProfile(profile) {
  if (!isPlainObject(profile)) return profile;
  const fresh = {};
  if (!present(profile.graduation)) {
    const g = deriveGraduation(profile.education);
    if (g !== undefined) fresh.graduation = g;
  }
  if (!present(profile.nationality) && isMainlandIdcard(profile.idcard)) fresh.nationality = '中国';
  const earlier = profile[DERIVED];
  if (Object.keys(fresh).length === 0 && !earlier) return profile;
  const out = { ...profile, ...fresh };
  const mark = { ...(isPlainObject(earlier) ? earlier : {}) };
  for (const k of Object.keys(fresh)) mark[k] = true;
  Object.defineProperty(out, DERIVED, { value: mark, enumerable: false, configurable: true, writable: true });
  return out;
}

// Derived keys live at the top level only; a list member is never derived.
export function derivedLow(ref, profile) {
  if (typeof ref !== 'string' || !/^[A-Za-z0-9_-]+$/.test(ref)) return false;
  const mark = isPlainObject(profile) ? profile[DERIVED] : undefined;
  return isPlainObject(mark) && mark[ref] === true;
}
