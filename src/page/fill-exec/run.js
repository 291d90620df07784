// Running one planned action on the live page: validated first, by script first, natively when
// the page does not react, and read back after every step.
import { isSaveLike } from './patterns.js';
import { domDesc, inputOf, ownText, vis, sleep, core } from './dom.js';
import { setText, keyJS, escapeSafe, blurAndSettle, pressBeside, describe, TEXT_SETTLE_MS } from './primitives.js';
import { nativeType, nativeKey, nativeClickClean } from './native.js';
import { find, freshInput } from './handles.js';
import { clickStep } from './steps.js';
import { listOptions, commitText, suggestWait, suggests, findOption, awaitSuggestions } from './options.js';
import { displayOf, ownDisplay, radioChecked, isDateLike, clearPick, controlHost } from './display.js';
import { dateShownOk, looseContains } from './compare.js';
import { addStep } from './add.js';
import { dateAdaptivePick, nativeDateFill, visibleBefore } from './date-pick.js';
import { datePanels } from './date-panel.js';
import { cascadePick } from './cascade.js';
import { regionRowChoice } from './region-row.js';
import { unseenNow, UNSEEN_REASON } from './seen.js';
import { settle as settleFor, actAndSettle, waitUntil } from './wait.js';
import { layerAnimating } from '../shared/settle.js';

const OPEN_SETTLE_MS = 400;
const REOPEN_WAIT_MS = 600;
const POPUP_WAIT_MS = 1200;
const DEFAULT_WAIT_MS = 300;
const NATIVE_OPEN_SETTLE_MS = 500;
const NATIVE_TYPE_SETTLE_MS = 450;
const PICKED_SETTLE_MS = 250;
const PANEL_QUIET_MS = 150;
// Steps that write into a field or press something on the page.
const ACTING_OPS = ['fill', 'select', 'add_entry', 'click', 'open'];

let rawProfile = null;

/** The raw profile of the current fill (multi-valued keys as arrays), read for range ends. */
export function setRawProfile(profile) {
  rawProfile = profile;
}

function verifyOf(action) {
  return typeof action.verify === 'function' ? action.verify : null;
}

function readKind(action) {
  if (isDateLike(action)) return 'date';
  if (core().leafKey(action.source_ref) === 'phone') return 'phone';
  return action.kind;
}

// Empties a field whose step failed; the reason says whether that worked.
async function clearField(action, input, reason) {
  let empty;
  if (isDateLike(action)) {
    empty = await clearPick(input);
  } else {
    setText(input, '');
    await blurAndSettle(input);
    empty = !input.value;
  }
  return empty ? `${reason}（已清空）` : reason;
}

const PANEL_CLOSE_MS = 600;

// A typed date is read back once the calendar the typing opened has closed: one library shows
// the typed text until then, whether or not it took it.
async function closeTypedPanel(input, before) {
  const opened = () => datePanels(input).some((p) => !before.has(p));
  if (!opened()) return;
  pressBeside(controlHost(input));
  await waitUntil(() => !opened(), PANEL_CLOSE_MS);
}

async function runFill(action, el, done) {
  const c = core();
  const value = String(action.value ?? '');
  const settle = action.settleMs ?? TEXT_SETTLE_MS;
  const verify = verifyOf(action);
  const dateLike = isDateLike(action);
  const current = () => freshInput(action.fieldId, inputOf(el));
  const panelsBefore = new Set(dateLike ? datePanels(el) : []);
  const commit = async (lead = 0) => {
    const inp = current();
    const r = await commitText(inp, value, before, suggestWait(inp, action), { dateLike, lead });
    if (dateLike && !r.cleared) await closeTypedPanel(current(), panelsBefore);
    return r;
  };
  const readsBack = (picked) => {
    const now = current().value;
    const matches = c.readBackMatches(value, now, readKind(action)) || (picked && looseContains(now, value));
    return matches && (!verify || verify()) && (!dateLike || dateShownOk(value, now));
  };
  const before = new Set(listOptions(current()));
  // The wait for a suggestion list is the typing's settle too: both end once the page is quiet.
  setText(el, value);
  let commitResult = await commit(settle);
  if (commitResult.cleared) return done(false, 'js', commitResult.reason, { cleared: true, popup: true });
  let method = 'js';
  if (!readsBack(commitResult.picked)) {
    method = 'native';
    // Only a box that suggests reacts to the keys themselves.
    const n = await nativeType(current(), value, { insert: !suggests(current()) });
    if (!n.ok) {
      const reason = n.msg.includes('unsupported') ? '失焦后回读不一致' : n.msg;
      return done(false, method, await clearField(action, current(), reason), { cleared: true });
    }
    await settleFor(settle);
    commitResult = await commit();
    if (commitResult.cleared) return done(false, method, commitResult.reason, { cleared: true, popup: true });
    if (!readsBack(commitResult.picked)) {
      return done(false, method, await clearField(action, current(), 'readback-mismatch'), { cleared: true });
    }
  }
  const field = action.field || domDesc(current());
  const bad = c.formatCheck(field, action.source_ref, current().value, action.field?.options);
  if (bad) {
    await actAndSettle(() => setText(current(), ''), 100);
    return done(false, method, `format:${bad}（已清空）`, { cleared: true });
  }
  const extra = commitResult.picked ? { popup: true, picked: commitResult.picked } : {};
  return done(true, method, '', extra);
}

const selectValueSetter = () => Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;

async function runNativeSelect(action, sel, profile, done) {
  const c = core();
  let value = String(action.value ?? '');
  if (action.regionPart > 0) {
    const row = await regionRowChoice(sel, action);
    if (!row.option) return done(false, 'js', row.reason);
    const check = c.validateAction({ ...action, value: row.path.join('/'), transform: undefined, field: undefined }, profile);
    if (!check.ok) return done(false, 'js', `option-${check.reason}`);
    value = row.option;
  }
  const opt = [...sel.options].find((o) => o.text.trim() === value || o.value === value);
  if (!opt) return done(false, 'js', 'option-not-found');
  selectValueSetter().call(sel, opt.value);
  sel.dispatchEvent(new Event('change', { bubbles: true }));
  const texts = [...sel.options].map((o) => o.text.trim());
  const shown = sel.selectedIndex >= 0 ? sel.options[sel.selectedIndex].text.trim() : '';
  const bad = c.formatCheck(action.field || {}, action.source_ref, shown, texts);
  if (bad) {
    sel.selectedIndex = -1;
    selectValueSetter().call(sel, '');
    sel.dispatchEvent(new Event('change', { bubbles: true }));
    return done(false, 'js', `format:${bad}（已清空）`, { cleared: true });
  }
  return sel.value === opt.value ? done(true, 'js') : done(false, 'js', 'readback-mismatch');
}

const freshOptions = (el, before) => listOptions(controlHost(el)).some((o) => !before.has(o));

// A list that shows no option at all did not open, or closed again (a neighbour that was still
// closing took focus back): one more script click. Tells whether it clicked.
async function reopenIfClosed(el, before) {
  if (await waitUntil(() => freshOptions(el, before), REOPEN_WAIT_MS)) return false;
  await clickStep(el, () => true, OPEN_SETTLE_MS, () => freshOptions(el, before));
  return true;
}

// Pop-ups fade in, and on a slow machine the fading starts late: the pick waits until a panel or
// a fresh option shows, for a while, and then until the panel has drawn what it holds (a column
// of years is laid out only once it has been measured, a few frames later on a busy machine).
const popupOpen = (el, before) => datePanels(el).length > 0 || freshOptions(el, before);

async function popupShown(el, before) {
  await waitUntil(() => popupOpen(el, before), POPUP_WAIT_MS);
  await settleFor(OPEN_SETTLE_MS, { quietMs: PANEL_QUIET_MS });
}

// A transparent search input cannot take a real click; the component around it can.
function visibleControl(el) {
  return vis(el) ? el : controlHost(el);
}

async function runPopupSelect(action, el, profile, done) {
  const c = core();
  const radio = action.kind === 'radio';
  const dateLike = isDateLike(action);
  const value = String(action.value ?? '');
  const parts = value.split('/').map((p) => p.trim()).filter(Boolean);
  const control = () => find(action.fieldId) || el;
  const input = () => inputOf(control());
  if (!dateLike && (action.kind || action.field?.kind) === 'cascader') return cascadePick(el, action, profile, done);
  if (dateLike && !radio && input().value && dateShownOk(value, ownDisplay(input()))) {
    return done(true, 'js', '', { already: true });
  }
  let before = null;
  let method = 'js';
  if (!radio) {
    // A calendar still closing after the field before would pass for this control's own, and a
    // pop-up still fading out hands focus back to its own control, closing this one.
    await waitUntil(() => !datePanels(el).length && !layerAnimating(), POPUP_WAIT_MS);
    // The component's own display layers (a filter's measuring text) are no options.
    before = visibleBefore(controlHost(el));
    // Whether a pop-up opened cannot be told in general: the option search decides.
    const opened = await clickStep(el, () => true, OPEN_SETTLE_MS, () => popupOpen(el, before));
    if (dateLike) {
      await popupShown(el, before);
      return dateAdaptivePick(el, action, before, rawProfile || profile);
    }
    if (opened.method === 'native') method = 'native';
    await reopenIfClosed(control(), before);
  }
  // Only a drop-down's own filter box takes typing; a radio group's input is one of its radios.
  const typeable = () => {
    const i = input();
    return !radio && i instanceof HTMLInputElement && !i.readOnly && i.type !== 'radio' && i.type !== 'checkbox';
  };
  let typed = false;
  const giveUp = async (reason) => {
    if (typed) setText(input(), '');
    input().blur?.();
    escapeSafe(input());
    return done(false, method, reason);
  };
  let last = '';
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i];
    let strict = dateLike;
    const search = () => (radio
      ? findOption(part, null, action.source_ref, null, strict, control()) || findOption(part, null, action.source_ref, null, strict)
      : findOption(part, controlHost(control()), action.source_ref, before, strict));
    let opt = search();
    if (!opt && typeable()) {
      // Typing only filters the list; Enter would choose the first entry, not the matching one.
      setText(input(), part);
      typed = true;
      strict = true;
      await awaitSuggestions(() => Boolean(opt = search()), suggestWait(input(), action));
    }
    if (!opt && !radio && (await reopenIfClosed(control(), before))) opt = search();
    if (!opt && !radio) {
      const n = await nativeClickClean(visibleControl(control()));
      if (!n.ok) return giveUp(n.msg);
      method = 'native';
      await settleFor(NATIVE_OPEN_SETTLE_MS, { until: () => Boolean(search()), afterChange: true });
      opt = search();
      if (!opt && typeable()) {
        await nativeType(input(), part);
        typed = true;
        strict = true;
        await settleFor(NATIVE_TYPE_SETTLE_MS, { until: () => Boolean(search()) });
        opt = search();
      }
    }
    if (!opt) return giveUp('option-not-found');
    const optText = ownText(opt);
    if (optText !== part) {
      // A date's parts are checked against the whole date; one item of a list against that item.
      const itemOnly = String(action.transform ?? '').startsWith('item:') ? action.transform : undefined;
      const check = c.validateAction({ ...action, value: optText, transform: itemOnly, field: undefined }, profile);
      if (!check.ok) return giveUp(`option-${check.reason}`);
    }
    const lastPart = i === parts.length - 1;
    const verify = !lastPart ? null : radio
      ? () => radioChecked(control()) === optText
      : () => (!opt.isConnected || !vis(opt)) && looseContains(displayOf(control()), optText);
    const r = await clickStep(opt, verify, action.after);
    if (r.method === 'native') method = 'native';
    if (!r.ok) return done(false, method, r.reason || 'click-failed');
    last = optText;
  }
  await settleFor(PICKED_SETTLE_MS);
  if (!radio) input().blur?.();
  if (radio && dateLike && !dateShownOk(value, ownDisplay(control()))) {
    const cleared = await clearPick(control());
    return done(false, method, `日期回读对不上${cleared ? '（已清空）' : '（请手动改）'}`);
  }
  const shown = radio ? radioChecked(control()) : displayOf(control());
  const readOk = radio ? shown === last : c.readBackMatches(last, shown, 'select');
  if (!readOk) return done(false, method, 'readback-mismatch');
  const options = action.kind === 'cascader' ? undefined : action.field?.options;
  const bad = c.formatCheck(action.field || {}, action.source_ref, radio ? shown : last, options);
  if (bad) return done(false, method, `format:${bad}（请手动改）`);
  return done(true, method);
}

async function runInner(action, profile) {
  const c = core();
  const done = (ok, method, reason = '', extra = {}) => ({
    fieldId: action.fieldId ?? action.field?.id ?? '', op: action.op, ok, method, reason, ...extra,
  });
  let a = action;
  if (a.op === 'key' && !a.field) a = { ...a, field: domDesc(document.activeElement) };
  const target0 = find(a.target) || find(a.fieldId);
  if (a.op === 'fill' && !a.field && target0) a = { ...a, field: domDesc(inputOf(target0)) };
  const check = c.validateAction(a, profile);
  if (!check.ok) return done(false, 'js', check.reason, { rejected: true });
  const verify = verifyOf(a);
  if (a.op === 'wait') {
    await sleep(a.ms ?? DEFAULT_WAIT_MS);
    return done(true, 'js');
  }
  if (a.op === 'key') {
    const after = a.after ?? DEFAULT_WAIT_MS;
    await actAndSettle(() => keyJS(a.key), after, { until: verify });
    if (!verify || verify()) return done(true, 'js');
    const { result: n } = await actAndSettle(() => nativeKey(a.key), after, { until: verify });
    return n.ok && verify() ? done(true, 'native') : done(false, 'native', n.ok ? 'verify-failed' : n.msg);
  }
  const el = target0;
  if (!el) return done(false, 'js', 'not-found');
  if (c.isSubmitLike(describe(el))) return done(false, 'js', 'blocked-submit');
  // Judged again right before the step: a field can be hidden or covered after the scan.
  if (ACTING_OPS.includes(a.op)) {
    const why = await unseenNow(el, a.kind || a.field?.kind);
    if (why) return done(false, 'js', UNSEEN_REASON, { unseen: why });
  }
  if (a.op === 'add_entry') {
    const r = await addStep(el, a);
    return done(r.ok, r.method, r.reason, { added: r.added, modal: r.modal, dlg: r.dlg, block: r.block });
  }
  if (a.op === 'click' || a.op === 'open') {
    if (a.op === 'click' && isSaveLike(ownText(el))) return done(false, 'js', 'blocked-save');
    const r = await clickStep(el, verify, a.after);
    return done(r.ok, r.method, r.reason);
  }
  const inp = inputOf(el);
  if ((a.op === 'fill' || a.op === 'select') && inp.tagName === 'INPUT' && ['date', 'month', 'datetime-local'].includes(inp.type)) {
    return nativeDateFill(inp, a, rawProfile || profile);
  }
  if (a.op === 'fill') return runFill(a, el, done);
  if (a.op === 'select' && inp.tagName === 'SELECT') return runNativeSelect(a, inp, profile, done);
  if (a.op === 'select') return runPopupSelect(a, el, profile, done);
  return done(false, 'js', 'unknown-op');
}

/** Runs one action; never throws for page reasons. */
export async function run(action, profile) {
  try {
    return await runInner(action || {}, profile);
  } catch (err) {
    return {
      fieldId: action?.fieldId ?? '', op: action?.op, ok: false, method: 'js', reason: `执行异常：${err?.message ?? err}`,
    };
  }
}
