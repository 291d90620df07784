// Cascaders walked level by level. A click on an option shows the next level as a new column of
// the pop-up; each level takes the option that names the next part of the profile's text (the
// core's regionStep). A level the text does not reach is never chosen: the walk stops there only
// where the library lets a choice stop (the display already shows it, or a radio beside the
// option commits it), and otherwise leaves the control empty.
import { clsOf, vis, inputOf, core } from './dom.js';
import { escapeSafe } from './primitives.js';
import { clickStep } from './steps.js';
import { nativeClickClean } from './native.js';
import { listOptions, optionText } from './options.js';
import { displayOf, controlHost, clearPick } from './display.js';
import { visibleBefore } from './date-pick.js';
import { find } from './handles.js';
import { looseNorm } from './compare.js';
import { settle, waitUntil } from './wait.js';

const COLUMN_SEL = '[role="menu"], [role="listbox"], [role="tree"], [role="group"], ul, ol';
const COLUMN_CLASS_RE = /menu|Menu|column|Column/;
const ROW_SEL = 'li, [role="menuitem"], [role="menuitemradio"], [role="menuitemcheckbox"], [role="option"], [role="treeitem"]';
const STOP_SEL = 'input[type="radio"], input[type="checkbox"], [role="radio"], [role="checkbox"], [class*="radio"], [class*="checkbox"]';
const OPEN_SETTLE_MS = 400;
const LEVEL_WAIT_MS = 1500;
const PICKED_SETTLE_MS = 250;
const MAX_LEVELS = 6;
export const TOO_SHALLOW = '地区要选到下一级，档案只到「';

function columnOf(opt) {
  const listed = opt.closest(COLUMN_SEL);
  if (listed) return listed;
  for (let a = opt.parentElement; a && a !== document.body; a = a.parentElement) {
    if (COLUMN_CLASS_RE.test(clsOf(a))) return a;
  }
  return opt.parentElement;
}

/** The pop-up's columns that were not showing before it opened, left to right: [[option]]. */
export function cascadeColumns(host, before) {
  const byColumn = new Map();
  for (const o of listOptions(host)) {
    if (before.has(o)) continue;
    const col = columnOf(o);
    if (!byColumn.has(col)) byColumn.set(col, []);
    byColumn.get(col).push(o);
  }
  return [...byColumn.entries()]
    .sort(([a], [b]) => a.getBoundingClientRect().left - b.getBoundingClientRect().left)
    .map(([, options]) => options);
}

/** Whether the display shows the path's names in order. */
export function showsPath(display, path) {
  const d = looseNorm(display);
  let at = 0;
  for (const part of path) {
    const i = d.indexOf(looseNorm(part), at);
    if (i < 0) return false;
    at = i + looseNorm(part).length;
  }
  return path.length > 0;
}

async function until(pred, ms = LEVEL_WAIT_MS) {
  return (await waitUntil(pred, ms)) || pred();
}

/** Walks the cascader `el` to the action's text; resolves to a step result through `done`. */
export async function cascadePick(el, action, profile, done) {
  const c = core();
  const control = () => find(action.fieldId) || el;
  const host = () => controlHost(control());
  const shown = () => displayOf(control());
  const shownBefore = shown();
  const before = visibleBefore(host());
  const cols = () => cascadeColumns(host(), before);
  let method = 'js';
  const path = [];

  const fail = async (reason) => {
    escapeSafe(inputOf(control()));
    inputOf(control()).blur?.();
    // A level the walk chose may have been committed already.
    const cleared = showsPath(shown(), path.slice(0, 1)) && !showsPath(shownBefore, path.slice(0, 1))
      && (await clearPick(control()));
    return done(false, method, cleared ? `${reason}（已清空）` : reason);
  };
  const allowed = (names) => c.validateAction({ ...action, value: names.join('/'), transform: undefined, field: undefined }, profile);

  // Some pop-ups open on focus and close again on the click that follows: one more click.
  for (let i = 0; i < 2 && !cols().length; i++) {
    await clickStep(el, () => true, OPEN_SETTLE_MS, () => cols().length > 0);
    await until(() => cols().length > 0);
  }
  if (!cols().length) {
    const n = await nativeClickClean(vis(el) ? el : host());
    if (!n.ok) return fail(n.msg);
    method = 'native';
    if (!(await until(() => cols().length > 0))) return fail('option-not-found');
  }

  let rest = String(action.value ?? '');
  for (let level = 0; level < MAX_LEVELS; level++) {
    const exhausted = path.length > 0 && !c.regionText(rest);
    // The next level shows as a new column; a leaf closes the pop-up (or, with nothing left to
    // choose, the display shows the choice already).
    await until(() => cols().length > level || (exhausted && showsPath(shown(), path)));
    const now = cols();
    if (now.length <= level) break;
    const options = now[level];
    const texts = options.map(optionText);
    const step = c.regionStep(rest, texts, path[path.length - 1]);
    if (!step) {
      if (!exhausted) return fail('option-not-found');
      if (showsPath(shown(), path)) break;
      const stopped = await stopHere(path, now[level - 1], texts, shown);
      if (stopped) break;
      return fail(`${TOO_SHALLOW}${path.join('/')}」（不编造）`);
    }
    const check = allowed([...path, step.option]);
    if (!check.ok) return fail(`option-${check.reason}`);
    const opt = options[texts.indexOf(step.option)];
    const deeper = () => !opt.isConnected || !vis(opt) || cols().length > level + 1 || showsPath(shown(), [...path, step.option]);
    const r = await clickStep(opt, deeper, action.after);
    if (r.method === 'native') method = 'native';
    if (!r.ok) return fail(r.reason || 'click-failed');
    path.push(step.option);
    rest = step.rest;
  }
  await settle(PICKED_SETTLE_MS);
  if (cols().length) escapeSafe(inputOf(control()));
  inputOf(control()).blur?.();
  if (!showsPath(shown(), path)) return fail('readback-mismatch');
  return done(true, method);
}

// A library that lets a choice stop short of its last level puts a radio (or check box) beside
// each option: the chosen option's own is pressed.
async function stopHere(path, previousColumn, texts, shown) {
  const last = path[path.length - 1];
  const opt = (previousColumn || []).find((o) => optionText(o) === last);
  const row = opt && (opt.closest(ROW_SEL) || opt.parentElement);
  const box = row && [...row.querySelectorAll(STOP_SEL)].find((b) => vis(b) || vis(b.closest('label') || b));
  if (!box || !texts.length) return false;
  const r = await clickStep(box.closest('label') || box, () => showsPath(shown(), path));
  return r.ok;
}
