// The vocabulary a plan is written in.

// Date formats a plan may name; the fill core formats values by them.
export const FORMATS = [
  'YYYY-MM', 'YYYY-MM-DD', 'YYYY', 'MM', 'M', 'M月', 'MM月', 'Mon', 'DD', 'D', 'YYYY/MM', 'YYYY/M',
  'YYYY.MM', 'YYYY年M月', 'YYYY年MM月', 'YYYY/MM/DD', 'YYYY/M/D', 'YYYY.MM.DD', 'YYYY年M月D日',
  'YYYY年MM月DD日',
];

export const OPS = ['fill', 'select', 'ask_user', 'skip'];
export const DROPDOWN_KINDS = ['select_popup', 'cascader', 'native_select', 'radio'];
export const TEXT_KINDS = ['text', 'textarea'];
export const NEVER_FILLED_KINDS = ['file', 'checkbox'];

// A profile key as the model may name it.
export const KEY_RE = /^[a-z][a-z0-9_]{0,31}$/;

// US dollars per million tokens and yuan per dollar; the native configuration's defaults.
export const PRICE = Object.freeze({ in_miss: 0.30, in_hit: 0.006, out: 1.20, usd_cny: 7.1 });

const enumCache = new WeakMap();

/**
 * The canonical values of every enumerated key, in the order of the fill core's value-hint
 * table. Nationality is no enumeration: a list of one value would tell the user's.
 */
export function enumsOf(valueHints) {
  let out = enumCache.get(valueHints);
  if (!out) {
    out = Object.fromEntries(Object.entries(valueHints).map(([key, values]) => [key, Object.keys(values)]));
    enumCache.set(valueHints, out);
  }
  return out;
}
