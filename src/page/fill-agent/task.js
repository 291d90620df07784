// The agent's tasks: their kinds and the steps the rules walk for each. Pure.
import { splitMulti, dateParts, PARTS } from './values.js';
import { valueText } from './text.js';

// Task kind → the kind a step request names.
export const STEP_KINDS = {
  date_split: 'date',
  date_panel: 'date',
  date_part: 'date_part',
  suggest: 'suggest',
  multi_suggest: 'multi_suggest',
  select: 'select',
  range_select: 'range_select',
  multi_select: 'multi_select',
};

export const MULTI_KINDS = ['multi_select', 'multi_suggest'];
export const isMulti = (task) => MULTI_KINDS.includes(task?.kind);

// Kinds whose pop-up may linger after the pick and pass for the next field's candidates.
export const POPUP_KINDS = ['date_split', 'date_panel', 'date_part', 'range_select', 'select', 'multi_select'];

export const OPS = ['open', 'type', 'clear', 'wait_candidates', 'read_options', 'read_panel', 'click_option',
  'click_pager', 'blur', 'readback', 'done', 'give_up'];
export const MODEL_OPS = OPS.filter((op) => op !== 'read_panel');

/** The items a multi task is to pick. */
export const itemsOf = (task) => splitMulti(task?.value);

/** The number a "date_part" task wants: its value, or that part of a whole date. */
export function partWanted(task) {
  const part = task?.part || 'y';
  const whole = dateParts(valueText(task?.value));
  if (whole) return whole[part] ?? null;
  const n = /\d+/.exec(String(task?.value ?? ''));
  return n ? Number(n[0]) : null;
}

/** The list of steps the rule strategy walks for a task. */
export function planField(task) {
  const kind = task?.kind;
  const value = valueText(task?.value);
  const items = itemsOf(task);
  const date = dateParts(value);
  const steps = [];
  const click = (extra) => ({ op: 'click_option', ...extra });
  switch (kind) {
    case 'date_split':
      for (const part of PARTS) {
        if (!date || date[part] === undefined) continue;
        steps.push({ op: 'open', part }, { op: 'read_options', part }, click({ part, want: date[part] }), { op: 'readback', part });
      }
      break;
    case 'date_panel':
      steps.push({ op: 'open' }, { op: 'read_panel' }, click({ part: 'm', want: date?.m ?? null }), { op: 'readback' });
      break;
    case 'multi_suggest':
      for (const item of items) steps.push({ op: 'type', text: item }, { op: 'wait_candidates' }, click({ item }), { op: 'readback' });
      break;
    case 'suggest':
      steps.push({ op: 'type', text: value }, { op: 'wait_candidates' }, click({ item: value }), { op: 'blur' }, { op: 'readback' });
      break;
    case 'date_part':
      steps.push({ op: 'open' }, { op: 'read_options' }, click({ part: task.part || 'y', want: partWanted(task) }), { op: 'readback' });
      break;
    case 'multi_select':
      steps.push({ op: 'open' });
      if (task.typeable) {
        for (const item of items) steps.push({ op: 'type', text: item }, { op: 'wait_candidates' }, click({ item }));
      } else {
        steps.push({ op: 'read_options' });
        for (const item of items) steps.push(click({ item }));
      }
      steps.push({ op: 'readback' });
      break;
    default:
      // "select", "range_select" and anything unknown: one pick from a list.
      steps.push({ op: 'open' }, { op: 'read_options' }, click({ item: value }), { op: 'readback' });
  }
  return steps;
}
