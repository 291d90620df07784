// The attachments' lines in the fill's review panel.
import { OWN } from './slots.js';

export const REVIEW_ID = 'zindle-review';
export const COLORS = Object.freeze({
  已填: '#1e8e3e',
  未填: '#9aa0a6',
  需补充: '#d93025',
  不确定: '#f29900',
});
const ORDER = ['需补充', '不确定', '未填', '已填'];

// The fill core's colours when it is there, so both parts of the review agree.
const colours = () => window.__zindleCore?.COLORS ?? COLORS;

function span(text, style) {
  const el = document.createElement('span');
  el.textContent = text;
  el.setAttribute('style', style);
  return el;
}

/** Appends a heading and one row per item to the review panel; the number of rows. */
export function appendReview(items) {
  const panel = document.getElementById(REVIEW_ID);
  if (!panel || !Array.isArray(items) || items.length === 0) return 0;
  const c = colours();
  const heading = document.createElement('div');
  heading.setAttribute(OWN, '1');
  heading.style.fontWeight = '600';
  heading.textContent = '附件';
  panel.appendChild(heading);
  const rank = (item) => {
    const i = ORDER.indexOf(item.state);
    return i < 0 ? ORDER.length : i;
  };
  const sorted = [...items].sort((a, b) => rank(a) - rank(b));
  for (const item of sorted) {
    const row = document.createElement('div');
    row.className = 'zindle-attach-row';
    row.setAttribute(OWN, '1');
    row.style.borderTop = '1px solid #f1f3f4';
    // Every attachment placed or not needs the user's look, hence the star on each.
    row.append(span('★ ', `font-weight:700;color:${c.不确定}`), span('● ', `color:${c[item.state]}`),
      document.createTextNode(`${item.label} — ${item.state}${item.reason ? `（${item.reason}）` : ''}`));
    panel.appendChild(row);
  }
  return sorted.length;
}
