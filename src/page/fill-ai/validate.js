// The model's answer checked against the outline it saw and the profile's structure. Nothing the
// model says is trusted: unknown refs, keys the profile lacks, operations the control cannot take
// and enumeration maps onto options the page does not offer are all dropped with a reason that
// can be sent back to it.
import { core, isPlainObject, own } from './core.js';
import {
  FORMATS, OPS, DROPDOWN_KINDS, TEXT_KINDS, NEVER_FILLED_KINDS, enumsOf,
} from './constants.js';

const TOP_KEYS = ['lists', 'expand', 'fields'];
const FENCE_START_RE = /^\s*```(?:json)?/i;
const FENCE_END_RE = /```\s*$/;
const BARE_REF_RE = /^[a-z][a-z0-9_]*$/;
const LIST_REF_RE = /^([a-z][a-z0-9_]*)\[(\d+)\]\.([a-z][a-z0-9_]*)$/;
const MAX_REPAIR_ERRORS = 30;

/** Whether `src` names a value the profile's structure has. */
export function srcOk(src, schema) {
  if (typeof src !== 'string') return false;
  if (BARE_REF_RE.test(src)) return own(schema?.fields, src);
  const m = LIST_REF_RE.exec(src);
  if (!m || !own(schema?.lists, m[1])) return false;
  const list = schema.lists[m[1]];
  return Number(m[2]) < Number(list?.count ?? 0) && own(list?.keys, m[3]);
}

/** Why the pairing of a list with an add button is wrong, or '' when it is not. */
export function listButtonConflict(list, button) {
  const c = core();
  const sec = String(button?.sec ?? '');
  const text = String(button?.text ?? '');
  let place = sec;
  let mapped = c.sectionListOf(sec);
  if (!mapped) {
    place = text;
    mapped = c.sectionListOf(text);
  }
  if (mapped && mapped !== list) return `按钮在「${place}」，是 ${mapped}`;
  const where = `${sec} ${text}`;
  if (list === 'internships' && /工作|work/i.test(where) && !/实习|intern/i.test(where)) return '工作经历≠实习经历';
  if (list !== 'languages' && /语言|外语|英语|language/i.test(where) && !/证书|资格|certificate/i.test(where)) {
    return `语言分区≠${list}`;
  }
  return '';
}

function parse(raw) {
  if (typeof raw !== 'string') return { value: raw };
  const text = raw.replace(FENCE_START_RE, '').replace(FENCE_END_RE, '').trim();
  try {
    return { value: JSON.parse(text) };
  } catch {
    return { error: '不是合法 JSON' };
  }
}

const fatal = (error) => ({
  ok: false, fatal: true, errors: [error], plan: null, total: 0, invalid: 0, fixed: [], dropped: [],
});

function checkLists(answer, ctx) {
  for (const item of Array.isArray(answer.lists) ? answer.lists : []) {
    if (!isPlainObject(item)) {
      ctx.errors.push('lists 项不是对象');
      continue;
    }
    const { list } = item;
    const add = item.add ?? null;
    if (!own(ctx.schema?.lists, list)) ctx.errors.push(`lists: 档案里没有列表 ${list}`);
    else if (ctx.usedLists.has(list)) ctx.errors.push(`lists: 列表重复 ${list}`);
    else if (add !== null && ctx.buttons.get(add)?.kind !== 'add') {
      ctx.errors.push(`lists: ${list} 的 add 不是大纲里的添加按钮 ${add}`);
    } else if (add !== null && ctx.usedButtons.has(add)) {
      ctx.errors.push(`lists: 按钮 ${add} 配了两个列表`);
    } else {
      const reason = add !== null ? listButtonConflict(list, ctx.buttons.get(add)) : '';
      if (reason) {
        ctx.dropped.push(`lists: ${list} ↔ ${add}：${reason}`);
        continue;
      }
      ctx.plan.lists.push({ list, add });
      ctx.usedLists.add(list);
      if (add !== null) ctx.usedButtons.add(add);
    }
  }
}

// A section that shows only an "add" button has no entry on the page yet, so pairing it with
// the list whose name its section carries is safe even when the model forgot it.
function inferLists(outline, ctx) {
  const c = core();
  const sections = new Set(outline.fields.map((f) => f.sec));
  for (const b of outline.buttons) {
    if (b.kind !== 'add' || ctx.usedButtons.has(b.ref) || !b.sec || sections.has(b.sec)) continue;
    const list = c.sectionListOf(`${b.sec} ${b.text}`);
    if (!list || ctx.usedLists.has(list) || !(Number(ctx.schema?.lists?.[list]?.count) > 0)) continue;
    if (!own(ctx.schema.lists, list) || listButtonConflict(list, b)) continue;
    ctx.plan.lists.push({ list, add: b.ref, inferred: true });
    ctx.fixed.push(`lists: 补 ${list} ↔ ${b.ref}（分区里还没有字段）`);
    ctx.usedLists.add(list);
    ctx.usedButtons.add(b.ref);
  }
}

function checkExpand(answer, ctx) {
  for (const ref of Array.isArray(answer.expand) ? answer.expand : []) {
    if (ctx.buttons.get(ref)?.kind === 'expand') ctx.plan.expand.push(ref);
    else ctx.errors.push(`expand: 不是大纲里的展开按钮 ${ref}`);
  }
}

function mapOk(map, src, field) {
  if (!isPlainObject(map)) return false;
  const key = core().leafKey(src);
  const canon = enumsOf(core().VALUE_HINTS)[key] ?? [];
  return Object.entries(map).every(([k, v]) => canon.includes(k) && typeof v === 'string'
    && (!Array.isArray(field.opts) || field.opts.includes(v)));
}

// The operation the control takes, whatever the model said: '' when it needs no change.
function correctedOp(op, field) {
  const typeableDate = field.kind === 'date' && field.typeable === 1;
  const dropdown = DROPDOWN_KINDS.includes(field.kind) || (field.kind === 'date' && !typeableDate);
  if (op === 'fill' && dropdown) return 'select';
  if (op === 'select' && (TEXT_KINDS.includes(field.kind) || typeableDate)) return 'fill';
  return '';
}

// The first reason the item cannot be used, or ''.
function itemError(item, field, ctx) {
  const { ref, op } = item;
  if (!OPS.includes(op)) return `${ref}: 未知动作 ${op}`;
  if (op !== 'fill' && op !== 'select') return '';
  if (!srcOk(item.src, ctx.schema)) return `${ref}: src 不在档案结构里 ${item.src}`;
  if (NEVER_FILLED_KINDS.includes(field.kind)) return `${ref}: ${field.kind} 不能 ${op}`;
  if (field.q === 1) return `${ref}: 开放题只能 ask_user`;
  if (item.fmt !== undefined && !FORMATS.includes(item.fmt)) return `${ref}: 未知日期格式 ${item.fmt}`;
  if (item.map !== undefined && !mapOk(item.map, item.src, field)) {
    return `${ref}: map 的键要是 ${core().leafKey(item.src)} 的规范值、值要是本字段 opts 里的选项`;
  }
  return '';
}

function checkFields(answer, ctx) {
  const accepted = new Set();
  for (const raw of Array.isArray(answer.fields) ? answer.fields : []) {
    ctx.total += 1;
    if (!isPlainObject(raw)) {
      ctx.errors.push('fields 项不是对象');
      continue;
    }
    const field = ctx.fields.get(raw.ref);
    if (!field) {
      ctx.errors.push(`未知字段 ${raw.ref}`);
      continue;
    }
    if (accepted.has(raw.ref)) {
      ctx.errors.push(`字段重复 ${raw.ref}`);
      continue;
    }
    const item = { ...raw };
    const op = OPS.includes(item.op) ? correctedOp(item.op, field) : '';
    if (op) {
      ctx.fixed.push(`${item.ref}: ${item.op}→${op}`);
      item.op = op;
    }
    const error = itemError(item, field, ctx);
    if (error) {
      ctx.errors.push(error);
      continue;
    }
    const kept = { ref: item.ref, op: item.op };
    for (const k of ['src', 'fmt', 'map']) if (item[k] !== undefined) kept[k] = item[k];
    ctx.plan.fields.push(kept);
    accepted.add(item.ref);
  }
}

/**
 * The model's text (or an already parsed answer) checked against the outline and the schema:
 * { ok, fatal, errors, plan, total, invalid, fixed, dropped }. Never throws.
 */
export function validatePlan(raw, outline, schema) {
  const { value, error } = parse(raw);
  if (error) return fatal(error);
  if (!isPlainObject(value)) return fatal('顶层必须是对象');
  const out = { fields: outline?.fields ?? [], buttons: outline?.buttons ?? [] };
  const ctx = {
    schema,
    fields: new Map(out.fields.map((f) => [f.ref, f])),
    buttons: new Map(out.buttons.map((b) => [b.ref, b])),
    errors: [],
    fixed: [],
    dropped: [],
    usedLists: new Set(),
    usedButtons: new Set(),
    total: 0,
    plan: { lists: [], expand: [], fields: [] },
  };
  for (const key of Object.keys(value)) if (!TOP_KEYS.includes(key)) ctx.errors.push(`未知键 ${key}`);
  checkLists(value, ctx);
  inferLists(out, ctx);
  checkExpand(value, ctx);
  checkFields(value, ctx);
  return {
    ok: ctx.errors.length === 0,
    fatal: false,
    errors: ctx.errors,
    plan: ctx.plan,
    total: ctx.total,
    invalid: ctx.total - ctx.plan.fields.length,
    fixed: ctx.fixed,
    dropped: ctx.dropped,
  };
}

/** The plan to use: all of a valid answer, or one with at most about a tenth of its items bad. */
export function acceptPlan(result) {
  if (!result || result.fatal || !result.plan) return null;
  if (result.ok) return result.plan;
  return result.invalid <= Math.max(1, Math.floor(result.total * 0.1)) ? result.plan : null;
}

/** The repair instruction for a model that is given the errors. */
export function repairMessage(errors) {
  const lines = (Array.isArray(errors) ? errors : []).slice(0, MAX_REPAIR_ERRORS).map((e) => `\n- ${e}`);
  return `上一次的输出没通过校验，问题如下：${lines.join('')}\n请按同样的格式输出修正后的完整 JSON。`;
}
