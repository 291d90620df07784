// Mapping a profile value onto the options a page offers: texts that mean the same
// thing. Anything not provably the same value maps to nothing.
import { VALUE_HINTS, SYN_GROUPS } from './schema.js';
import { leafKey } from './profile.js';

export { formatDate, mappedValue, dateNumEquiv, matchDateOption } from './dates.js';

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

// The canonical value of the longest word that fits, and whether another value has a fitting
// word of that same length.
function longestFit(rows, fits) {
  let best = null;
  let bestLen = 0;
  let tie = false;
  for (const [c, words] of rows) {
    for (const w of words) {
      if (!fits(w)) continue;
      if (w.length > bestLen) {
        best = c;
        bestLen = w.length;
        tie = false;
      } else if (w.length === bestLen && c !== best) {
        tie = true;
      }
    }
  }
  return { best, tie };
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
  const { best, tie } = longestFit(rows, (w) => (spec.mode === 'exact' ? t === w : hasWord(t, w)));
  return tie ? null : best;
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
  const { best, tie } = longestFit(normGroups(hints), (w) => hasWord(t, w));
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

const UNINFORMATIVE_RE = /请选择|请输入|请填写|请选|选择|输入|please\s*select|select|<val>|‹[^›]*›|[-—_*:：.。…\s]/gi;

// A field whose label and placeholder say nothing beyond "please choose".
export function uninformative(field) {
  const strip = (s) => String(s ?? '').replace(UNINFORMATIVE_RE, '');
  return !strip(field?.label) && !strip(field?.placeholder);
}
