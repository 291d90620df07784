// The guard every action passes before it runs, whoever decided it: nothing submit-like, only
// texts derived from the value typed, only observed candidates clicked, and a click only on an
// option that stands for the value. Pure.
import { norm, isObject, readsLikeSubmit, valueText } from './text.js';
import { pickBucket } from './quantity.js';
import {
  splitMulti, dateParts, dateNum, exactDateText, optionMatches, prefixOther, PARTS,
} from './values.js';
import { OPS, partWanted } from './task.js';
import { isIdentityTask } from './identity.js';

// Longest first: "有限公司" before "公司".
const STRIP_ENDINGS = ['有限公司', '公司', '大学', '学院', '学校', '省', '市', '区', '县'];

/** The texts the agent may type for a task: its items, its value, a date's numbers, and shorter search terms of these. */
export function allowedTypeTexts(task) {
  const value = valueText(task?.value);
  const texts = [...splitMulti(task?.value)];
  if (task?.kind !== 'multi_suggest' && value) texts.push(value);
  const date = dateParts(value);
  if (date) for (const p of PARTS) if (date[p] !== undefined) texts.push(String(date[p]));
  for (const t of [...texts]) {
    const ending = STRIP_ENDINGS.find((e) => t.endsWith(e));
    if (!ending) continue;
    const rest = t.slice(0, t.length - ending.length);
    if ([...rest].length >= 2) texts.push(rest);
  }
  return [...new Set(texts)];
}

const YEAR_ALONE_RE = /^\s*(?:19|20)\d{2}\s*年?\s*$/;
export const isYearAlone = (text) => YEAR_ALONE_RE.test(String(text ?? ''));

// A panel of days, not of months: its day "8" is no August.
export const isDayGrid = (obs) => (obs?.options ?? []).filter((o) => /^\s*\d{1,2}\s*$/.test(o.text) && Number(o.text) <= 31).length > 12;

const approved = (low = false, extra = {}) => ({ ok: true, low, ...extra });
const refused = (reason) => ({ ok: false, reason });

function approveDatePart(part, want, text) {
  if (!optionMatches(part, want, text)) return refused('date-mismatch');
  return approved(!exactDateText(text, want), { part });
}

/** Whether a click on an option text is right for the task: { ok, low, part } or { ok: false, reason }. */
export function approveOptionClick(task, action, obs) {
  const text = String(action?.text ?? '');
  const value = valueText(task?.value);
  switch (task?.kind) {
    case 'range_select': {
      const pick = pickBucket(value, (obs?.options ?? []).map((o) => o.text));
      if (pick.choice !== null && pick.choice === text) return approved(!pick.exact || pick.ambiguous);
      return norm(text) === norm(value) ? approved() : refused('pick-mismatch');
    }
    case 'select':
      if (norm(text) === norm(value)) return approved();
      return optionMatches('text', value, text) ? approved(true) : refused('pick-mismatch');
    case 'date_split': {
      const date = dateParts(value) ?? {};
      const part = action?.part && date[action.part] !== undefined
        ? action.part
        : PARTS.find((p) => date[p] !== undefined && optionMatches(p, date[p], text));
      if (!part) return refused('date-part-mismatch');
      return approveDatePart(part, date[part], text);
    }
    case 'date_part':
      return approveDatePart(task.part || action?.part || 'y', partWanted(task), text);
    case 'date_panel': {
      const date = dateParts(value);
      if (!date) return refused('date-mismatch');
      if (action?.part === 'y' || isYearAlone(text)) {
        return dateNum('y', text) === date.y ? approved(false, { part: 'y' }) : refused('date-mismatch');
      }
      if (isDayGrid(obs)) return refused('day-grid');
      return approveDatePart('m', date.m, text);
    }
    default: {
      // A second click on a chosen item takes it off again in most multi-selects.
      if (task?.kind !== 'suggest' && (obs?.tags ?? []).some((t) => norm(t) === norm(text))) return refused('already-chosen');
      // "suggest" and the multi kinds: the option stands for one of the items.
      const items = task?.kind === 'suggest' ? [value] : splitMulti(task?.value);
      const item = items.find((i) => optionMatches('text', i, text));
      if (item === undefined) return refused('suggest-mismatch');
      return approved(norm(item) !== norm(text));
    }
  }
}

const SEMANTIC_KINDS = ['select', 'range_select', 'multi_select', 'suggest', 'multi_suggest'];

/**
 * Checks an action before it runs: { ok: true, low, semantic, part, nav } or { ok: false, reason }.
 * The first refusal wins.
 */
export function guardAction(action, task, obs) {
  if (!isObject(action) || typeof action.op !== 'string') return refused('bad-action');
  const { op } = action;
  if (op !== 'give_up' && readsLikeSubmit([action.text, action.label, action.target].filter((x) => typeof x === 'string').join(' '))) {
    return refused('blocked-submit-like');
  }
  if (!OPS.includes(op)) return refused(`unknown-op:${op}`);
  if (op === 'type') {
    const allowed = allowedTypeTexts(task).map(norm);
    return allowed.includes(norm(action.text)) && norm(action.text) ? approved() : refused('type-text-not-allowed');
  }
  if (op === 'click_option') {
    const texts = (obs?.options ?? []).map((o) => o.text);
    if (!texts.includes(action.text)) return refused('not-a-candidate');
    // The year in a date panel's header opens its year list; it writes nothing.
    if (action.nav && task?.kind === 'date_panel' && obs?.panelYear != null && isYearAlone(action.text)
        && dateNum('y', action.text) === obs.panelYear) {
      return approved(false, { nav: true });
    }
    const verdict = approveOptionClick(task, action, obs);
    if (verdict.ok || action.semantic !== true || verdict.reason === 'already-chosen') return verdict;
    const semanticOk = SEMANTIC_KINDS.includes(task?.kind) && !isIdentityTask(task) && !prefixOther(task, action.text)
      && (task.kind !== 'range_select' || pickBucket(valueText(task.value), texts).choice === null);
    return semanticOk ? approved(true, { semantic: true }) : verdict;
  }
  if (op === 'click_pager' && action.dir !== 'prev' && action.dir !== 'next') return refused('bad-pager-dir');
  return approved();
}
