// The review panel: every field of the fill in one of four colours, the uncertain ones first, each
// row leading to its field. It holds no control that submits anything.
import { clsOf, inputOf, core } from './dom.js';
import { find } from './handles.js';
import { markOwn } from '../shared/own-ui.js';

export const REVIEW_ID = 'zindle-review';
const ORDER = ['需补充', '不确定', '未填', '已填'];
const FONT = '-apple-system, "PingFang SC", sans-serif';
const ROW_HOST_RE = /form-item|formItem|field/;

const PANEL_STYLE = {
  position: 'fixed', right: '20px', top: '70px', zIndex: '2147483646', width: '340px', maxHeight: '72vh',
  overflowY: 'auto', background: '#fff', color: '#202124', borderRadius: '12px',
  boxShadow: '0 8px 28px rgba(0,0,0,.28)', font: `13px/1.5 ${FONT}`, padding: '12px 14px', boxSizing: 'border-box',
};

function span(text, style = {}) {
  const el = document.createElement('span');
  el.textContent = text;
  Object.assign(el.style, style);
  return el;
}

function rowHost(el) {
  for (let a = el; a && a !== document.body; a = a.parentElement) if (ROW_HOST_RE.test(clsOf(a))) return a;
  return el;
}

const rank = (item) => {
  const i = ORDER.indexOf(item.state);
  return i < 0 ? ORDER.length : i;
};

function itemRow(item, colors) {
  const row = document.createElement('div');
  Object.assign(row.style, { borderTop: '1px solid #f1f3f4', padding: '3px 0', cursor: 'pointer' });
  const color = colors[item.state] || colors.未填;
  if (item.needCheck) row.append(span('★ ', { fontWeight: '700', color: colors.不确定 }));
  row.append(span('● ', { color }));
  const text = `${item.section ? `${item.section} · ` : ''}${item.label || '(无标签)'} — ${item.state}`
    + (item.reason ? `（${item.reason}）` : '');
  row.append(document.createTextNode(text));
  const el = find(item.id);
  if (el) {
    const host = rowHost(el);
    host.style.outline = `2px solid ${color}`;
    host.style.outlineOffset = '2px';
    row.addEventListener('click', () => {
      el.scrollIntoView({ block: 'center', inline: 'nearest' });
      inputOf(el).focus?.({ preventScroll: true });
    });
  }
  return row;
}

/** Shows the review of a fill's summary, replacing any earlier one; returns the panel. */
export function renderReview(summary) {
  document.getElementById(REVIEW_ID)?.remove();
  const colors = summary.colors || core().COLORS;
  const panel = document.createElement('div');
  panel.id = REVIEW_ID;
  markOwn(panel, '');
  Object.assign(panel.style, PANEL_STYLE);

  const head = document.createElement('div');
  Object.assign(head.style, { fontWeight: '600', marginBottom: '8px', paddingRight: '18px' });
  head.textContent = summary.headline;
  const close = span('✕', { position: 'absolute', top: '8px', right: '12px', color: '#5f6368', cursor: 'pointer' });
  close.addEventListener('click', () => panel.remove());
  const legend = document.createElement('div');
  for (const state of Object.keys(colors)) {
    legend.append(span('●', { fontWeight: '700', color: colors[state] }),
      span(`${state} ${summary.counts?.[state] ?? 0}`, { marginRight: '10px' }));
  }
  panel.append(close, head, legend);

  const items = (summary.items || []).map((item, i) => ({ item, i }))
    .sort((a, b) => rank(a.item) - rank(b.item) || a.i - b.i);
  for (const { item } of items) panel.append(itemRow(item, colors));
  (document.documentElement || document.body).appendChild(panel);
  return panel;
}
