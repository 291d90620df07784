// The diagnostic panel: how the keyword matching sees the page, in numbers a user can report
// instead of screenshots.
import { rootElement } from '../shared/hook-frame.js';
import { markOwn } from '../shared/own-ui.js';
import { FILLABLE_SEL } from './form-detect.js';
import { KEYWORDS, ADAPTERS } from './diag-tables.js';

export const DIAG_ID = 'zindle-diag';
const PANEL_LIFETIME_MS = 30000;
const SAMPLES = 8;
const FORM_ITEM_RE = /form-item|formItem|form_item/;
const ROW_SEL = '.form-item, .form-group, .el-form-item, .ant-form-item, [class*="form"], td, li, div';
const ROW_LABEL_SEL = 'label, .label, [class*="label"], [class*="title"]';

const classOf = (el) => (typeof el.className === 'string' ? el.className : el.getAttribute('class') || '');
const textOf = (el) => (el ? (el.textContent || '').trim() : '');

function closestByClass(el, re) {
  for (let cur = el.parentElement; cur; cur = cur.parentElement) if (re.test(classOf(cur))) return cur;
  return null;
}

function firstChildLabel(parent) {
  return [...parent.children].find((c) => c.tagName === 'LABEL') || null;
}

// The label's text, from the first place that has one; one level only, so that neighbouring
// rows and open pop-up lists do not mix into the clues.
function labelText(el) {
  if (el.id) {
    const byFor = [...el.ownerDocument.querySelectorAll('label[for]')].find((l) => l.htmlFor === el.id);
    if (byFor) return textOf(byFor);
  }
  const parent = el.parentElement;
  if (parent) {
    const label = parent.tagName === 'LABEL' ? parent : firstChildLabel(parent) || parent.querySelector('label');
    if (label) return textOf(label);
  }
  const item = closestByClass(el, FORM_ITEM_RE);
  if (item) {
    const label = item.querySelector('label, [class*="label"]');
    if (label) return textOf(label);
  }
  const row = el.parentElement?.closest(ROW_SEL);
  if (row) {
    const label = row.querySelector(ROW_LABEL_SEL);
    if (label) return textOf(label);
  }
  const control = closestByClass(el, /form-item|formItem|form_item|control/);
  const before = textOf(control?.previousElementSibling);
  return before.length >= 2 && before.length <= 24 ? before : '';
}

/** The element's clue text: its own attributes and its label, lower-cased. */
export function haystack(el) {
  const attrs = ['name', 'id', 'placeholder', 'aria-label', 'autocomplete', 'data-label']
    .map((a) => el.getAttribute(a) || '');
  return [...attrs, labelText(el)].filter((part) => part.trim() !== '').join(' ').toLowerCase();
}

const usable = (el) => !el.disabled && !el.readOnly;

function hasValue(v) {
  if (v === undefined || v === null) return false;
  if (typeof v === 'string') return v.trim() !== '';
  if (Array.isArray(v)) return v.length > 0;
  if (typeof v === 'object') return Object.keys(v).length > 0;
  return true;
}

export function adapterFor(hostname) {
  return ADAPTERS.find((a) => a.hosts.some((h) => hostname.includes(h))) || null;
}

function scoreOf(clue, words) {
  return words.reduce((sum, w) => sum + (clue.includes(w) ? (w.length >= 2 ? 2 : 1) : 0), 0);
}

/** Which element each profile key would get, by the site's adapter first, then by keywords. */
export function matchPage(doc, hostname, profile) {
  const keys = Object.keys(profile).filter((k) => hasValue(profile[k]));
  const adapter = adapterFor(hostname);
  const taken = new Set();
  const matched = new Map();
  for (const key of keys) {
    for (const selector of adapter?.selectors[key] || []) {
      let el = null;
      try {
        el = doc.querySelector(selector);
      } catch {
        continue;
      }
      if (el && !taken.has(el) && usable(el)) {
        taken.add(el);
        matched.set(key, el);
        break;
      }
    }
  }
  const fillable = [...doc.querySelectorAll(FILLABLE_SEL)].filter(usable);
  const clues = new Map(fillable.map((el) => [el, haystack(el)]));
  const unmatched = [];
  for (const key of keys) {
    if (!KEYWORDS[key] || matched.has(key)) continue;
    let best = null;
    let bestAny = { score: 0, el: null };
    for (const el of fillable) {
      const score = scoreOf(clues.get(el), KEYWORDS[key]);
      if (score > bestAny.score) bestAny = { score, el };
      if (taken.has(el) || classOf(el).includes('phoenix-select__input')) continue;
      if (score > 0 && (!best || score > best.score)) best = { score, el };
    }
    if (best) {
      taken.add(best.el);
      matched.set(key, best.el);
    } else {
      unmatched.push({ key, score: bestAny.score, clue: bestAny.el ? clues.get(bestAny.el) : null });
    }
  }
  return { adapter, keys, matched, unmatched, fillable };
}

function ancestorText(el) {
  const cls = classOf(el).trim().split(/\s+/)[0] || '';
  const sibling = textOf(el.previousElementSibling).slice(0, 12);
  return `${el.tagName.toLowerCase()}.${cls.slice(0, 18)}${sibling ? `(前兄:${sibling})` : ''}`;
}

function sampleLine(el) {
  const type = el.getAttribute('type');
  const ancestors = [];
  for (let cur = el.parentElement; cur && ancestors.length < 3; cur = cur.parentElement) ancestors.push(ancestorText(cur));
  return `  ${el.tagName.toLowerCase()}${type ? `[${type}]` : ''} < ${ancestors.join(' < ')}`;
}

function frameLine(frame) {
  const src = frame.getAttribute('src');
  return src ? `  ${src.replace(/^[a-z][a-z0-9+.-]*:\/\//i, '').slice(0, 40)}` : '  (无src)';
}

export function diagLines(doc, hostname, profile) {
  const { adapter, keys, matched, unmatched, fillable } = matchPage(doc, hostname, profile);
  const frames = [...doc.querySelectorAll('iframe')];
  const lines = [
    `适配器: ${adapter ? adapter.name : '无（纯通用匹配）'}`,
    `已配字段: ${matched.size} / 档案 ${keys.length} 键`,
    `可填元素: ${fillable.length} 个（input/textarea/select，非禁用只读）`,
    frames.length ? 'iframe: ' : 'iframe: 0 个',
    ...frames.map(frameLine),
  ];
  if (unmatched.length) {
    lines.push('未匹配字段：', ...unmatched.map(({ key, score, clue }) =>
      `  ${key}：最高 ${score} 分${score > 0 ? `（${clue.slice(0, 36)}）` : '（无候选）'}`));
  } else {
    lines.push('档案字段全部匹配 ✓');
  }
  const samples = [...doc.querySelectorAll(FILLABLE_SEL)].slice(0, SAMPLES);
  lines.push(`元素样本（前 ${samples.length} 个，报给我）：`, ...samples.map(sampleLine));
  return lines;
}

const PANEL_STYLE = {
  position: 'fixed', right: '24px', top: '84px', zIndex: '2147483647', maxWidth: '420px',
  maxHeight: '70vh', overflow: 'auto', padding: '12px 14px', borderRadius: '12px',
  background: '#202124', color: '#e8eaed', font: '11px/1.6 monospace',
  boxShadow: '0 8px 24px rgba(0,0,0,.4)', whiteSpace: 'pre-wrap', wordBreak: 'break-all',
};
const CLOSE_STYLE = {
  position: 'absolute', top: '4px', right: '8px', color: '#9aa0a6', fontSize: '14px', cursor: 'pointer',
};

/** Shows the panel for the page and the profile, replacing any earlier one. */
export function showDiag(profile) {
  document.getElementById(DIAG_ID)?.remove();
  const panel = document.createElement('div');
  panel.id = DIAG_ID;
  markOwn(panel, '');
  Object.assign(panel.style, PANEL_STYLE);
  panel.textContent = diagLines(document, location.hostname, profile || {}).join('\n');
  const close = document.createElement('span');
  close.textContent = '✕';
  close.title = '关闭';
  Object.assign(close.style, CLOSE_STYLE);
  close.addEventListener('click', () => panel.remove());
  panel.appendChild(close);
  rootElement()?.appendChild(panel);
  setTimeout(() => panel.remove(), PANEL_LIFETIME_MS);
  return panel;
}
