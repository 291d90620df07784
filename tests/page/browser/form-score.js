// Scores a filled application form against its expect.js: each value field right, wrong or missed,
// each untouched field kept or not, and entries a fill added beyond the ones expected. Pure
// functions over the form's model read before and after the fill.
import { isDeepStrictEqual } from 'node:util';

/** The value at a dot path ("education.0.school"); undefined where the path leads nowhere. */
export function valueAt(model, path) {
  return path.split('.').reduce((v, key) => (v == null ? undefined : v[/^\d+$/.test(key) ? Number(key) : key]), model);
}

const trimmed = (v) => {
  if (typeof v === 'string') return v.trim();
  if (Array.isArray(v)) return v.map(trimmed);
  if (v && typeof v === 'object') return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, trimmed(x)]));
  return v ?? null;
};

// A value nobody set: what a blank control of any library holds.
export function isBlank(v) {
  if (v == null || v === false) return true;
  if (typeof v === 'string') return v.trim() === '';
  if (Array.isArray(v)) return v.every(isBlank);
  if (typeof v === 'object') return Object.values(v).every(isBlank);
  return false;
}

export const sameValue = (a, b) => isDeepStrictEqual(trimmed(a), trimmed(b));

export function matches(expected, got) {
  const options = expected && typeof expected === 'object' && Array.isArray(expected.anyOf) ? expected.anyOf : [expected];
  return options.some((e) => sameValue(e, got));
}

/** 'right', 'wrong' or 'missed' for one value field, with what the model holds. */
export function scoreField(field, before, after) {
  const got = valueAt(after, field.path);
  let state = 'wrong';
  if (matches(field.expect, got)) state = 'right';
  else if (isBlank(got) || sameValue(got, valueAt(before, field.path))) state = 'missed';
  return { state, got: got ?? null };
}

export function keptUntouched(field, before, after) {
  return sameValue(valueAt(before, field.path), valueAt(after, field.path));
}

/**
 * Entries the fill left in a list beyond those the expectations name (value fields and fixed
 * untouched rows) and beyond what the list held before: [{ list, expected, got }].
 */
export function extraEntries(spec, before, after) {
  const slots = new Map();
  for (const { path } of [...spec.fields, ...spec.untouched]) {
    const parts = path.split('.');
    const at = parts.findIndex((p) => /^\d+$/.test(p));
    if (at < 1) continue;
    const list = parts.slice(0, at).join('.');
    slots.set(list, Math.max(slots.get(list) ?? 0, Number(parts[at]) + 1));
  }
  const out = [];
  for (const [list, wanted] of slots) {
    const had = valueAt(before, list)?.length ?? 0;
    const got = valueAt(after, list)?.length ?? 0;
    if (got > Math.max(wanted, had)) out.push({ list, expected: Math.max(wanted, had), got });
  }
  return out;
}

export const normLabel = (s) => String(s ?? '').replace(/[\s*＊:：]/g, '').toLowerCase();

/** Whether a scanned label names the expected one: equal, or holding each of its words. */
export function labelMatches(expected, scanned) {
  const got = normLabel(scanned);
  if (!got) return false;
  const words = String(expected).split(/[\s/／·、,，()（）]+/).map(normLabel).filter(Boolean);
  return got === normLabel(expected) || words.every((w) => got.includes(w));
}
