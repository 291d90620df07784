// Comparing what a page offers or shows with a profile value. Pure.

// NFKC, no white space, lower case: "浙江大学 （Zhejiang University）" and its full-width twin agree.
export const looseNorm = (s) => String(s ?? '').normalize('NFKC').replace(/\s+/g, '').toLowerCase();
export const looseContains = (text, value) => looseNorm(text).includes(looseNorm(value));

// What may follow a school's name and still name the same school: a bracketed part, its
// English name, or its campus; another school's name may not.
function allowedSuffix(rest) {
  return /^[(\[【（].*[)\]】）]$/.test(rest) || /^[\x20-\x7e]+$/.test(rest) || /校区|campus/.test(rest);
}

/** The suggestion that stands for the value, or null. */
export function matchSuggest(texts, value) {
  const v = looseNorm(value);
  if (!v) return null;
  const distinct = [...new Map(texts.map((t) => [looseNorm(t), t])).entries()];
  const equal = distinct.filter(([n]) => n === v);
  if (equal.length) return equal[equal.length - 1][1];
  const one = (rows) => (rows.length === 1 ? rows[0][1] : null);
  const prefixed = distinct.filter(([n]) => n.startsWith(v) && allowedSuffix(n.slice(v.length)));
  if (prefixed.length) return one(prefixed);
  const around = distinct.filter(([n]) => n.includes(v) && !(n.startsWith(v) && !allowedSuffix(n.slice(v.length))));
  return one(around);
}

const numbers = (s) => (String(s ?? '').match(/\d+/g) || []).map(Number);

/** Whether a control shows the expected date, compared number by number. */
export function dateShownOk(expected, shown) {
  const e = numbers(expected);
  const s = numbers(shown);
  if (!e.length || !s.length) return false;
  if (e.length === 1) {
    if (s.length === 1) return s[0] === e[0];
    // A whole date shown where a single part was meant.
    if (s.length === 2 && s[0] === e[0] && /[年月]/.test(String(shown))) return false;
    return s.every((n) => n === e[0]);
  }
  return s.length >= e.length && e.every((n, i) => s[i] === n);
}
