// The confirmation card: before any file goes into an input, the user picks which stored file
// (or none) in a small card at the bottom right. It lives in a closed shadow root, out of reach
// of the page's scripts and styles, stays the root's last element while it is up, and takes the
// press of its "用这个上传" only where it lands on the button as drawn.
import { rootElement } from '../shared/hook-frame.js';
import { markOwn } from '../shared/own-ui.js';
import { keepLast } from '../shared/keep-last.js';
import { onDrawnPress, PRESS_REFUSED } from '../shared/press.js';
import { showToast } from '../shared/toast.js';
import { fmtSize, pickDefault } from './match.js';
import { pageLang } from './slots.js';

export const CARD_TEXT = {
  dialogName: '选择要上传的附件',
  use: '用这个上传',
  skip: '跳过',
  close: '✕',
};
const FONT = '-apple-system,"PingFang SC",sans-serif';
const RADIO_INDENT = '22px';

const LIGHT = {
  '--zn-bg': 'rgba(255,255,255,.72)', '--zn-bd': 'rgba(255,255,255,.6)', '--zn-fg': '#202124',
  '--zn-sub': '#5f6368', '--zn-mute': '#9aa0a6', '--zn-ghost': '#f1f3f4', '--zn-accent': '#1a73e8',
  '--zn-btnbg': '#1a73e8', '--zn-btnfg': '#fff', '--zn-hov': 'rgba(31,35,40,.06)',
};
const DARK = {
  '--zn-bg': 'rgba(32,34,38,.78)', '--zn-bd': 'rgba(255,255,255,.14)', '--zn-fg': '#e8eaed',
  '--zn-sub': '#9aa0a6', '--zn-mute': '#80868b', '--zn-ghost': 'rgba(232,234,237,.14)',
  '--zn-accent': '#8ab4f8', '--zn-btnbg': '#8ab4f8', '--zn-btnfg': '#202124',
  '--zn-hov': 'rgba(232,234,237,.08)',
};
export const CARD_COLOURS = { light: LIGHT, dark: DARK };

// At the top of the stacking order, like the fill button: nothing of the page's body is drawn
// over the card.
const EDGE_PX = 16;
const HOST_STYLE = `position:fixed;right:${EDGE_PX}px;bottom:${EDGE_PX}px;z-index:2147483647;display:block`;
const CARD_MAX_PX = 360;
const BUTTON = `font:600 13px/1 ${FONT};border:none;border-radius:999px;padding:9px 16px;cursor:pointer;`;

// One declaration list per part of the card: the shadow root's style sheet is made from them,
// and without a shadow root they go inline.
const STYLES = {
  card: 'position:relative;box-sizing:border-box;width:360px;max-width:calc(100vw - 32px);'
    + 'max-height:64vh;overflow:auto;padding:14px 16px;border-radius:18px;'
    + 'background:var(--zn-bg);-webkit-backdrop-filter:blur(20px) saturate(1.6);'
    + 'backdrop-filter:blur(20px) saturate(1.6);border:1px solid var(--zn-bd);'
    + 'box-shadow:0 12px 36px rgba(15,20,30,.16),0 2px 10px rgba(15,20,30,.10);'
    + `font:13px/1.5 ${FONT};color:var(--zn-fg);text-align:left`,
  title: 'display:block;font-weight:600;margin:0 22px 8px 0',
  close: 'position:absolute;top:8px;right:10px;border:none;background:none;padding:2px 4px;'
    + `font:14px/1 ${FONT};color:var(--zn-mute);cursor:pointer`,
  row: 'display:flex;align-items:flex-start;gap:8px;padding:6px 6px;margin:0 -6px;'
    + 'border-radius:10px;cursor:pointer',
  radio: `margin:3px 0 0;width:14px;height:14px;flex:none;accent-color:var(--zn-accent)`,
  text: 'display:block;min-width:0;flex:1',
  name: 'display:block;font-weight:500;white-space:nowrap;overflow:hidden;text-overflow:ellipsis',
  sub: 'display:block;font-size:12px;color:var(--zn-sub)',
  off: `display:block;padding:6px 0 6px ${RADIO_INDENT};color:var(--zn-mute)`,
  why: 'display:block;font-size:12px;color:var(--zn-mute)',
  buttons: 'display:flex;gap:8px;justify-content:flex-end;margin-top:10px',
  use: BUTTON + 'background:var(--zn-btnbg);color:var(--zn-btnfg)',
  skip: BUTTON + 'background:var(--zn-ghost);color:var(--zn-fg)',
};
// A rejected file's size line is greyed with the rest of its row.
const OFF_SUB = ';color:inherit';
const CLASS = {
  card: 'zn-att-card', title: 'zn-att-title', close: 'zn-att-x', row: 'zn-att-row',
  radio: 'zn-att-radio', text: 'zn-att-text', name: 'zn-att-name', sub: 'zn-att-sub',
  off: 'zn-att-off', why: 'zn-att-why', buttons: 'zn-att-btns', use: 'zn-att-use', skip: 'zn-att-skip',
};

const declare = (vars) => Object.entries(vars).map(([k, v]) => `${k}:${v}`).join(';');

function styleSheet() {
  const rules = Object.entries(STYLES).map(([part, css]) => `.${CLASS[part]}{${css}}`);
  // !important in the shadow root outranks every rule of the page for the host, inline ones too.
  const host = HOST_STYLE.split(';').map((d) => `${d}!important`).join(';');
  return `:host{all:initial!important;${host}}.${CLASS.card}{${declare(LIGHT)}}`
    + `@media (prefers-color-scheme: dark){.${CLASS.card}{${declare(DARK)}}}`
    + rules.join('')
    + `.${CLASS.row}:hover{background:var(--zn-hov)}.${CLASS.off} .${CLASS.sub}{${OFF_SUB}}`;
}

let cards = 0;

// Builds the card's elements. `inline` puts each part's style on the element, after resetting
// what the page's style sheets gave it; `onUse(button, choose)` wires the press of "用这个上传".
function buildCard(slot, candidates, rejected, inline, finish, onUse) {
  const make = (tag, part, text, extra = '') => {
    const el = document.createElement(tag);
    el.className = CLASS[part];
    if (inline) el.setAttribute('style', 'all:revert;' + STYLES[part] + extra);
    if (text !== undefined) el.textContent = text;
    return el;
  };
  const card = make('div', 'card');
  cards += 1;
  const group = 'zindle-att-' + cards;
  const preset = pickDefault(candidates, pageLang()) ?? candidates[0];

  const close = make('button', 'close', CARD_TEXT.close);
  close.type = 'button';
  close.title = CARD_TEXT.skip;
  close.addEventListener('click', () => finish(null));
  card.append(close, make('div', 'title', `这个位置要上传「${slot.label || '附件'}」，用哪个文件？`));

  const radios = [];
  for (const file of candidates) {
    const row = make('label', 'row');
    const radio = make('input', 'radio');
    radio.type = 'radio';
    radio.name = group;
    radio.value = file.id;
    radio.title = file.name;
    radio.checked = file === preset;
    radios.push(radio);
    const text = make('span', 'text');
    const sub = fmtSize(file.size) + (file.note ? ' · ' + file.note : '');
    text.append(make('span', 'name', file.name), make('span', 'sub', sub));
    row.append(radio, text);
    if (inline) {
      row.addEventListener('mouseenter', () => { row.style.background = 'var(--zn-hov)'; });
      row.addEventListener('mouseleave', () => { row.style.background = ''; });
    }
    card.append(row);
  }
  for (const file of rejected) {
    const row = make('div', 'off');
    row.append(make('span', 'name', file.name), make('span', 'sub', fmtSize(file.size), OFF_SUB),
      make('span', 'why', file.reason));
    card.append(row);
  }

  const buttons = make('div', 'buttons');
  const use = make('button', 'use', CARD_TEXT.use);
  const skip = make('button', 'skip', CARD_TEXT.skip);
  use.type = 'button';
  skip.type = 'button';
  onUse(use, () => finish(radios.find((r) => r.checked)?.value ?? preset?.id ?? null));
  skip.addEventListener('click', () => finish(null));
  buttons.append(use, skip);
  card.append(buttons);
  return card;
}

async function autoConfirm(fn, slot, candidates, rejected) {
  try {
    const id = await fn({ label: slot.label, accept: slot.accept, candidates, rejected });
    return candidates.some((c) => c.id === id) ? id : null;
  } catch {
    return null;
  }
}

/**
 * Asks the user which of the candidates goes into the slot; resolves with its id, or null when
 * the user skips. `rejected` files are shown greyed with their reason. No time limit.
 */
export function confirmUI(slot, candidates, rejected = []) {
  const auto = window.__zindleAttachAutoConfirm;
  if (typeof auto === 'function') return autoConfirm(auto, slot, candidates, rejected);

  return new Promise((resolve) => {
    const host = markOwn(document.createElement('div'));
    host.setAttribute('role', 'dialog');
    host.setAttribute('aria-label', CARD_TEXT.dialogName);
    host.setAttribute('style', HOST_STYLE);
    let stopKeeping = () => {};
    const listening = new AbortController();
    const finish = (id) => {
      stopKeeping();
      listening.abort();
      host.remove();
      resolve(id);
    };
    // The card in its corner, no wider than it is drawn; the button on it, of a button's size.
    const placed = (r, view) => {
      const h = host.getBoundingClientRect();
      return Math.abs(view.w - h.right - EDGE_PX) <= 2 && Math.abs(view.h - h.bottom - EDGE_PX) <= 2
        && h.width <= CARD_MAX_PX + 2 && r.width <= 200 && r.height <= 60
        && r.left >= h.left && r.right <= h.right && r.top >= h.top && r.bottom <= h.bottom;
    };
    let pressing = () => false;
    const onUse = (button, choose) => {
      pressing = onDrawnPress(button, host, placed, choose, () => showToast(PRESS_REFUSED, false), { signal: listening.signal });
    };
    let shadow = null;
    try {
      shadow = host.attachShadow({ mode: 'closed' });
    } catch {
      shadow = null;
    }
    if (shadow) {
      const style = document.createElement('style');
      style.textContent = styleSheet();
      shadow.append(style, buildCard(slot, candidates, rejected, false, finish, onUse));
    } else {
      // The host becomes the card, still fixed in the corner, in the colours of the moment.
      const card = buildCard(slot, candidates, rejected, true, finish, onUse);
      const dark = window.matchMedia?.('(prefers-color-scheme: dark)').matches;
      host.className = CLASS.card;
      host.setAttribute('style', `all:revert;${STYLES.card};${HOST_STYLE};${declare(dark ? DARK : LIGHT)}`);
      host.append(...card.childNodes);
    }
    rootElement().appendChild(host);
    stopKeeping = keepLast(host, { hold: () => pressing() });
  });
}
