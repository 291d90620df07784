// What of a form may leave the machine: its texts with every profile value and every phone
// number, e-mail address, identity number, long number and date replaced by a placeholder.
import { core, isPlainObject } from './core.js';
import { enumsOf } from './constants.js';

const VALUE_MARK = '‹值›';
const OPTION_CHARS = 24;
const MIN_VALUE_CHARS = 2;

const FULL_WIDTH_RE = /[０-９Ａ-Ｚａ-ｚ＠．－＋]/g;
// The server applies the same rules to what it receives; the order matters (an e-mail address
// holds digits, a mobile number is a long number).
const PII = [
  [/[\w.+-]+@[\w-]+\.[\w.]+/g, '‹邮箱›'],
  [/(?<!\d)1[3-9]\d[\s.-]?\d{4}[\s.-]?\d{4}(?!\d)/g, '‹手机›'],
  [/(?<!\d)\d{6}[\s.-]?\d{8}[\s.-]?\d{3}[\dXx](?![\dXx])/g, '‹证件›'],
  [/\d{17}[\dXx]/g, '‹证件›'],
  [/1[3-9]\d{9}/g, '‹手机›'],
  [/(?:19|20)\d{2}[-/.年]\d{1,2}(?:[-/.月]\d{1,2})?[月日]?/g, '‹日期›'],
  [/\d{6,}/g, '‹数字›'],
];
// Every pattern needs a digit or an at sign: a text without one needs no pattern run.
const PII_NEEDS_RE = /[\d@]/;

export function asciiForms(text) {
  return text.replace(FULL_WIDTH_RE, (ch) => String.fromCharCode(ch.charCodeAt(0) - 0xfee0));
}

/** The pattern redaction of one text. */
export function redactPatterns(text) {
  let out = asciiForms(text);
  if (!PII_NEEDS_RE.test(out)) return out;
  for (const [re, mark] of PII) out = out.replace(re, mark);
  return out;
}

const collapse = (text) => String(text ?? '').replace(/\s+/g, ' ').trim();

/**
 * The profile's texts that must never leave the machine, longest first: every scalar value of at
 * least two characters, except the canonical values of enumerated keys (the model sees their
 * vocabularies anyway) and the names of user-defined entries (labels the model must see).
 */
export function profileValues(profile) {
  const enums = enumsOf(core().VALUE_HINTS);
  const seen = new Set();
  const walk = (value, key) => {
    if (Array.isArray(value)) {
      for (const v of value) walk(v, key);
    } else if (isPlainObject(value)) {
      for (const [k, v] of Object.entries(value)) walk(v, k);
    } else if (['string', 'number', 'boolean'].includes(typeof value)) {
      if (Object.prototype.hasOwnProperty.call(enums, key)) return;
      const text = String(value).trim();
      if ([...text].length >= MIN_VALUE_CHARS) seen.add(text);
    }
  };
  for (const [key, value] of Object.entries(isPlainObject(profile) ? profile : {})) {
    if (key !== 'custom' || !Array.isArray(value)) {
      walk(value, key);
      continue;
    }
    for (const entry of value) {
      if (!isPlainObject(entry)) walk(entry, key);
      else for (const [k, v] of Object.entries(entry)) if (k !== 'name') walk(v, k);
    }
  }
  return [...seen].sort((a, b) => b.length - a.length);
}

const escapeRe = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/**
 * A redaction function for the profile: (text, maximum length) → the text with white space
 * collapsed, profile values and patterns masked, cut. Its member `options` takes a page's option
 * list and gives the options cut to 24 characters, or null when any of them holds a profile value
 * or a pattern: the whole list is withheld, since masking the one option would point at it.
 */
export function redactor(profile) {
  const values = profileValues(profile);
  // One scan finds out whether a text holds any value; only then are they replaced one by one,
  // longest first, so a shorter value never leaves part of a longer one readable.
  const anyValue = values.length ? new RegExp(values.map(escapeRe).join('|')) : null;
  const maskValues = (text) => {
    if (!anyValue || !anyValue.test(text)) return text;
    let out = text;
    for (const v of values) if (out.includes(v)) out = out.split(v).join(VALUE_MARK);
    return out;
  };
  const redact = (text, max) => {
    const out = redactPatterns(maskValues(collapse(text)));
    return max ? out.slice(0, max) : out;
  };
  redact.options = (options) => {
    const list = (Array.isArray(options) ? options : []).map(collapse);
    const sensitive = list.some((o) => (anyValue && anyValue.test(o)) || redactPatterns(o) !== o);
    return sensitive ? null : list.map((o) => o.slice(0, OPTION_CHARS));
  };
  return redact;
}
