// Reading what a control shows, and emptying a picker that took the wrong value.
import { isItemBoundClass } from './patterns.js';
import { FIELD_SEL, clsOf, ownText, vis, ancestors, inputOf, core } from './dom.js';
import { setText, escapeSafe, synthClick } from './primitives.js';
import { actAndSettle } from './wait.js';

const HOST_CLASS_RE = /select|Select|picker|Picker|cascader|Cascader/;

/** The component around a control: its outermost select-, picker- or cascader-classed
 * ancestor inside its form item, else the form item, else its parent. */
export function controlHost(el) {
  let host = null;
  let boundary = null;
  for (const a of ancestors(el, 10)) {
    if (isItemBoundClass(clsOf(a))) {
      boundary = a;
      break;
    }
    if (HOST_CLASS_RE.test(clsOf(a)) && a.tagName !== 'INPUT') host = a;
  }
  return host || boundary || el.parentElement || el;
}

/** The input's value and the text of the control around it (a picker shows its value as text). */
export function displayOf(el) {
  const host = controlHost(el);
  const inp = inputOf(el);
  return `${inp && 'value' in inp ? inp.value || '' : ''} ${ownText(host)}`.trim();
}

const fieldCount = (el) => el.querySelectorAll(FIELD_SEL).length;

// The largest ancestor (up to six levels) holding this input and no other.
function soleHolder(inp) {
  let best = null;
  for (const a of ancestors(inp, 6)) {
    if (fieldCount(a) > 1) break;
    best = a;
  }
  return best;
}

/** The input's value and its own surroundings' text: a form item with four date inputs must
 * not let one input read another's value. */
export function ownDisplay(el) {
  const inp = inputOf(el);
  const holder = soleHolder(inp);
  return `${inp && 'value' in inp ? inp.value || '' : ''} ${holder ? ownText(holder) : ''}`.trim();
}

const captionOf = (el) => ownText(el.closest('label') || el.parentElement);

export function radioChecked(host) {
  const checked = [...host.querySelectorAll('input[type="radio"]')].find((r) => r.checked);
  if (checked) return captionOf(checked);
  const marked = host.querySelector('[class*="checked"], [class*="Checked"], [class*="active"], [aria-checked="true"]');
  return marked ? ownText(marked.closest('label') || marked) : '';
}

const DATE_LEAVES = ['start', 'end', 'date', 'birth', 'graduation', 'grad_date'];

export function isDateLike(action) {
  const c = core();
  return action?.kind === 'date' || action?.field?.kind === 'date' || String(action?.transform ?? '').startsWith('date:')
    || DATE_LEAVES.includes(c.leafKey(action?.source_ref)) || c.isDateValue(action?.value);
}

const CLEAR_SETTLE_MS = 200;
const EMPTY_SETTLE_MS = 100;
const CLEAR_SEL = '[class*="clear"], [class*="Clear"], [class*="close-circle"], [aria-label]';

/** Empties a picker: its clear control, else its input; reports whether it is empty now. */
export async function clearPick(el) {
  const inp = inputOf(el);
  const holder = soleHolder(inp) || inp.parentElement;
  const clear = holder && [...holder.querySelectorAll(CLEAR_SEL)].find((c) => {
    const label = c.getAttribute('aria-label') || '';
    const named = /clear|Clear|close-circle/.test(clsOf(c)) || /clear/i.test(label) || label.includes('清');
    return named && vis(c);
  });
  if (clear) await actAndSettle(() => synthClick(clear), CLEAR_SETTLE_MS, { until: () => !inp.value });
  if (inp.value) await actAndSettle(() => setText(inp, ''), EMPTY_SETTLE_MS);
  // Escape goes to the input: some pickers close on it only while their input has focus.
  inp.focus?.({ preventScroll: true });
  escapeSafe(inp);
  inp.blur?.();
  return !inp.value;
}
