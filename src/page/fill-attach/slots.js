// The page's file inputs as slots: each with the label a user reads beside it, its accept
// attribute and any size limit written near it.
import { parseSizeHint } from './match.js';

export const OWN = 'data-zindle-ui';
const MAX_ANCESTORS = 6;
const MAX_LABEL_CHARS = 24;
const MAX_HINT_TEXT = 300;
const LANG_SAMPLE = 4000;
const FIELD_SEL = 'input, textarea, select';
const LABELISH_SEL = 'label, [class*="label"], [class*="Label"], [class*="title"], [class*="Title"]';
const BUTTON_WORD_RE = /^请?(?:点击|上传|选择|附件|文件|浏览|上传文件|选择文件|点击上传|browse|upload|choose|file)$/i;

const collapse = (text) => String(text ?? '').replace(/\s+/g, ' ').trim();
const textOf = (el) => collapse(el ? el.innerText || el.textContent : '');
const chars = (text) => [...text].length;

// Asterisks of required fields and the colon after a label are not part of it.
function cleanLabel(text) {
  return collapse(text).replace(/^[*＊]+\s*/, '').replace(/\s*[*＊]+$/, '').replace(/\s*[:：]+$/, '')
    .replace(/\s*[*＊]+$/, '').trim();
}

// A label says something when it is more than one character and more than a button's word.
function informative(text) {
  return chars(text) >= 2 && !BUTTON_WORD_RE.test(text);
}

function firstInformative(texts) {
  for (const raw of texts) {
    const text = cleanLabel(raw);
    if (informative(text)) return text;
  }
  return '';
}

function ancestors(el, stopAtBody) {
  const out = [];
  for (let a = el.parentElement; a && out.length < MAX_ANCESTORS; a = a.parentElement) {
    if (stopAtBody && (a === document.body || a === document.documentElement)) break;
    out.push(a);
  }
  return out;
}

const holdsField = (el) => el.matches(FIELD_SEL) || el.querySelector(FIELD_SEL) !== null;

// Short texts of label-like elements around the input, nearest ancestor first.
function* nearbyTexts(input) {
  for (const a of ancestors(input, false)) {
    for (const el of a.querySelectorAll(LABELISH_SEL)) {
      if (el.contains(input) || holdsField(el)) continue;
      const text = cleanLabel(textOf(el));
      if (chars(text) <= MAX_LABEL_CHARS) yield text;
    }
    const before = a.previousElementSibling;
    if (before && !holdsField(before)) {
      const text = cleanLabel(textOf(before));
      if (chars(text) <= MAX_LABEL_CHARS) yield text;
    }
  }
}

/** The text that names the input for a user, or the empty string. */
export function slotLabel(input) {
  const aria = firstInformative([input.getAttribute('aria-label')]);
  if (aria) return aria;
  if (input.id) {
    const forLabel = document.querySelector(`label[for="${CSS.escape(input.id)}"]`);
    const text = forLabel && firstInformative([textOf(forLabel)]);
    if (text) return text;
  }
  const enclosing = input.closest('label');
  const text = enclosing && firstInformative([textOf(enclosing)]);
  if (text) return text;
  const near = firstInformative(nearbyTexts(input));
  if (near) return near;
  const button = input.closest('button, a, [role="button"]');
  return (button && firstInformative([textOf(button)])) || '';
}

/** The size limit stated next to the input, and nobody else's, or null. */
export function sizeLimitNear(input) {
  for (const a of ancestors(input, true)) {
    // Beyond this the text speaks of other inputs as well.
    if (a.querySelectorAll('input[type="file"]').length > 1) return null;
    const text = textOf(a);
    if (text.length > MAX_HINT_TEXT) continue;
    const hint = parseSizeHint(text);
    if (hint) return hint;
  }
  return null;
}

/** "en" or "zh": the root's lang attribute, else the script that dominates the page's text. */
export function pageLang() {
  const lang = (document.documentElement?.getAttribute('lang') || '').toLowerCase();
  if (lang.startsWith('en')) return 'en';
  if (lang.startsWith('zh')) return 'zh';
  const sample = (document.body ? document.body.innerText || document.body.textContent || '' : '')
    .slice(0, LANG_SAMPLE);
  const han = (sample.match(/[\u4e00-\u9fff]/g) || []).length;
  const latin = (sample.match(/[A-Za-z]/g) || []).length;
  if (han === 0 && latin === 0) return 'zh';
  return han >= 0.2 * latin ? 'zh' : 'en';
}

/** Every enabled file input of the page, hidden ones included, in document order. */
export function scanSlots() {
  return [...document.querySelectorAll('input[type="file"]')]
    .filter((el) => !el.disabled && !el.closest(`[${OWN}]`))
    .map((el) => ({
      el,
      label: slotLabel(el),
      accept: el.getAttribute('accept') || '',
      limit: sizeLimitNear(el),
      existing: el.files ? el.files.length : 0,
    }));
}
