// The field loop: observe, decide, guard, act, read back, until the control holds the value or the
// steps and retries run out. A failing field is left empty and unfocused; nothing is ever pressed
// to close it (no Escape, no click), so nothing is saved or submitted by it.
import {
  sleep, vis, inputOfRoot, setNativeValue, clsOf,
} from './dom.js';
import { valueText, norm } from './text.js';
import {
  isMulti, itemsOf, POPUP_KINDS,
} from './task.js';
import { optionMatches } from './values.js';
import { isIdentityTask } from './identity.js';
import { guardAction } from './guard.js';
import { animationsSettled } from '../shared/settle.js';
import { makeRuleDecide } from './rules.js';
import { snapshotVisible, watchAdded, observe } from './observe.js';
import {
  execAction, nativeSelectFill, nativeMultiFill, finished, leave, afterPick,
} from './exec.js';

export const MAX_STEPS = 24;
export const RETRIES = 2;
const PLAIN_DECIDE_MS = 8000;
const SETTLE_AFTER_MS = 150;
const CLEANUP_MS = 200;
const PRODUCERS = ['open', 'type', 'clear'];
const MAX_SCROLLS = 30;
const SCROLL_SETTLE_MS = 150;
const NATIVE_KINDS = ['range_select', 'select', 'date_part'];
const LIMIT_RE = /(?:最多选择|最多选|最多|至多|限选|不超过)\s*(\d+)\s*(?:个|项|城市|地点|处)?/;

function findRoot(task) {
  const r = task?.root;
  if (r?.nodeType === 1) return r.isConnected ? r : null;
  if (typeof r === 'string' && r) {
    try {
      return document.querySelector(r);
    } catch {
      return null;
    }
  }
  const key = String(task?.key ?? '').replace(/["'\\]/g, '');
  return key ? document.querySelector(`[data-field="${key}"]`) : null;
}

/** The most items a multi control takes: the task's `max`, else what its label or placeholder says. */
export function limitOf(task) {
  if (Number.isInteger(task?.max) && task.max > 0) return task.max;
  const m = LIMIT_RE.exec(`${task?.label ?? ''} ${task?.ph ?? ''}`);
  return m && Number(m[1]) > 0 ? Number(m[1]) : null;
}

// A visible native list box: the root itself or inside it.
function nativeListBox(root) {
  const sel = root instanceof HTMLSelectElement ? root : root.querySelector('select');
  return sel && vis(sel) ? sel : null;
}

export const SINGLE_CHOICE = 'single-choice';
const MULTIPLE_RE = /multiple|tag/i;

// Whether a control takes several values: it says so in its classes or its ARIA, or the list it
// opened does (some libraries mark only their pop-up).
function takesSeveral(root, ctx) {
  const own = [root, ...root.querySelectorAll('*')];
  if (own.some((el) => MULTIPLE_RE.test(clsOf(el)) || el.getAttribute('aria-multiselectable') === 'true')) return true;
  for (const { el } of ctx.candMap?.values() ?? []) {
    for (let a = el; a && a !== document.body; a = a.parentElement) {
      if (/multiple/i.test(clsOf(a)) || a.getAttribute('aria-multiselectable') === 'true') return true;
    }
  }
  return false;
}

function scrollable(el) {
  const s = getComputedStyle(el);
  return /auto|scroll/.test(s.overflowY) && el.scrollHeight > el.clientHeight + 1;
}

/**
 * Scrolls the list the candidates are in one page on, when it can go further: long lists draw
 * only the options in view. Tells whether it scrolled.
 */
async function scrollCandidates(ctx) {
  const first = [...(ctx.candMap?.values() ?? [])][0]?.el;
  let box = first?.parentElement;
  while (box && box !== document.body && !scrollable(box)) box = box.parentElement;
  if (!box || box === document.body || box.scrollTop + box.clientHeight >= box.scrollHeight - 1) return false;
  box.scrollTop += Math.max(20, box.clientHeight * 0.8);
  await sleep(SCROLL_SETTLE_MS);
  return true;
}

/** Empties the control's input and leaves it. */
export async function cleanupField(root) {
  const input = inputOfRoot(root);
  if ((input instanceof HTMLInputElement || input instanceof HTMLTextAreaElement) && input.value) {
    setNativeValue(input, '');
    input.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'deleteContentBackward' }));
    input.dispatchEvent(new Event('change', { bubbles: true }));
  }
  input?.blur?.();
  document.activeElement?.blur?.();
  await sleep(CLEANUP_MS);
}

function withTimeout(promise, ms) {
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => resolve(null), ms);
  });
  return Promise.race([Promise.resolve(promise), late]).finally(() => clearTimeout(timer));
}

const usable = (a) => a && typeof a === 'object' && typeof a.op === 'string';

/**
 * Runs one field: { key, ok, low, reason, steps, via, picked, max?, overflow?, method? }.
 * Options: `decide` (a hybrid decision or a plain one), `env` {click, type, blur}, `onStep`
 * (obs, action, result, task), `maxSteps`, `retries`.
 */
export async function runField(taskIn, opts = {}) {
  const maxSteps = opts.maxSteps ?? MAX_STEPS;
  let retries = opts.retries ?? RETRIES;
  const { env = null, onStep = null } = opts;
  let task = { ...taskIn };
  const root = findRoot(task);
  const base = { key: task.key, ok: false, low: false, reason: '', steps: 0, via: 'rule', picked: 0 };
  if (!root) return { ...base, reason: 'root-not-found' };
  const decide = isIdentityTask(task) ? null : opts.decide ?? null;
  const hybrid = Boolean(decide?.hybrid);

  let overflow = [];
  let max = null;
  if (isMulti(task)) {
    const limit = limitOf(task);
    const items = itemsOf(task);
    if (limit) max = limit;
    if (limit && items.length > limit) {
      overflow = items.slice(limit);
      task = { ...task, value: items.slice(0, limit), max: limit };
    }
  }
  const extra = () => ({ ...(max !== null || overflow.length ? { max } : {}), ...(overflow.length ? { overflow } : {}) });

  const listBox = nativeListBox(root);
  if (listBox && task.kind === 'multi_select') {
    // Which item of the profile's list a list box of one value is for is not known.
    const r = listBox.multiple ? nativeMultiFill(listBox, itemsOf(task)) : { ok: false, low: false, reason: SINGLE_CHOICE, picked: 0 };
    return {
      ...base, ...r, steps: 1, method: 'native-select', ...extra(),
    };
  }
  if (listBox && !listBox.multiple && NATIVE_KINDS.includes(task.kind)) {
    const r = nativeSelectFill(listBox, { ...task, value: valueText(task.value) });
    return {
      ...base, ok: r.ok, low: r.low, reason: r.reason, steps: 1, picked: r.ok ? 1 : 0, method: 'native-select', ...extra(),
    };
  }

  // A pop-up the field before left closing still shows its options: they are not this control's.
  await animationsSettled();
  const ctx = { before: null, added: [], candMap: new Map(), watch: null };
  const stopWatch = () => {
    if (!ctx.watch) return;
    ctx.added = ctx.added.concat(ctx.watch.stop());
    ctx.watch = null;
  };
  let scrolls = 0;
  const history = [];
  const progress = { parts: {}, items: [], picked: '' };
  const rule = makeRuleDecide();
  let low = false;
  let toRules = false;
  let refusedModel = 0;
  let usedModel = false;
  let usedRule = false;
  let lastReason = '';
  let ended = false;
  const via = () => {
    if (!decide) return 'rule';
    if (hybrid) return usedModel && usedRule ? 'mixed' : usedModel ? 'ai' : 'rule';
    return usedRule ? 'mixed' : 'ai';
  };
  const record = (obs, action, entry) => {
    history.push(entry);
    if (action.origin === 'model') usedModel = true;
    else usedRule = true;
    onStep?.(obs, action, { ok: entry.ok, reason: entry.reason ?? '' }, task);
  };
  const success = async () => {
    stopWatch();
    await leave(inputOfRoot(root), env);
    if (POPUP_KINDS.includes(task.kind)) await sleep(SETTLE_AFTER_MS);
    return {
      ...base, ok: true, low, steps: history.length, via: via(), picked: progress.items.length || (progress.picked ? 1 : 0), ...extra(),
    };
  };

  while (history.length < maxSteps) {
    stopWatch();
    const obs = observe(root, task, ctx);
    let action = null;
    if (decide && !toRules && hybrid) {
      try {
        action = await decide({ obs, task, history, rule, progress });
      } catch {
        action = null;
      }
    } else if (decide && !toRules) {
      try {
        action = await withTimeout(decide(obs, task, history, progress), PLAIN_DECIDE_MS);
      } catch {
        action = null;
      }
      if (usable(action)) {
        action = { ...action, origin: 'model' };
        if (action.op === 'click_option' && !action.text && action.id !== undefined) {
          action.text = obs.options.find((o) => String(o.id) === String(action.id))?.text ?? '';
        }
      } else {
        toRules = true;
        action = null;
      }
    }
    if (!usable(action)) action = rule(obs, task, history, progress);

    if (action.op === 'click_option' && !action.text) {
      if (scrolls < MAX_SCROLLS && (await scrollCandidates(ctx))) {
        scrolls += 1;
        continue;
      }
      lastReason = action.reason || 'no-match';
      record(obs, action, { action, ok: false, reason: lastReason });
      if (retries > 0) {
        retries -= 1;
        continue;
      }
      ended = true;
      break;
    }

    const verdict = guardAction(action, task, obs);
    if (!verdict.ok) {
      lastReason = `guard:${verdict.reason}`;
      record(obs, action, { action, ok: false, reason: lastReason, guardReject: true });
      if (hybrid && action.origin === 'model' && refusedModel === 0) refusedModel += 1;
      else toRules = true;
      continue;
    }
    if (verdict.low) low = true;
    if (verdict.part && !action.part) action = { ...action, part: verdict.part };
    if (action.op === 'give_up') {
      lastReason = action.reason || 'give_up';
      record(obs, action, { action, ok: false, reason: lastReason });
      ended = true;
      break;
    }

    // A drop-down of one value would take each item in turn, the last one staying.
    if (action.op === 'click_option' && task.kind === 'multi_select' && !progress.items.length && !obs.tags.length
        && !takesSeveral(root, ctx)) {
      lastReason = SINGLE_CHOICE;
      record(obs, action, { action, ok: false, reason: lastReason });
      ended = true;
      break;
    }
    if (PRODUCERS.includes(action.op)) {
      // A list already open stays what appeared: filtering it reuses its elements.
      if (!ctx.before || !obs.options.length) {
        ctx.before = snapshotVisible();
        ctx.added = [];
      }
      ctx.watch = watchAdded();
    }
    const r = await execAction(action, {
      root, task, ctx, env, progress,
    });
    record(obs, action, r.ok ? { action, ok: true } : { action, ok: false, reason: r.reason });
    if (!r.ok) {
      lastReason = r.reason;
      if (retries > 0) {
        retries -= 1;
        continue;
      }
      ended = true;
      break;
    }

    if (action.op === 'click_option' && !verdict.nav) {
      progress.picked = action.text;
      const part = task.kind === 'date_part' ? task.part || 'y' : action.part;
      if (part) progress.parts[part] = true;
      if (isMulti(task) || task.kind === 'suggest') progress.items.push(action.text);
      if (isMulti(task) && obs.tags.length) {
        const after = await afterPick(root, task, obs.tags);
        const among = (t) => after.tags.some((tag) => norm(tag) === norm(t));
        if (after.tags.length < obs.tags.length) {
          // The click took a chosen item off: that is no pick.
          progress.items.pop();
          lastReason = 'deselected';
          history[history.length - 1] = { action, ok: false, reason: lastReason };
          if (retries > 0) {
            retries -= 1;
            continue;
          }
          ended = true;
          break;
        }
        if (after.tags.length === obs.tags.length && !among(action.text)) {
          // The control is full: what it would not take is reported, not forced.
          progress.items.pop();
          // Picks that name no item (same-meaning ones) stood for the first items the tags do not name.
          const unnamed = itemsOf(task).filter((i) => !after.tags.some((tag) => optionMatches('text', i, tag)));
          const sameMeaning = progress.items.filter((p) => !itemsOf(task).some((i) => optionMatches('text', i, p))).length;
          overflow = [...unnamed.slice(sameMeaning), ...overflow];
          max = after.tags.length;
          return success();
        }
      }
    }
    if ((action.op === 'readback' || action.op === 'done') && finished(task, progress)) return success();
  }

  stopWatch();
  await cleanupField(root);
  return {
    ...base, low, reason: ended ? lastReason : 'max-steps', steps: history.length, via: via(), picked: progress.items.length, ...extra(),
  };
}

/** Runs the tasks one after another; an exception fails its own field only. */
export async function runPage(tasks, opts = {}) {
  const out = [];
  for (const task of Array.isArray(tasks) ? tasks : []) {
    try {
      out.push(await runField(task, opts));
    } catch (err) {
      out.push({ key: task?.key, ok: false, low: false, reason: `exception:${err?.message ?? err}`, steps: 0, via: 'rule' });
    }
  }
  return out;
}
