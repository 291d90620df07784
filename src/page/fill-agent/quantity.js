// Quantities and the buckets they fall into: salaries ("5-8K", "1-2万", "50K以上") and ranks
// ("前10%", "3/50"). Pure.
import { norm } from './text.js';

const NUM = '(\\d+(?:\\.\\d+)?)';
const UNIT = '(万|千|k)?';
const DASH = '[-–—~～至到]+';
const MULTIPLIER = { 万: 10000, 千: 1000, k: 1000 };
const mult = (u) => MULTIPLIER[u] ?? 1;

/** {num, pct} for a value such as "30K", "3.5万", "前20%" or "3/50" (a rank out of a total); null when none. */
export function parseQuantity(v) {
  if (v === null || v === undefined) return null;
  const t = String(v).normalize('NFKC').trim().replace(/,/g, '');
  if (!t) return null;
  const rank = /(\d+(?:\.\d+)?)\s*\/\s*(\d+(?:\.\d+)?)/.exec(t);
  if (rank) {
    const total = Number(rank[2]);
    if (total === 0) return null;
    return { num: Math.round((Number(rank[1]) / total) * 10000) / 100, pct: true };
  }
  const m = /\d+(?:\.\d+)?/.exec(t);
  if (!m) return null;
  const after = t.slice(m.index + m[0].length).trimStart();
  const unit = /^(万|千|k)/i.exec(after)?.[1]?.toLowerCase();
  const pct = /%/.test(t) || /前\s*\d/.test(t) || /top\s*\d/i.test(t);
  return { num: Number(m[0]) * mult(unit), pct };
}

const re = (src) => new RegExp(src);
// First match wins; each gives [lo, hi, pct].
const BUCKET_RULES = [
  [re(`前${NUM}%`), (m) => [0, +m[1], true]],
  [re(`${NUM}%?${DASH}${NUM}%`), (m) => [+m[1], +m[2], true]],
  [re(`${NUM}%以后`), (m) => [+m[1], 100, true]],
  [re(`后${NUM}%`), (m) => [+m[1], 100, true]],
  [re(`${NUM}%以下排名`), (m) => [+m[1], 100, true]],
  [re(`${NUM}${UNIT}${DASH}${NUM}${UNIT}`), (m) => {
    const u = mult(m[2] ?? m[4]);
    return [+m[1] * u, +m[3] * u, false];
  }],
  [re(`${NUM}${UNIT}(?:及以上|以上|\\+)`), (m) => [+m[1] * mult(m[2]), Infinity, false]],
  [re(`${NUM}${UNIT}(?:及以下|以下)`), (m) => [0, +m[1] * mult(m[2]), false]],
  [re(`${NUM}%`), (m) => [+m[1], +m[1], true, true]],
  [re(`${NUM}(万|千|k)`), (m) => [+m[1] * mult(m[2]), +m[1] * mult(m[2]), false, true]],
  [re(NUM), (m) => [+m[1], +m[1], false, true]],
];

const NO_BUCKET_RE = /面议|不限|其他|none|n\/a/;

/** {lo, hi, pct, point} for an option text such as "10K-20K" or "前10%"; null when it names no range. */
export function parseBucket(text) {
  const t = norm(text).replace(/,/g, '');
  if (!t || NO_BUCKET_RE.test(t)) return null;
  for (const [pattern, make] of BUCKET_RULES) {
    const m = pattern.exec(t);
    if (!m) continue;
    const [lo, hi, pct, point = false] = make(m);
    return { lo, hi, pct, point };
  }
  return null;
}

const MONEY_RE = /k|千|万|元|￥|¥|\$/i;

/**
 * The option whose bucket holds the value: { choice (an option text or null), reason, exact,
 * ambiguous }. A money value never takes a percentage bucket, nor a percentage a plain one.
 */
export function pickBucket(value, options) {
  const q = parseQuantity(value);
  const none = (reason) => ({ choice: null, reason, exact: false, ambiguous: false });
  if (!q) return none('value-unparsed');
  const texts = (Array.isArray(options) ? options : []).map((o) => String(o ?? ''));
  // The profile's own words on an option ("前10%" among "前10%", "前20%") are no boundary case.
  const same = texts.find((t) => norm(t) && norm(t) === norm(value));
  if (same !== undefined && parseBucket(same)) return { choice: same, reason: 'exact', exact: true, ambiguous: false };
  const money = MONEY_RE.test(String(value));
  const hits = [];
  for (const text of texts) {
    const b = parseBucket(text);
    if (!b || (q.pct && !b.pct) || (money && b.pct)) continue;
    if (b.point && b.lo === q.num) return { choice: text, reason: 'exact', exact: true, ambiguous: false };
    if (!b.point && q.num >= b.lo && q.num <= b.hi) hits.push({ text, b });
  }
  if (!hits.length) return none('no-bucket');
  if (hits.length === 1) return { choice: hits[0].text, reason: 'contained', exact: false, ambiguous: false };
  const upper = hits.find((h) => h.b.hi === q.num) ?? hits[0];
  return { choice: upper.text, reason: 'boundary', exact: false, ambiguous: true };
}
