// The adaptive date pick: after a date control is opened, read what it shows and choose year,
// month and day as it allows; never a part the profile lacks. Every pick is read back.
import { collapse, clsOf, vis, isOwn, inputOf, core } from './dom.js';
import { setText, escapeSafe, blurAndSettle, pressAndClick } from './primitives.js';
import { clickStep } from './steps.js';
import { listOptions, optionText } from './options.js';
import { ownDisplay, clearPick } from './display.js';
import { dateShownOk } from './compare.js';
import { datePartsOf, withProfileDay } from './date-parts.js';
import { panelPick, datePanels, confirmButton } from './date-panel.js';
import { isSplitDate, rangeControlOf, isOneBoxRange } from './fields.js';
import { freshInput } from './handles.js';
import { settle, actAndSettle, waitUntil } from './wait.js';

const PART_NAMES = { y: 'year', m: 'month', d: 'day' };
const PANEL_CLOSE_WAIT_MS = 800;
const PANEL_CONFIRM_SETTLE_MS = 300;
const TYPED_SETTLE_MS = 300;
const CHOSEN_SETTLE_MS = 150;
const MAX_SEARCHES = 20;
const MAX_PAGES = 15;
const PAGER_SEL = 'button, [role="button"], a, span, i, td, div, li';
const PAGER_TEXTS = ['«', '»', '‹', '›', '‹‹', '»»', '<', '>', '上一页', '下一页', 'prev', 'next', 'previous'];
const BACK_RE = /‹|«|上一页|prev|previous/i;
const POPUP_CLASS_RE = /panel|popup|dropdown|picker/i;

function pagerCandidates(control) {
  const found = [...document.querySelectorAll(PAGER_SEL)].filter((el) => {
    const t = collapse(el.textContent);
    if (t.length > 6 || (control && control.contains(el)) || el.querySelector('input')) return false;
    const named = PAGER_TEXTS.includes(t.toLowerCase()) || /prev|next|previous/i.test(`${clsOf(el)} ${el.getAttribute('aria-label') || ''}`);
    return named && !isOwn(el) && vis(el);
  });
  return found.filter((el) => !found.some((o) => o !== el && el.contains(o)));
}

/** What was visible before the control was opened: options and pagers of other controls. */
export function visibleBefore(control) {
  return new Set([...listOptions(control), ...pagerCandidates(control)]);
}

export function findDatePager(wantYear, before, control) {
  const pagers = pagerCandidates(control).filter((p) => !before.has(p));
  if (!pagers.length) return null;
  let popup = pagers[0].parentElement;
  while (popup && popup !== document.body && !POPUP_CLASS_RE.test(clsOf(popup))) popup = popup.parentElement;
  const current = Number(/(?:19|20)\d{2}/.exec(popup ? popup.textContent : '')?.[0] || 0);
  const isBack = (p) => BACK_RE.test(`${p.textContent} ${clsOf(p)} ${p.getAttribute('aria-label') || ''}`);
  if (wantYear && current && wantYear < current) return pagers.find(isBack) || pagers[pagers.length - 1];
  return pagers.find((p) => !isBack(p)) || pagers[0];
}

// Option lists of years, months and days (drop-downs rather than calendars). A range's end
// is chosen in the later of two lists that offer the same number.
async function genericPick(control, parts, before, action, side = 'start') {
  const c = core();
  const input = inputOf(control);
  const wantYear = parts.find((p) => p.p === 'y')?.n;
  let chosen = 0;
  let method = 'js';
  for (let i = 0; i < parts.length; i++) {
    const { n, p } = parts[i];
    let found = null;
    let pages = 0;
    for (let s = 0; s < MAX_SEARCHES && !found; s++) {
      const hits = listOptions(control).filter((o) => !before.has(o) && c.dateNumEquiv(n, PART_NAMES[p], optionText(o)));
      found = (side === 'end' ? hits[hits.length - 1] : hits[0]) || null;
      if (found) break;
      const pager = pages < MAX_PAGES ? findDatePager(wantYear, before, control) : null;
      if (pager) {
        pages++;
        await clickStep(pager, () => true, 250);
        continue;
      }
      const typeable = input instanceof HTMLInputElement && !input.readOnly;
      if (i === parts.length - 1 && typeable && !input.value.includes(String(n))) {
        await actAndSettle(() => setText(input, String(n)), TYPED_SETTLE_MS);
        continue;
      }
      break;
    }
    if (!found) {
      if (chosen > 0) break;
      escapeSafe(input);
      return { ok: false, method, reason: `日期面板/列表里找不到「${n}」（可能是别处的弹层）` };
    }
    const r = await clickStep(found, () => true, action.after ?? 300);
    if (r.method === 'native') method = 'native';
    if (!r.ok) return { ok: false, method, reason: r.reason || 'click-failed' };
    chosen++;
    await settle(CHOSEN_SETTLE_MS);
  }
  return { ok: true, method, reason: '' };
}

// The profile's end of the range whose start `action` fills, or null (an ongoing end).
function rangeEnd(action, raw) {
  const ref = String(action.source_ref ?? '');
  if (!ref.endsWith('.start')) return null;
  const end = core().resolveRef(raw, ref.replace(/\.start$/, '.end'));
  return core().isDateValue(end) ? String(end) : null;
}

// A range's end is chosen in the same opening as its start, from the same profile entry.
async function pickRangeEnd(control, action, parts, raw, before) {
  const input = inputOf(control);
  const range = rangeControlOf(input);
  const inputs = range ? [...range.querySelectorAll('input')] : [];
  const oneBox = isOneBoxRange(input);
  if (!oneBox && (inputs.length !== 2 || inputs[0] !== input || !datePanels(control).length)) return null;
  const end = rangeEnd(action, raw);
  // Half a range voids the whole range in one library: an ongoing end is left to the user.
  if (!end) return null;
  const nums = (end.match(/\d+/g) || []).map(Number);
  const endParts = parts.map((p, i) => ({ n: nums[i], p: p.p })).filter((p) => p.n !== undefined);
  const r = await panelPick(control, endParts, 'end');
  return oneBox && r.declined ? genericPick(control, endParts, before, action, 'end') : r;
}

// A panel that waits for its own confirm once the date (or both ends of a range) is chosen.
async function confirmPanel(control) {
  const panel = datePanels(control)[0];
  const ok = panel && confirmButton(panel);
  if (!ok) return;
  await actAndSettle(() => pressAndClick(ok), PANEL_CONFIRM_SETTLE_MS, { until: () => !datePanels(control).length });
}

const HALF_RANGE = '起止时间在同一个框里，两端没能都按档案选上';
const numberCount = (s) => (String(s ?? '').match(/\d+/g) || []).length;

/**
 * Picks a date in a control that is already open. `before` is what was visible before it
 * opened; `raw` the raw profile (a range's end is read there). Resolves to a step result.
 */
export async function dateAdaptivePick(control, action, before, raw) {
  const c = core();
  const field = action.field || {};
  const input = inputOf(control);
  const result = (ok, method, reason = '') => ({ fieldId: action.fieldId ?? field.id ?? '', op: action.op, ok, method, reason });
  const split = field.splitDate ?? isSplitDate(input);
  const parts = datePartsOf(action.value, action.transform, field.placeholder || input.getAttribute('placeholder'), split);
  if (!parts.length) return result(false, 'js', `日期面板/列表里找不到「${action.value}」（可能是别处的弹层）`);
  const rawValue = c.resolveRef(raw, action.source_ref);
  const panelParts = withProfileDay(parts, c.isDateValue(rawValue) ? rawValue : '', split);
  const oneBox = isOneBoxRange(input);
  let r = await panelPick(control, panelParts);
  if (r.declined) {
    r = await genericPick(control, parts, before, action);
    if (r.ok && oneBox) {
      const end = await pickRangeEnd(control, action, parts, raw, before);
      if (!end || !end.ok) r = { ok: false, method: r.method, reason: HALF_RANGE };
    }
  } else if (r.ok) {
    const end = await pickRangeEnd(control, action, panelParts, raw, before);
    if (end && !end.declined && end.method === 'native') r.method = 'native';
    // Half a range is never confirmed: choosing it alone voids the range in one library.
    const half = rangeControlOf(input) && String(action.source_ref ?? '').endsWith('.start') && (!end || end.declined || !end.ok);
    if (!half) await confirmPanel(control);
  }
  const method = r.method || 'js';
  if (!r.ok) {
    const cleared = await clearPick(freshInput(action.fieldId, input));
    return result(false, method, r.reason + (cleared ? '（已清空）' : ''));
  }
  // A picker that is still closing hands focus back to its input afterwards, which would
  // close the next control's pop-up: the pick ends when its panel is gone.
  await waitUntil(() => !datePanels(control).length, PANEL_CLOSE_WAIT_MS);
  const now = freshInput(action.fieldId, input);
  await blurAndSettle(now);
  const shown = now.value || ownDisplay(now);
  // A control that took the year alone shows the year alone.
  const value = r.yearOnly ? String(panelParts[0].n) : String(action.value ?? '');
  const agrees = dateShownOk(value, shown) || (numberCount(value) === 3 && dateShownOk(value.slice(0, 7), shown));
  // One box shows both ends: the start and the profile's end, in that order.
  if (oneBox) {
    const end = rangeEnd(action, raw);
    const both = agrees && end && dateShownOk(`${value} ${end}`, shown);
    if (!both) {
      const cleared = await clearPick(now);
      return result(false, method, `${HALF_RANGE}（显示「${shown}」，${cleared ? '已清空' : '请手动改'}）`);
    }
    return result(true, method);
  }
  if (!agrees) {
    const cleared = await clearPick(now);
    return result(false, method, `日期回读对不上（显示「${shown}」，${cleared ? '已清空' : '请手动改'}）`);
  }
  const bad = c.formatCheck(field, action.source_ref, shown, field.options);
  if (bad) return result(false, method, `format:${bad}（请手动改）`);
  return result(true, method);
}

const pad2 = (n) => String(n).padStart(2, '0');

/** A native date or month input, set to the profile date; no day is ever made up. */
export async function nativeDateFill(input, action, raw) {
  const c = core();
  const result = (ok, reason = '') => ({ fieldId: action.fieldId ?? action.field?.id ?? '', op: action.op, ok, method: 'js', reason });
  const rawValue = c.resolveRef(raw, action.source_ref);
  const nums = String(c.isDateValue(rawValue) ? rawValue : action.value ?? '').match(/\d+/g) || [];
  const type = (input.type || '').toLowerCase();
  let value = null;
  if (type === 'month' && nums.length >= 2) value = `${nums[0]}-${pad2(nums[1])}`;
  if (type === 'date' && nums.length >= 3) value = `${nums[0]}-${pad2(nums[1])}-${pad2(nums[2])}`;
  if (type === 'date' && nums.length === 2) return result(false, '日期框要到日，档案只有年月（不编造日），请手动选');
  if (value === null) return result(false, `原生 ${type} 框暂不支持`);
  setText(input, value);
  await blurAndSettle(input);
  return input.value === value ? result(true) : result(false, `原生日期框没接受「${value}」`);
}

