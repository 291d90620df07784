// Calendar panels of the component libraries: which panel belongs to a control, what view it
// shows (years, months, days), its heads and pagers, and the pick that walks it to a date.
import { clsOf, collapse, vis, isOwn, core } from './dom.js';
import { pressAndClick, describe } from './primitives.js';
import { actAndSettle } from './wait.js';
import { layerAnimating } from '../shared/settle.js';
import { nativeClickClean } from './native.js';
import { scrollList, pickFromHeadList } from './panel-lists.js';

const PANEL_SEL = ['.el-picker-panel', '.el-date-picker', '.el-date-range-picker', '.ant-picker-dropdown',
  '.ant-calendar-picker-container', '.ivu-picker-panel-body', '.ivu-date-picker-transfer',
  '.ivu-select-dropdown .ivu-picker-panel-body', '.van-calendar', '.van-picker', '[class*="picker-panel"]',
  '[class*="datepicker-dropdown"]', '[class*="date-picker-popup"]', '[class*="calendar-panel"]',
  '[class*="DatePicker-popup"]', '[class*="datePicker-popup"]', '[class*="date-panel"]', '[class*="date-picker__panel"]'].join(', ');
const UNIT_SEL = ['.el-date-range-picker__content', '.ant-picker-panel', '.ant-calendar-range-part',
  '.ivu-picker-panel-content', '[class*="range-picker__content"]', '[class*="panel-content"]', '[class*="panel-calendar"]'].join(', ');
// Beyond grids: the scrolled columns of year and month that some pickers draw.
const CELL_SEL = 'td, [class*="cell"], [role="gridcell"], [class*="year-item"], [class*="month-item"], [class*="day-item"], .van-calendar__day, [class*="col-item"], [class*="column-item"], [class*="column__item"]';
const OUT_RE = /prev-month|next-month|last-month|other-month|outside|disabled|cell-prev|cell-next|not-current|is-disabled|ant-picker-cell-disabled/i;
const HEAD_SEL = 'span, button, a, div, label, strong, b';
// Beyond buttons and icons: one library draws its pagers as a div around an icon.
const PAGER_SEL = 'button, a, span, i, div, [role="button"]';
const CONFIRM_TEXTS = ['确定', '确认', 'ok'];

export const MAX_PANEL_CLICKS = 40;
export const PANEL_CLICK_SETTLE_MS = 260;

export const inDatePanel = (el) => Boolean(el.closest(PANEL_SEL));

const text = (el) => collapse(el.innerText || el.textContent);
const bare = (s) => String(s ?? '').replace(/\s+/g, '');
const YEAR_RE = /^((?:19|20)\d{2})年?$/;
const readYear = (t) => {
  const m = YEAR_RE.exec(bare(t));
  return m ? Number(m[1]) : null;
};
export function readMonth(t) {
  const c = core();
  for (let m = 1; m <= 12; m++) if (c.dateNumEquiv(m, 'month', t)) return m;
  return null;
}
const readDay = (t) => (/^\d{1,2}$/.test(bare(t)) && Number(bare(t)) >= 1 && Number(bare(t)) <= 31 ? Number(bare(t)) : null);

/** Visible outermost panels, nearest to the control first. */
export function datePanels(control) {
  const all = [...document.querySelectorAll(PANEL_SEL)].filter((p) => !isOwn(p) && vis(p));
  const outer = all.filter((p) => !all.some((o) => o !== p && o.contains(p)));
  const r = control.getBoundingClientRect();
  const dist = (p) => {
    const b = p.getBoundingClientRect();
    return Math.abs(b.top - r.bottom) + Math.abs(b.left - r.left);
  };
  return outer.sort((a, b) => dist(a) - dist(b));
}

// Down to the innermost visible descendant with the same text: one library takes clicks only
// on its inner anchor.
function innermost(el) {
  const t = text(el);
  let cur = el;
  for (;;) {
    const next = [...cur.children].find((c) => vis(c) && text(c) === t);
    if (!next) return cur;
    cur = next;
  }
}

/** The unit's cells: { el, text, out } for visible cells with a short text. */
export function panelCells(unit) {
  const shells = [...unit.querySelectorAll(CELL_SEL)].filter((c) => vis(c));
  const cells = shells.filter((c) => !shells.some((o) => o !== c && c.contains(o)));
  const inView = unit.querySelector('.ant-picker-cell-in-view');
  const out = [];
  for (const shell of cells) {
    const t = text(shell);
    if (t.length < 1 || t.length > 8) continue;
    const el = innermost(shell);
    let isOut = false;
    for (let a = el; a && a !== unit.parentElement; a = a.parentElement) {
      if (OUT_RE.test(clsOf(a)) || a.getAttribute('aria-disabled') === 'true') isOut = true;
      if (inView && /(?:^|\s)ant-picker-cell(?:\s|$)/.test(clsOf(a)) && !/ant-picker-cell-in-view/.test(clsOf(a))) isOut = true;
      if (a === unit) break;
    }
    out.push({ el, text: t, out: isOut });
  }
  return out;
}

export function panelView(cells) {
  const years = cells.filter((c) => readYear(c.text) !== null).length;
  if (years >= 6) return 'year';
  const days = cells.filter((c) => readDay(c.text) !== null).length;
  if (days >= 28) return 'day';
  const months = cells.filter((c) => readMonth(c.text) !== null).length;
  if (months >= 10) return 'month';
  return '';
}

function insideCell(el, cells) {
  return cells.some((c) => c.el === el || c.el.contains(el) || el.contains(c.el)) || Boolean(el.closest('td'));
}

// A head's text; a head that is a drop-down shows it as its input's value.
const headText = (el) => (el.tagName === 'INPUT' ? collapse(el.value) : text(el));

/** The unit's year and month heads: { yearEl, year, monthEl, month }. */
export function panelHeads(unit, cells) {
  const leaves = [...unit.querySelectorAll(`${HEAD_SEL}, input`)].filter((el) => {
    if (el.childElementCount) return false;
    const t = headText(el);
    return t.length >= 1 && t.length <= 12 && vis(el) && !insideCell(el, cells);
  });
  const heads = { yearEl: null, year: null, monthEl: null, month: null };
  const yearLeaf = leaves.find((el) => readYear(headText(el)) !== null);
  if (yearLeaf) {
    heads.yearEl = yearLeaf;
    heads.year = readYear(headText(yearLeaf));
  } else {
    for (const el of leaves) {
      const m = /^((?:19|20)\d{2})(?:年(\d{1,2})月|[-/.](\d{1,2}))$/.exec(bare(headText(el)));
      if (m) {
        Object.assign(heads, { yearEl: el, year: Number(m[1]), monthEl: el, month: Number(m[2] || m[3]) });
        return heads;
      }
    }
  }
  const monthLeaf = leaves.find((el) => el !== heads.yearEl && readMonth(headText(el)) !== null);
  if (monthLeaf) {
    heads.monthEl = monthLeaf;
    heads.month = readMonth(headText(monthLeaf));
  }
  return heads;
}

// A head drawn as a drop-down: its input, or a combobox.
const isListHead = (el) => el.tagName === 'INPUT' || Boolean(el.closest('[role="combobox"]'));

const BACK_WORDS = ['prev', 'left', '«', '‹', '上一', '前一'];
const FORWARD_WORDS = ['next', 'right', '»', '›', '下一', '后一'];
const YEAR_STEP_WORDS = ['super', 'd-arrow', 'double', 'fast', '«', '»', '上一年', '下一年', '前一年', '后一年', 'prev-year', 'next-year', 'decade'];

// Libraries that draw their pagers as icons name the direction on the icon inside.
const iconNames = (el) => [...el.querySelectorAll('svg, i, span')].slice(0, 4).map(clsOf).join(' ');

/** The innermost pager of the scope going back (-1) or forward (1), by a year step or not. */
export function panelPager(scope, direction, double, cells = []) {
  const words = direction < 0 ? BACK_WORDS : FORWARD_WORDS;
  const found = [...scope.querySelectorAll(PAGER_SEL)].filter((el) => {
    const t = text(el);
    if (t.length > 4 || insideCell(el, cells) || !vis(el)) return false;
    const name = `${clsOf(el)} ${el.getAttribute('aria-label') || ''} ${el.getAttribute('title') || ''} ${t} ${iconNames(el)}`.toLowerCase();
    if (!words.some((w) => name.includes(w))) return false;
    return YEAR_STEP_WORDS.some((w) => name.includes(w)) === double;
  });
  return found.filter((el) => !found.some((o) => o !== el && el.contains(o))).pop() || null;
}

/**
 * Of a range panel's two calendars, the one that shows the wanted year, else the first (the
 * last for a range's end: calendars that keep start and end apart take the end on the right).
 */
export function pickUnit(panel, wantYear, side = 'start') {
  const units = [...panel.querySelectorAll(UNIT_SEL)].filter((u) => vis(u) && panelCells(u).length);
  const inner = units.filter((u) => !units.some((o) => o !== u && u.contains(o)));
  if (inner.length < 2) return panel;
  return inner.find((u) => panelHeads(u, panelCells(u)).year === wantYear) || inner[side === 'end' ? inner.length - 1 : 0];
}

// A month's day grid runs from its 1 up to the next 1: days before and after it are the
// neighbouring months', whatever the library calls them.
function markOtherMonths(cells) {
  const days = cells.filter((c) => readDay(c.text) !== null);
  const first = days.findIndex((c) => readDay(c.text) === 1);
  if (first < 0) return;
  const next = days.findIndex((c, i) => i > first && readDay(c.text) === 1);
  days.forEach((c, i) => {
    if (i < first || (next > 0 && i >= next)) c.out = true;
  });
}

function look(control, want, side) {
  const panel = datePanels(control)[0];
  if (!panel) return null;
  const unit = pickUnit(panel, want.y, side);
  const cells = panelCells(unit);
  const view = panelView(cells);
  if (view === 'day') markOtherMonths(cells);
  return { panel, unit, cells, view, heads: panelHeads(unit, cells) };
}

// Some panels close when they lose focus: a panel click never focuses anything.
async function panelClick(el, ctx) {
  const answered = { afterChange: true, busy: layerAnimating };
  if ((await actAndSettle(() => pressAndClick(el), PANEL_CLICK_SETTLE_MS, answered)).changed) return true;
  const { result: n } = await actAndSettle(() => nativeClickClean(el), PANEL_CLICK_SETTLE_MS, answered);
  if (!n.ok) return false;
  ctx.method = 'native';
  return true;
}

const cellFor = (cells, read, n) => cells.find((c) => !c.out && read(c.text) === n) || null;

function pagerFor(s, direction, order) {
  for (const [scope, double] of order(s)) {
    const p = panelPager(scope, direction, double, s.cells);
    if (p) return p;
  }
  return null;
}

const YEAR_PAGER_ORDER = (s) => [[s.unit, true], [s.unit, false], [s.panel, true], [s.panel, false]];
const MONTH_PAGER_ORDER = (s) => [[s.unit, false], [s.panel, false]];

export function confirmButton(panel) {
  return [...panel.querySelectorAll('button, a, [role="button"]')].find((b) => vis(b)
    && CONFIRM_TEXTS.includes(text(b).toLowerCase()) && !core().isSubmitLike(describe(b))) || null;
}

/**
 * Walks an open calendar panel to the wanted parts. Resolves to { declined } when no panel with
 * a recognised view is open (the generic pick applies), else { ok, reason, method }.
 */
export async function panelPick(control, parts, side = 'start') {
  const want = Object.fromEntries(parts.map((p) => [p.p, p.n]));
  if (want.y === undefined) return { declined: true };
  const first = look(control, want, side);
  if (!first || !first.view) return { declined: true };
  const ctx = { method: 'js' };
  const done = (ok, reason = '') => ({ ok, reason, method: ctx.method });
  let yearChosen = false;
  let monthChosen = false;
  let switchFailed = false;
  let lastSig = '';
  let same = 0;
  for (let clicks = 0; clicks < MAX_PANEL_CLICKS;) {
    const s = look(control, want, side);
    // Pickers that commit on the month close themselves; a year picker closes on the year.
    if (!s && yearChosen && want.m !== undefined && !monthChosen) return { ...done(true), yearOnly: true };
    if (!s) return done(yearChosen, yearChosen ? '' : '日期面板关了但年份没选上');
    const sig = [s.view, s.heads.year, s.heads.month, ...s.cells.slice(0, 3).map((c) => c.text)].join('|');
    same = sig === lastSig ? same + 1 : 0;
    lastSig = sig;
    if (same >= 2) return done(false, '日期面板点了没反应');
    const click = async (el) => {
      clicks++;
      return panelClick(el, ctx);
    };
    if (s.view === 'year') {
      const months = s.cells.filter((c) => !c.out && readMonth(c.text) !== null);
      if (yearChosen && want.m !== undefined && months.length >= 10) {
        const cell = cellFor(s.cells, readMonth, want.m);
        if (!cell) return done(false, `月表里找不到 ${want.m} 月`);
        await click(cell.el);
        monthChosen = true;
        if (want.d === undefined) return done(true);
        continue;
      }
      const cell = cellFor(s.cells, readYear, want.y);
      if (cell) {
        await click(cell.el);
        yearChosen = true;
        if (want.m === undefined) return done(true);
        continue;
      }
      const yearCells = s.cells.filter((c) => !c.out && readYear(c.text) !== null);
      if (!yearCells.length) return done(false, '年表读不出年份');
      const dir = want.y < Math.min(...yearCells.map((c) => readYear(c.text))) ? -1 : 1;
      const pager = pagerFor(s, dir, YEAR_PAGER_ORDER);
      if (pager) {
        await click(pager);
        continue;
      }
      // A column of years without pagers shows the rest when scrolled.
      clicks++;
      if (!(await scrollList(yearCells[dir < 0 ? 0 : yearCells.length - 1].el, dir))) return done(false, '年表翻页按钮没找到');
      continue;
    }
    if (s.view === 'month' || s.view === 'day') {
      if (s.heads.year === want.y) yearChosen = true;
      else if (s.heads.year !== null) yearChosen = false;
      if (!yearChosen) {
        if (s.heads.yearEl && !switchFailed && isListHead(s.heads.yearEl)) {
          if (!(await pickFromHeadList(s.heads.yearEl, want.y, readYear, click))) switchFailed = true;
          continue;
        }
        if (s.heads.yearEl && !switchFailed) {
          await click(s.heads.yearEl);
          const after = look(control, want, side);
          if (!after || after.view !== 'year') switchFailed = true;
          continue;
        }
        if (s.heads.year === null) return done(false, '面板表头读不出年份');
        const dir = want.y < s.heads.year ? -1 : 1;
        const pager = pagerFor(s, dir, s.view === 'month' ? YEAR_PAGER_ORDER : (x) => [[x.unit, true], [x.panel, true]]);
        if (!pager) return done(false, '找不到切年的入口');
        await click(pager);
        continue;
      }
    }
    if (s.view === 'month') {
      if (want.m === undefined) return done(true);
      const cell = cellFor(s.cells, readMonth, want.m);
      if (!cell) return done(false, `月表里找不到 ${want.m} 月`);
      await click(cell.el);
      monthChosen = true;
      // A day picker goes on to its day grid after the month, and would commit a made-up day.
      if (want.d === undefined && look(control, want, side)?.view !== 'day') return done(true);
      continue;
    }
    if (s.view === 'day') {
      if (want.m !== undefined && s.heads.month !== want.m) {
        if (s.heads.monthEl && s.heads.monthEl !== s.heads.yearEl && isListHead(s.heads.monthEl)
          && (await pickFromHeadList(s.heads.monthEl, want.m, readMonth, click))) continue;
        if (s.heads.monthEl && s.heads.monthEl !== s.heads.yearEl && !isListHead(s.heads.monthEl)) {
          await click(s.heads.monthEl);
          continue;
        }
        if (s.heads.month === null) return done(false, '日历表头读不出月份');
        const pager = pagerFor(s, want.m < s.heads.month ? -1 : 1, MONTH_PAGER_ORDER);
        if (!pager) return done(false, '找不到翻月按钮');
        await click(pager);
        continue;
      }
      monthChosen = true;
      if (want.d === undefined) return done(false, '面板要选到日，档案只有年月（不编造日）');
      const cell = cellFor(s.cells, readDay, want.d);
      if (!cell) return done(false, `日历里找不到 ${want.d} 日`);
      await click(cell.el);
      const after = datePanels(control)[0];
      const ok = after && confirmButton(after);
      if (ok) await click(ok);
      return done(true);
    }
    return done(false, '认不出日期面板当前视图');
  }
  return done(false, '日期面板步数用完');
}
