// The accepted plan merged with the fill core's rules into executor actions and review rows.
// The model only ever names profile keys; every value is read, formatted and checked here, and
// where rules and model disagree on a field that matters, neither wins: the user decides.
import { core, isPlainObject } from './core.js';
import { listButtonConflict } from './validate.js';

const INDEX_RE = /\[(\d+)\]\./;
const LIST_REF_RE = /^([a-z][a-z0-9_]*)\[(\d+)\]\.(.+)$/;
const CUSTOM_REF_RE = /^custom\[(\d+)\]\.value$/;
const EXPAND_WAIT_MS = 500;

/** Map from scanned field id to the plan's item for it. */
export function itemsById(plan, refMap) {
  const items = new Map();
  for (const item of Array.isArray(plan?.fields) ? plan.fields : []) {
    const id = refMap?.[item.ref]?.fieldId;
    if (id) items.set(id, item);
  }
  return items;
}

const signature = (f) => `${f.section ?? ''}|${f.label ?? ''}|${f.kind ?? ''}`;

/**
 * Items for the fields of entries the executor added or opened: a new field with the section,
 * label and kind of a mapped list field takes that field's item, pointed at its own entry.
 */
export function extendItems(items, fields) {
  const list = (Array.isArray(fields) ? fields : []).filter(Boolean);
  const byId = new Map(list.map((f) => [f.id, f]));
  const templates = new Map();
  for (const [id, item] of items) {
    const f = byId.get(id);
    if (!f || !INDEX_RE.test(String(item.src ?? ''))) continue;
    if (!templates.has(signature(f))) templates.set(signature(f), item);
  }
  const out = new Map(items);
  for (const f of list) {
    if (out.has(f.id)) continue;
    const template = templates.get(signature(f));
    if (!template) continue;
    const entry = Number.isInteger(f.entryIndex) ? f.entryIndex : 0;
    out.set(f.id, { ...template, src: template.src.replace(/\[\d+\]/, `[${entry}]`), templated: true });
  }
  return out;
}

/**
 * The sections whose entry numbers can be trusted: titled, and every label occurring equally
 * often (one label over split year and month boxes, or a page without titles, miscounts).
 */
export function reliableSections(fields) {
  const counts = new Map();
  for (const f of fields) {
    if (!f || f.hidden) continue;
    const sec = String(f.section ?? '');
    if (!counts.has(sec)) counts.set(sec, new Map());
    const labels = counts.get(sec);
    labels.set(f.label ?? '', (labels.get(f.label ?? '') || 0) + 1);
  }
  const reliable = new Set();
  for (const [sec, labels] of counts) {
    if (sec.trim() && new Set(labels.values()).size === 1) reliable.add(sec);
  }
  return reliable;
}

// The rule's view of a field, as the core's own planning takes it (user-defined entries too).
function ruleFor(c, field, profile) {
  return c.withCustomEntry(field, c.classifyField(field), profile);
}

const row = (f, ref, state, reason) => ({
  id: f.id, label: f.label ?? '', section: f.section || '', ref, state, reason,
});

function isFixed(c, rule) {
  return rule.scope === 'self' && c.FIXED_KEYS.includes(rule.ref) && rule.confidence !== 'low';
}

function aiClass(c, field, item, profile) {
  const cls = { ref: item.src, confidence: 'medium', scope: 'ai', via: 'ai', freeText: false };
  const custom = CUSTOM_REF_RE.exec(item.src);
  if (custom) {
    const entry = c.customEntries(profile)[Number(custom[1])];
    if (entry && c.customNorm(c.fieldText(field)) !== c.customNorm(entry.name)) {
      Object.assign(cls, { confidence: 'low', customSyn: true, customName: entry.name });
    }
  }
  return cls;
}

// One field: { action, status, count } where count names the stats bucket. A field `byRules`
// is planned as the rules alone would plan it (its supplementary plan failed).
function mergeField(c, f, item, profile, accepted, byRules) {
  const rule = ruleFor(c, f, profile);
  const fixed = isFixed(c, rule);
  const mapping = item && (item.op === 'fill' || item.op === 'select');
  if (rule.freeText || rule.scope === 'question' || rule.scope === 'hidden' || f.hidden) {
    return { ...c.planField(f, rule, profile, {}) };
  }
  if (byRules && !item) {
    const planned = c.planField(f, rule, profile, {});
    return planned ? { ...planned, count: planned.action ? 'rule' : '' } : {};
  }
  if (fixed && mapping && item.src && c.canonRef(item.src) !== c.canonRef(rule.ref)) {
    return {
      status: row(f, rule.ref, '不确定', `规则（${rule.ref}）与 AI（${item.src}）不一致，未填`), count: 'conflicts',
    };
  }
  if (fixed || !item) {
    const planned = c.planField(f, rule, profile, {});
    if (!planned) return {};
    if (planned.action && !fixed && rule.confidence !== 'high') {
      return { status: row(f, rule.ref, '不确定', `只有规则模糊匹配（${rule.ref}），AI 没给映射，未填`) };
    }
    return { ...planned, count: planned.action ? 'rule' : '' };
  }
  if (!mapping) {
    if (rule.ref && !c.hardRuleConflict(f, rule.ref, profile) && c.planField(f, rule, profile, {})?.action) {
      return { status: row(f, rule.ref, '不确定', `规则建议 ${rule.ref}，AI 认为不该填，未填`), count: 'conflicts' };
    }
    const ask = item.op === 'ask_user';
    const count = ask ? 'ask' : 'skip';
    const noOptions = !Array.isArray(f.options) || f.options.length === 0;
    if (!ask && c.uninformative(f) && noOptions) {
      return { status: row(f, null, '不确定', '标签只有「请选择」之类，看不出是什么字段，请自己选'), count };
    }
    const state = f.required ? '需补充' : '未填';
    return { status: row(f, null, state, ask ? '待用户填写' : '档案里没有对应项'), count };
  }
  const sameKey = `${item.src}\u0001${item.fmt ?? ''}`;
  const reason = c.hardRuleConflict(f, item.src, profile)
    || (rule.ref && rule.confidence === 'high' && c.canonRef(rule.ref) !== c.canonRef(item.src) ? `规则认为是 ${rule.ref}` : '')
    || (LIST_REF_RE.test(item.src) && accepted.has(sameKey) ? '同一档案项已映射到另一个字段' : '');
  if (reason) return { status: row(f, item.src, '不确定', `与规则冲突：${reason}，未填`), count: 'conflicts' };
  accepted.add(sameKey);
  const planned = c.planField(f, aiClass(c, f, item, profile), profile, { fmt: item.fmt, map: item.map });
  if (!planned) return {};
  return { ...planned, count: planned.action ? 'ai' : '' };
}

// The highest entry index + 1 of the list among the references, 0 when none.
function entriesUsed(list, refs) {
  let n = 0;
  for (const ref of refs) {
    const m = LIST_REF_RE.exec(String(ref ?? ''));
    if (m && m[1] === list) n = Math.max(n, Number(m[2]) + 1);
  }
  return n;
}

function addActions(c, plan, fields, items, refMap, fieldActions, profile, opts) {
  const addButtons = Object.values(refMap).filter((r) => r.kind === 'add');
  const ids = new Set(fields.map((f) => f.id));
  const itemSrcs = [...items].filter(([id]) => ids.has(id)).map(([, item]) => item.src);
  const actions = [];
  for (const pairing of Array.isArray(plan?.lists) ? plan.lists : []) {
    const { list, add } = pairing;
    const b = add ? refMap[add] : null;
    if (list === 'custom' || !b) continue;
    // The model may have seen a masked section; the page's own texts decide.
    if (listButtonConflict(list, { sec: b.sec, text: b.target.text })) continue;
    const kept = entriesUsed(list, fieldActions.map((a) => a.source_ref));
    let have;
    if (b.icon) {
      have = Math.max(Number(opts.pageEntries?.[list]) || 0, kept);
    } else {
      const counted = b.sec || b.afterId
        ? c.countSegments(fields, { sec: b.sec, afterId: b.afterId }, addButtons, list) : null;
      if (counted !== null && counted !== undefined) have = Math.max(counted, kept);
      else have = kept || entriesUsed(list, itemSrcs);
      // An unknown count means no clicks: rather too few entries than a blank one.
      if (counted == null && have === 0) continue;
    }
    const wanted = Array.isArray(profile[list]) ? profile[list].length : 0;
    for (let i = have; i < wanted; i++) {
      actions.push({ op: 'add_entry', source_ref: `${list}[${i}]`, target: b.target, list });
    }
  }
  return actions;
}

/**
 * Executor actions (expand clicks, entry adds, field actions), one review row per field and the
 * counts { ai, rule, conflicts, ask, skip }. Options: `noAdds`, `pageEntries` (entry cards the
 * executor counted per list).
 */
export function mergePlan(fields, profile, plan, items, refMap, opts = {}) {
  const c = core();
  const p = c.deriveProfile(isPlainObject(profile) ? profile : {});
  const list = (Array.isArray(fields) ? fields : []).filter(Boolean);
  const reliable = reliableSections(list);
  const annotated = c.annotateFields(list)
    .map((f) => ({ ...f, entryIndexReliable: reliable.has(String(f.section ?? '')) }));
  const attachFiller = Boolean(globalThis.__zindleAttachFill);
  const itemMap = items instanceof Map ? items : new Map();
  const stats = { ai: 0, rule: 0, conflicts: 0, ask: 0, skip: 0 };
  const accepted = new Set();
  const fieldActions = [];
  const status = [];
  for (const f of annotated) {
    // The attachment filler handles and reports file inputs itself.
    if (f.kind === 'file' && attachFiller) continue;
    const byRules = opts?.byRules instanceof Set && opts.byRules.has(f.id);
    const { action, status: st, count } = mergeField(c, f, itemMap.get(f.id), p, accepted, byRules);
    if (st) status.push(st);
    if (action) fieldActions.push(action);
    if (count) stats[count] += 1;
  }
  const deduped = c.dedupeSameSection({ actions: fieldActions, status });
  const adds = opts?.noAdds ? [] : addActions(c, plan, list, itemMap, refMap ?? {}, fieldActions, p, opts ?? {});
  const expands = (Array.isArray(plan?.expand) ? plan.expand : [])
    .filter((ref) => refMap?.[ref]?.target)
    .map((ref) => ({ op: 'click', target: refMap[ref].target, after: EXPAND_WAIT_MS }));
  return { actions: [...expands, ...adds, ...deduped.actions], status: deduped.status, stats };
}
