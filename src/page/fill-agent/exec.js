// Carrying out one action on the control, with the pauses components need to react, and reading
// the result back.
import {
  sleep, vis, textOf, inputOfRoot, setNativeValue,
} from './dom.js';
import { norm, readsLikeSubmit, valueText } from './text.js';
import { pickBucket } from './quantity.js';
import { optionMatches, dateParts, exactDateText, PARTS } from './values.js';
import { isMulti, itemsOf, partWanted } from './task.js';
import { findCandidates, findPager, observe, addedOf } from './observe.js';

const PAUSE = {
  open: 300, type: 150, clear: 100, candidates: 120, read: 120, click: 250, pager: 250, blur: 250, leave: 250,
};
const WAIT_CANDIDATES_MS = 2500;
const READBACK_GRACE_MS = 1000;
const POLL_MS = 100;
// A menu drawn inside the control would pollute what it shows, and a date panel shows a month
// it has not taken yet.
const LEAVE_FIRST = ['select', 'range_select', 'date_part', 'multi_select', 'date_panel'];

const ok = () => ({ ok: true, reason: '' });
const fail = (reason) => ({ ok: false, reason });

function centre(el) {
  const r = el.getBoundingClientRect();
  return { clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 };
}

const focusable = (el) => el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement || el.isContentEditable;

/** What a pointer's click fires, focusing only what takes text: a focused candidate would close many pop-ups. */
export async function defaultClick(el) {
  const base = { bubbles: true, cancelable: true, composed: true, button: 0, view: window, ...centre(el) };
  const pointer = { pointerId: 1, pointerType: 'mouse', isPrimary: true };
  el.dispatchEvent(new PointerEvent('pointerdown', { ...base, ...pointer, buttons: 1 }));
  el.dispatchEvent(new MouseEvent('mousedown', { ...base, buttons: 1 }));
  if (focusable(el)) el.focus({ preventScroll: true });
  el.dispatchEvent(new PointerEvent('pointerup', { ...base, ...pointer, buttons: 0 }));
  el.dispatchEvent(new MouseEvent('mouseup', { ...base, buttons: 0 }));
  el.click();
}

export async function defaultType(input, text) {
  if (!(input instanceof HTMLInputElement || input instanceof HTMLTextAreaElement)) return;
  input.focus({ preventScroll: true });
  setNativeValue(input, text);
  input.dispatchEvent(new InputEvent('input', { bubbles: true, data: text, inputType: 'insertText' }));
  input.dispatchEvent(new Event('change', { bubbles: true }));
}

export async function defaultLeave(input) {
  input?.blur?.();
  document.activeElement?.blur?.();
}

function setValue(input, text) {
  if (!(input instanceof HTMLInputElement || input instanceof HTMLTextAreaElement)) return;
  setNativeValue(input, text);
  input.dispatchEvent(new InputEvent('input', { bubbles: true, data: text, inputType: text ? 'insertText' : 'deleteContentBackward' }));
  input.dispatchEvent(new Event('change', { bubbles: true }));
}

const submitLike = (el) => (el instanceof HTMLInputElement && el.type === 'submit')
  || (Boolean(el.closest('button, [role="button"]')) && readsLikeSubmit(textOf(el.closest('button, [role="button"]'))));

// An icon drawn in SVG is clicked through the element that holds it.
const htmlOf = (el) => {
  let e = el;
  while (e && !(e instanceof HTMLElement)) e = e.parentElement;
  return e;
};

async function click(el, env) {
  const target = htmlOf(el);
  if (!target) return fail('option-not-found');
  if (submitLike(target)) return fail('blocked-submit-like');
  await (env?.click ?? defaultClick)(target);
  return ok();
}

export const leave = (input, env) => (env?.blur ?? defaultLeave)(input);

const numbersIn = (text) => (String(text ?? '').match(/\d+/g) ?? []).map(Number);

/** Whether the control shows what the task wanted, after the picks in `progress`. */
export function checkReadback(task, obs, progress = {}) {
  const value = valueText(task?.value);
  const picked = progress.picked ?? '';
  const pickedItems = progress.items ?? [];
  const parts = progress.parts ?? {};
  const shownNums = numbersIn(`${obs.inputValue} ${obs.shown}`);
  const tags = (obs.tags ?? []).map(norm);
  switch (task?.kind) {
    case 'date_split': {
      const date = dateParts(value) ?? {};
      const present = PARTS.filter((p) => date[p] !== undefined);
      const done = present.filter((p) => parts[p]);
      if (!done.length) return false;
      const checked = done.length === present.length ? present : done;
      return checked.every((p) => shownNums.includes(date[p]));
    }
    case 'date_panel': {
      const date = dateParts(value);
      return Boolean(date && parts.m) && shownNums.includes(date.y) && shownNums.includes(date.m);
    }
    case 'multi_suggest': {
      const items = itemsOf(task);
      if (!pickedItems.length) return false;
      const all = pickedItems.length >= items.length;
      if (all) return items.every((i) => (obs.tags ?? []).some((t) => optionMatches('text', i, t))) && tags.length === items.length;
      return pickedItems.every((p) => tags.includes(norm(p)));
    }
    case 'date_part':
      return Boolean(picked) && shownNums.includes(partWanted(task));
    case 'multi_select': {
      if (!pickedItems.length) return false;
      const hay = norm(`${(obs.tags ?? []).join('|')}${obs.shown}${obs.inputValue}`);
      return pickedItems.every((p) => hay.includes(norm(p)));
    }
    case 'suggest':
      return Boolean(picked) && (norm(obs.inputValue) === norm(picked) || norm(obs.inputValue) === norm(value)
        || optionMatches('text', value, obs.inputValue));
    default:
      return Boolean(picked) && (norm(`${obs.inputValue}${obs.shown}`).includes(norm(picked))
        || optionMatches('text', picked, obs.inputValue));
  }
}

/**
 * The control after a click on a multi control's option, once its tags have changed from
 * `tagsBefore` or a short while has passed: a component on a busy page redraws late.
 */
export async function afterPick(root, task, tagsBefore) {
  let obs = observe(root, task, null);
  for (let t = 0; obs.tags.length === tagsBefore.length && t < READBACK_GRACE_MS; t += POLL_MS) {
    await sleep(POLL_MS);
    obs = observe(root, task, null);
  }
  return obs;
}

/** Whether every part of the task is picked: then a good read-back ends the field. */
export function finished(task, progress = {}) {
  const parts = progress.parts ?? {};
  if (task?.kind === 'date_split') {
    const date = dateParts(valueText(task.value)) ?? {};
    return PARTS.every((p) => date[p] === undefined || parts[p]);
  }
  if (task?.kind === 'date_panel') return Boolean(parts.m);
  if (isMulti(task)) return (progress.items ?? []).length >= itemsOf(task).length;
  return true;
}

/**
 * A native list box set in one step: { ok, low, reason, text }. Ranges take their bucket, date
 * parts their number, anything else the option equal to the value or, less sure, one naming it.
 */
export function nativeSelectFill(sel, task) {
  const value = valueText(task?.value);
  const opts = [...sel.options].filter((o) => !o.disabled && o.value !== '').map((o) => ({ o, text: o.text.trim() }));
  let hit = null;
  let low = false;
  if (task.kind === 'range_select') {
    const pick = pickBucket(value, opts.map((x) => x.text));
    hit = pick.choice === null ? null : opts.find((x) => x.text === pick.choice);
    low = Boolean(hit) && (!pick.exact || pick.ambiguous);
    if (!hit) hit = opts.find((x) => norm(x.text) === norm(value)) ?? null;
  } else if (task.kind === 'date_part') {
    const part = task.part || 'y';
    const want = partWanted(task);
    hit = opts.find((x) => optionMatches(part, want, x.text)) ?? null;
    low = Boolean(hit) && !exactDateText(hit.text, want);
  } else {
    hit = opts.find((x) => norm(x.text) === norm(value)) ?? null;
    if (!hit) {
      hit = opts.find((x) => optionMatches('text', value, x.text)) ?? null;
      low = Boolean(hit);
    }
  }
  if (!hit) return { ok: false, low: false, reason: 'no-matching-option', text: '' };
  setNativeValue(sel, hit.o.value);
  sel.dispatchEvent(new Event('input', { bubbles: true }));
  sel.dispatchEvent(new Event('change', { bubbles: true }));
  return sel.value === hit.o.value
    ? { ok: true, low, reason: '', text: hit.text }
    : { ok: false, low: false, reason: 'readback-mismatch', text: hit.text };
}

/** A native list box of several values: each item's option chosen (equal, else naming it: low). */
export function nativeMultiFill(sel, items) {
  const opts = [...sel.options].filter((o) => !o.disabled && o.value !== '');
  let low = false;
  const chosen = [];
  for (const item of items) {
    let hit = opts.find((o) => norm(o.text) === norm(item));
    if (!hit) {
      hit = opts.find((o) => optionMatches('text', item, o.text.trim()));
      low = low || Boolean(hit);
    }
    if (!hit) return { ok: false, low: false, reason: 'no-matching-option', picked: 0 };
    chosen.push(hit);
  }
  for (const o of opts) o.selected = chosen.includes(o);
  sel.dispatchEvent(new Event('input', { bubbles: true }));
  sel.dispatchEvent(new Event('change', { bubbles: true }));
  const ok = chosen.every((o) => o.selected);
  return { ok, low: ok && low, reason: ok ? '' : 'readback-mismatch', picked: ok ? chosen.length : 0 };
}

function optionElement(action, root, ctx) {
  const known = ctx?.candMap?.get(action.id);
  if (known && known.el.isConnected && textOf(known.el) === action.text) return known.el;
  const fresh = findCandidates(root, ctx?.before ?? null, addedOf(ctx));
  return fresh.filter((el) => textOf(el) === action.text).at(-1) ?? null;
}

/**
 * Runs one guarded action on the control: { ok, reason }. `ctx` is the field context, `env`
 * the executor's click, type and blur (defaults: script events), `progress` the picks so far.
 */
export async function execAction(action, {
  root, task, ctx = null, env = null, progress = {},
}) {
  const input = inputOfRoot(root);
  switch (action.op) {
    case 'open': {
      const part = task?.kind === 'date_part' ? task.part : action.part;
      const target = (part && root.querySelector?.(`input[data-part="${part}"]`)) || input;
      const r = await click(vis(target) ? target : root, env);
      if (r.ok) await sleep(PAUSE.open);
      return r;
    }
    case 'type':
      if (isMulti(task) && input?.value) setValue(input, '');
      await (env?.type ?? defaultType)(input, String(action.text ?? ''));
      await sleep(PAUSE.type);
      return ok();
    case 'clear':
      setValue(input, '');
      await sleep(PAUSE.clear);
      return ok();
    case 'wait_candidates':
      for (let t = 0; t <= WAIT_CANDIDATES_MS; t += POLL_MS) {
        if (observe(root, task, ctx).options.length) {
          await sleep(PAUSE.candidates);
          return ok();
        }
        await sleep(POLL_MS);
      }
      return fail('no-candidates');
    case 'read_options':
    case 'read_panel':
      await sleep(PAUSE.read);
      return ok();
    case 'click_option': {
      if (!action.text) return fail(action.reason || 'no-match');
      const el = optionElement(action, root, ctx);
      if (!el) return fail('option-not-found');
      const r = await click(el, env);
      if (r.ok) await sleep(PAUSE.click);
      return r;
    }
    case 'click_pager': {
      const el = findPager(action.dir, root);
      if (!el) return fail('pager-not-found');
      const r = await click(el, env);
      if (r.ok) await sleep(PAUSE.pager);
      return r;
    }
    case 'blur':
      await leave(input, env);
      await sleep(PAUSE.blur);
      return ok();
    case 'readback':
    case 'done':
      if (LEAVE_FIRST.includes(task?.kind)) {
        await leave(input, env);
        await sleep(PAUSE.leave);
      }
      // A component on a busy page may show what it took a little later.
      for (let t = 0; ; t += POLL_MS) {
        if (checkReadback(task, observe(root, task, null), progress)) return ok();
        if (t >= READBACK_GRACE_MS) return fail('readback-mismatch');
        await sleep(POLL_MS);
      }
    case 'give_up':
      return fail(action.reason || 'give_up');
    default:
      return fail('unknown-op');
  }
}
