// Checks every step passes: submitting stays with the user, and every value typed or
// chosen is the profile value, mapped at most.
import { isFreeTextQuestion } from './labels.js';
import { resolveRef, present, isDateValue, deriveProfile, isPlainObject, leafKey } from './profile.js';
import { VALUE_HINTS } from './schema.js';
import { canon, matchOption } from './values.js';
import { mappedValue, matchDateOption, formatDate } from './dates.js';
import { isAreaCodeLabel } from './rules.js';
import { regionPathOf } from './regions.js';

// Adding, saving, cancelling or deleting one entry of a list is part of filling.
const ENTRY_ACTION_RE = /^\+?\s*(?:添加|新增|增加|继续添加|保存本条|保存此条|取消|删除)/;
const SUBMIT_TEXT_RE = /提交|投递|申请职位|立即申请|确认申请|我要申请|报名|下一步|完成并|发送|submit|apply|send|next\s*step|confirm\s*(?:and|&)?\s*send/i;
const SUBMIT_WORD_RE = /(?:^|[\s_-])(?:submit|apply)(?=$|[\s_-])/i;

export function isSubmitLike(button) {
  if (!button) return false;
  const text = String(button.text ?? '').replace(/\s+/g, ' ').trim();
  if (String(button.type ?? '').trim().toLowerCase() === 'submit') return true;
  if (ENTRY_ACTION_RE.test(text)) return false;
  if (SUBMIT_TEXT_RE.test(text) || text === '申请' || text.toLowerCase() === 'next') return true;
  const hay = [text, button.ariaLabel, button.value, button.id, button.name, button.cls]
    .map((s) => String(s ?? '')).join(' ');
  return SUBMIT_WORD_RE.test(hay);
}

const DROPDOWN_KINDS = ['select_popup', 'cascader', 'native_select'];

export function isDropdownLike(field) {
  if (!field) return false;
  if (DROPDOWN_KINDS.includes(field.kind)) return true;
  const hints = [field.cls, field.role, field.ariaAutocomplete].map((s) => String(s ?? '')).join(' ').toLowerCase();
  // A date picker's Enter confirms what was typed.
  if (/date|picker|calendar/.test(hints)) return false;
  return /select|combobox|dropdown|autocomplete|listbox|(?<![a-z])(?:list|both)(?![a-z])/.test(hints);
}

const fail = (reason) => ({ ok: false, reason });
const OK = Object.freeze({ ok: true });

// Whether the chosen option is a mapping of the profile value.
function optionFromSource(action, ref, mapped) {
  const value = action.value;
  if (typeof value !== 'string') return false;
  const map = action.optionMap;
  if (isPlainObject(map)) {
    const c = canon(ref, mapped);
    if (Object.prototype.hasOwnProperty.call(map, c) && map[c] === value) return true;
  }
  if (value === mapped) return true;
  const m = matchOption(ref, mapped, [value]);
  if (m && m.option === value) return true;
  // A cascader's path, or a row of drop-downs' choices, level by level, that spells the
  // profile's text ("浙江省/杭州市" for "浙江杭州").
  if ((action.kind === 'cascader' || Number.isInteger(action.regionPart)) && regionPathOf(mapped, value.split('/').map((p) => p.trim()))) return true;
  // A year list answering a full date, as the planner chooses it.
  return isDateValue(mapped) && matchDateOption(mapped, [value]) === value;
}

export function validateAction(action, profile) {
  if (!action || !action.op) return fail('bad-action');
  if (action.target && isSubmitLike(action.target)) return fail('blocked-submit');
  if (action.field && action.op !== 'open' && isFreeTextQuestion(action.field)) return fail('free-text-never-filled');
  // Enter in a searchable drop-down picks the first filtered item, not the matching one.
  if (action.op === 'key' && action.key === 'Enter' && isDropdownLike(action.field)) {
    return fail('enter-on-dropdown-forbidden');
  }
  if (action.op === 'fill' && isDropdownLike(action.field)) return fail('fill-on-dropdown-forbidden');
  if (!['fill', 'select', 'add_entry'].includes(action.op)) return OK;
  const ref = action.source_ref;
  if (!ref) return fail('missing-source_ref');
  const p = deriveProfile(profile);
  const value = resolveRef(p, ref);
  if (action.op === 'add_entry') return isPlainObject(value) ? OK : fail('source_ref-not-found');
  if (!present(value)) return fail('source_ref-not-found');
  const mapped = mappedValue(value, action.transform);
  if (mapped === null) return fail('transform-failed');
  if (action.op === 'fill') {
    return typeof action.value === 'string' && action.value === mapped ? OK : fail('value-not-from-source');
  }
  return optionFromSource(action, ref, mapped) ? OK : fail('value-not-from-source');
}

const DATE_EXPECTED_RE = /^\d{4}\D\d{1,2}(?:\D\d{1,2})?\D?$/;
const PHONE_EXPECTED_RE = /^\+?[\d\s()-]{7,}$/;
const PHONE_STRIP_RE = /[\s\-()（）]/g;

// Whether what the page shows after a step is what was meant.
export function readBackMatches(expected, actual, kind) {
  const e = String(expected ?? '').trim();
  const a = String(actual ?? '').trim();
  if (e === a) return true;
  // Before the phone test: "2020-09" is only digits and a dash.
  if (kind === 'date' || (kind !== 'phone' && DATE_EXPECTED_RE.test(e))) {
    const fe = formatDate(e, 'YYYY-MM');
    const fa = formatDate(a, 'YYYY-MM');
    return fe !== null && fa !== null && fe === fa;
  }
  if (kind === 'phone' || PHONE_EXPECTED_RE.test(e)) {
    return e.replace(PHONE_STRIP_RE, '') === a.replace(PHONE_STRIP_RE, '');
  }
  if (kind === 'select' || kind === 'display') return a.includes(e);
  return e.replace(/\s+/g, '') === a.replace(/\s+/g, '');
}

// A region name with its code, a bare code, or a region name alone.
const AREA_CODE_VALUE_RE = /^(?:\+?\d{1,4}|.{0,12}[+＋]\d{1,4}.{0,6}|\D{1,12})$/;
const PHONE_VALUE_RE = /^(?:\+?\d{1,4})?\d{7,15}$/;
const EMAIL_VALUE_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const IDCARD_VALUE_RE = /^(?:\d{15}|\d{17}[\dXx]|[A-Za-z0-9]{6,20})$/;
// A day may follow "月" without a separator: "2020年9月1日" is what the planner types.
const DATE_TEXT_RE = /^(?:\d{4}\s*年?\s*(?:[-/.]?\s*\d{1,2}\s*月?\s*(?:(?:[-/.]\s*|(?<=月\s*))\d{1,2}\s*日?)?)?|\d{1,2}\s*月?|[A-Z][a-z]{2})$/;
const DATE_LEAVES = ['start', 'end', 'date', 'birth'];
const DEGREE_WORDS = Object.values(VALUE_HINTS.degree).flat();

// Why a filled value does not look like what the field asks for; "" when it does.
export function formatCheck(field, ref, readBack, options) {
  const a = String(readBack ?? '').trim();
  if (!a) return '';
  const f = field || {};
  const sq = a.replace(PHONE_STRIP_RE, '');
  const leaf = leafKey(ref);
  if (isAreaCodeLabel(`${f.label ?? ''} ${f.placeholder ?? ''}`) && !AREA_CODE_VALUE_RE.test(a)) return '区号格式不对';
  if (leaf === 'phone' && !PHONE_VALUE_RE.test(sq)) return '手机号格式不对';
  if (leaf === 'email' && !EMAIL_VALUE_RE.test(a)) return '邮箱格式不对';
  if (leaf === 'idcard' && !IDCARD_VALUE_RE.test(sq)) return '证件号格式不对';
  if (leaf === 'degree' && !DEGREE_WORDS.some((w) => a.toLowerCase().includes(w))) return '学历不是学历词表里的值';
  if ((f.kind === 'date' || isDateValue(a) || DATE_LEAVES.includes(leaf)) && !DATE_TEXT_RE.test(a)) return '日期格式不对';
  if (Array.isArray(options) && options.length > 0) {
    const opts = options.map((o) => String(o ?? '').trim()).filter(Boolean);
    if (opts.length > 0 && !opts.some((o) => a === o || a.includes(o))) return '回读值不在选项里';
  }
  return '';
}
