// Pop-up options: suggestion lists under typed text, and the option lists of drop-downs,
// cascaders and pickers, wherever the page attaches them.
import { vis, isOwn, collapse, domDesc, sleep, core } from './dom.js';
import { setText, synthClick, blurAndSettle } from './primitives.js';
import { matchSuggest, looseContains } from './compare.js';
import { ownDisplay } from './display.js';
import { inDatePanel } from './date-panel.js';
import { settle, actAndSettle } from './wait.js';

const OPTION_SEL = 'li, [role="option"], [class*="option"], [class*="Option"], [class*="item"], [class*="Item"], [class*="node"], [class*="cell"], td, label';
const LISTLIKE_SEL = '[role="listbox"], [role="option"], [class*="autocomplete"], [class*="Autocomplete"], [class*="suggest"], [class*="Suggest"], [class*="dropdown"], [class*="Dropdown"], [class*="popper"], [class*="popover"], [class*="select-menu"], [class*="options"]';

export const optionText = (el) => collapse(el.innerText || el.textContent);

// Some libraries draw a control's pop-up inside the control rather than at the end of the page.
const INNER_POPUP_SEL = '[role="listbox"], [role="menu"], [role="tree"], [class*="dropdown"], [class*="Dropdown"], [class*="popper"], [class*="menu"], [class*="Menu"]';

function inOwnPopup(el, near) {
  const popup = el.closest(INNER_POPUP_SEL);
  return Boolean(popup) && popup !== near && near.contains(popup) && !popup.querySelector('input:not([type="hidden"])');
}

/** Visible option-like elements outside `near` (or in its own pop-up), innermost of those sharing a text. */
export function listOptions(near) {
  const found = [];
  for (const el of document.querySelectorAll(OPTION_SEL)) {
    const raw = collapse(el.textContent);
    if (!raw || raw.length > 200) continue;
    // What holds the control (its form item) is none of its options.
    if (near && (el.contains(near) || (near.contains(el) && !inOwnPopup(el, near)))) continue;
    if (isOwn(el) || !vis(el)) continue;
    const text = optionText(el);
    if (text.length < 1 || text.length > 40) continue;
    found.push({ el, text });
  }
  // Of those sharing a text the innermost; a list holding several of them is no option itself.
  const byEl = new Map(found.map((o) => [o.el, o]));
  const outer = new Set();
  const inner = new Map();
  for (const o of found) {
    for (let a = o.el.parentElement; a; a = a.parentElement) {
      const p = byEl.get(a);
      if (!p) continue;
      inner.set(p, (inner.get(p) || 0) + 1);
      if (p.text === o.text) outer.add(p);
    }
  }
  return found.filter((o) => !outer.has(o) && (inner.get(o) || 0) < 2).map((o) => o.el);
}

/** The options that appeared since `before`, as a suggestion list under the input would. */
export function popupOptions(before, input) {
  const fresh = listOptions(input).filter((o) => !before.has(o));
  const listed = fresh.filter((o) => o.closest(LISTLIKE_SEL));
  if (listed.length) return listed;
  const r = input.getBoundingClientRect();
  const portals = [...document.body.children].filter((c, i, all) => {
    const pos = getComputedStyle(c).position;
    return pos === 'fixed' || pos === 'absolute' || i >= all.length - 4;
  });
  return fresh.filter((o) => {
    const b = o.getBoundingClientRect();
    const under = b.top >= r.bottom - 8 && b.top <= r.bottom + 480 && b.right >= r.left - 360 && b.left <= r.right + 360;
    return under || portals.some((p) => p.contains(o));
  });
}

export const SUGGEST_HINT_RE = /autocomplete|auto-complete|suggest|search|select|combobox|remote|school|college|university|company/i;
const HINTED_WAIT_MS = 2000;
const PLAIN_WAIT_MS = 300;
// A box that looks like it suggests may ask its server only after the typing pauses (a debounce
// of 300 ms is common): its list is awaited until the page has been quiet for longer than that.
const HINTED_QUIET_MS = 700;
const PICK_SETTLE_MS = 250;

/** Whether the input looks like a box that suggests as it is typed into. */
export function suggests(input) {
  const d = domDesc(input);
  const hints = `${d.cls} ${d.role} ${d.ariaAutocomplete} ${input.hasAttribute('list') ? 'list' : ''}`;
  return SUGGEST_HINT_RE.test(hints) || input.hasAttribute('aria-autocomplete') || input.hasAttribute('aria-expanded');
}

export function suggestWait(input, action = {}) {
  if (action.wait !== undefined) return action.wait;
  return suggests(input) ? HINTED_WAIT_MS : PLAIN_WAIT_MS;
}

/**
 * Waits up to `wait` ms (and `lead` ms more, the typing's own settle) for `shown()` (options under
 * a typed text): a wait longer than a plain box's belongs to a box that suggests, which gets a
 * quiet spell longer than a debounce; a plain one ends once the page has been quiet for two
 * frames. Tells whether `shown()` held.
 */
export function awaitSuggestions(shown, wait, lead = 0) {
  return settle(wait + lead, { until: shown, quietMs: wait > PLAIN_WAIT_MS ? HINTED_QUIET_MS : 0 });
}

const NO_MATCH = '候选里没有和档案对应的项（已清空）';
const PICK_LOST = '点选候选后回读里没有档案值（已清空）';

async function emptyAndBlur(input) {
  setText(input, '');
  await blurAndSettle(input);
}

/**
 * Commits typed text: a suggestion list that appears is answered by picking the suggestion
 * that stands for the value, or by emptying the input when none does. `lead` is the settle the
 * typing was due, spent waiting for the list. Resolves to { ok, reason, cleared, picked, popup }.
 */
export async function commitText(input, value, before, wait, { dateLike = false, lead = 0 } = {}) {
  let opts = [];
  await awaitSuggestions(() => (opts = popupOptions(before, input)).length > 0, wait, lead);
  // A calendar opened by focusing a typeable date input is no suggestion list.
  if (opts.length && dateLike) opts = opts.filter((o) => !inDatePanel(o));
  if (opts.length) {
    // Remote results may arrive in two batches.
    await sleep(150);
    opts = popupOptions(before, input);
    if (dateLike) opts = opts.filter((o) => !inDatePanel(o));
  }
  if (!opts.length) {
    await blurAndSettle(input);
    return { ok: true };
  }
  const choice = matchSuggest(opts.map(optionText), value);
  if (!choice) {
    await emptyAndBlur(input);
    return { ok: false, cleared: true, reason: NO_MATCH, popup: true };
  }
  const target = opts.filter((o) => optionText(o) === choice).pop();
  await actAndSettle(() => synthClick(target), PICK_SETTLE_MS, { afterChange: true });
  await blurAndSettle(input);
  if (!looseContains(input.value, value) || !looseContains(ownDisplay(input), value)) {
    await emptyAndBlur(input);
    return { ok: false, cleared: true, reason: PICK_LOST, popup: true };
  }
  return { ok: true, popup: true, picked: choice };
}

/**
 * The option element for a text among the pop-up options near a control, excluding those
 * in `exclude`; with a reference the core's option matching decides (in strict mode only a
 * match the value's hints allow). The last candidate wins: pop-up layers come last.
 */
export function findOption(text, near, reference, exclude, strict = false, scope = null) {
  const opts = listOptions(near).filter((o) => !(exclude && exclude.has(o)) && (!scope || scope.contains(o)));
  const texts = opts.map(optionText);
  const c = core();
  let match = reference ? c.matchOption(reference, text, texts)?.option ?? null : null;
  if (match !== null && strict && match !== text && !c.hintMatch(reference, text, match)) match = null;
  const want = match ?? text;
  let cands = opts.filter((o, i) => texts[i] === want);
  if (!cands.length && !reference && !strict) {
    cands = opts.filter((o, i) => texts[i].includes(text) && texts[i].length <= text.length + 6);
  }
  return cands.length ? cands[cands.length - 1] : null;
}

