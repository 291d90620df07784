// One step asked of the model: the request, small and masked, and the parsing of its answer into
// an action the guard then checks. Pure.
import { isObject, cut, valueText } from './text.js';
import { isIdentityTask, maskPII } from './identity.js';
import { STEP_KINDS, MODEL_OPS, isMulti, itemsOf } from './task.js';

const MAX_HISTORY = 8;
const MAX_OPTIONS = 50;
const MAX_LIST = 20;

const masked = (text, n) => cut(maskPII(text ?? ''), n);
const maskedList = (list, n) => (Array.isArray(list) ? list : []).slice(0, MAX_LIST).map((t) => masked(t, n));

/** The step request for one decision, or null for an identity task (nothing about it leaves the page). */
export function buildStepRequest(task, obs = {}, history = [], progress = {}) {
  if (isIdentityTask(task)) return null;
  const multi = isMulti(task);
  const options = (Array.isArray(obs.options) ? obs.options : []).slice(0, MAX_OPTIONS)
    .map((o) => ({ id: cut(o.id, 8), text: masked(o.text, 40) }));
  return {
    field: {
      label: masked(task.label, 60),
      sec: masked(task.sec, 40),
      kind: STEP_KINDS[task.kind] ?? 'select',
      ph: masked(task.ph, 60),
    },
    goal: {
      key: masked(task.key, 60),
      value: multi ? null : masked(valueText(task.value), 80),
      items: multi ? maskedList(itemsOf(task), 40) : null,
      part: task.kind === 'date_part' ? task.part || 'y' : null,
      max: Number.isInteger(task.max) ? task.max : null,
      done: maskedList(progress.items, 40),
    },
    obs: {
      input: masked(obs.inputValue, 80),
      shown: masked(obs.shown, 80),
      tags: maskedList(obs.tags, 40),
      options,
      panel_year: Number.isFinite(obs.panelYear) ? obs.panelYear : null,
      changed: options.length ? `出现 ${options.length} 个候选` : '',
    },
    history: (Array.isArray(history) ? history : []).slice(-MAX_HISTORY).map((h) => {
      const a = h.action ?? {};
      const entry = { op: cut(a.op ?? '', 20), ok: Boolean(h.ok) };
      if (a.text !== undefined) entry.text = masked(a.text, 40);
      if (a.id !== undefined) entry.id = cut(a.id, 8);
      if (h.reason) entry.reason = masked(h.reason, 40);
      return entry;
    }),
  };
}

function parseText(text) {
  const t = String(text).replace(/```(?:json)?/gi, '');
  const from = t.indexOf('{');
  const to = t.lastIndexOf('}');
  if (from < 0 || to < from) return null;
  try {
    return JSON.parse(t.slice(from, to + 1));
  } catch {
    return null;
  }
}

/** The action in a step answer (the native reply, its text, or an action object), checked against the observation; null when unusable. */
export function parseStepResponse(reply, obs = {}) {
  let raw = reply;
  if (isObject(reply) && isObject(reply.action)) raw = reply.action;
  else if (isObject(reply) && typeof reply.op !== 'string' && typeof reply.text === 'string') raw = reply.text;
  if (typeof raw === 'string') raw = parseText(raw);
  if (!isObject(raw) || typeof raw.op !== 'string') return null;
  const op = raw.op.trim();
  if (!MODEL_OPS.includes(op)) return null;
  const action = { op };
  if (raw.semantic === true) action.semantic = true;
  if (raw.reason !== undefined && raw.reason !== null) action.reason = cut(raw.reason, 80);
  if (op === 'click_option') {
    const opt = (Array.isArray(obs.options) ? obs.options : []).find((o) => String(o.id) === String(raw.id));
    if (!opt) return null;
    Object.assign(action, { id: opt.id, text: opt.text });
  } else if (op === 'type') {
    if (typeof raw.text !== 'string' || !raw.text) return null;
    action.text = raw.text;
  } else if (op === 'click_pager') {
    if (raw.dir !== 'prev' && raw.dir !== 'next') return null;
    action.dir = raw.dir;
  }
  return action;
}
