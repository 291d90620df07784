// The rule plan: for every field, whether to fill it, with which profile value, in
// which form, and how to report it. Rather empty than wrong.
import { isFreeTextQuestion } from './labels.js';
import { resolveRef, present, isDateValue, deriveProfile, derivedLow, isPlainObject, leafKey } from './profile.js';
import { classifyField } from './classify.js';
import { annotateFields } from './annotate.js';
import { customMatch } from './custom.js';
import { canon, matchOption, synSameGroup } from './values.js';
import { formatDate, mappedValue, matchDateOption, listItem } from './dates.js';
import { hardRuleConflict } from './rules.js';
import { countSegments } from './segments.js';
import { joinReason } from './review.js';
import { highestRef, highestEntryIndex } from './highest.js';
import { relationRef } from './relations.js';
import { REGION_KEYS, regionStep } from './regions.js';
import { entryPermutation } from './order.js';

export { hardRuleConflict } from './rules.js';
export { countSegments } from './segments.js';

const TEXT_KINDS = ['text', 'textarea'];
const CHOICE_KINDS = ['native_select', 'radio', 'select_popup', 'cascader'];
const FIXED_FORMAT_REFS = ['email', 'phone', 'idcard'];
const CANON_EDU_RE = /^education\[0\]\.(school|major|degree|gpa)$/;
// Keys holding a list of wishes in order: "第二意向城市" asks for the second one.
const RANKED_KEYS = ['expected_city', 'expected_position'];
const ORDINAL_RE = /第\s*([一二三四五1-5])\s*(?:意向|志愿|期望|选择)|(?:意向|志愿|期望)[^\d一二三四五]{0,4}([一二三四五1-5])$/;
const ORDINALS = '一二三四五';

// The attachment filler, when loaded, handles and reports file inputs itself.
function attachFillerLoaded() {
  return typeof globalThis !== 'undefined' && !!globalThis.__zindleAttachFill;
}

// The first education entry's school, major, degree and gpa are the person's own.
export function canonRef(ref) {
  if (typeof ref !== 'string') return ref;
  const m = CANON_EDU_RE.exec(ref);
  return m ? m[1] : ref;
}

function fallbackRef(ref, profile) {
  if (present(resolveRef(profile, ref))) return ref;
  // The person's own school, major and degree are the first entry's only when it is the only
  // or the highest one.
  const edu = CANON_EDU_RE.exec(ref);
  const onlyOrHighest = profile?.education?.length === 1 || highestEntryIndex(profile) === 0;
  if (edu && present(resolveRef(profile, edu[1])) && onlyOrHighest) return edu[1];
  // Awards, competitions and certificates often keep the full date under "year".
  const dated = /^(.*\[\d+\])\.date$/.exec(ref);
  if (dated && present(resolveRef(profile, `${dated[1]}.year`))) return `${dated[1]}.year`;
  return ref;
}

function placeholderFormat(field) {
  const ph = String(field.placeholder ?? '').trim();
  if (field.splitDate === false && !['年', '月', '日'].includes(ph)) return null;
  if (ph.includes('月') && !ph.includes('年') && !ph.includes('日')) return 'MM';
  if (ph.includes('年') && !ph.includes('月') && !ph.includes('日')) return 'YYYY';
  return null;
}

// The date format, first found: the field's group, the AI plan, a placeholder
// hint, the page's own format of a date field.
function dateFormatOf(field, aiFmt) {
  if (field.dateFmt) return { fmt: field.dateFmt, from: 'group' };
  if (aiFmt) return { fmt: aiFmt, from: 'ai' };
  const hint = placeholderFormat(field);
  if (hint) return { fmt: hint, from: 'placeholder' };
  if (field.kind === 'date' && field.dateFormat) return { fmt: field.dateFormat, from: 'page' };
  return null;
}

// The place (0-based) a label's ordinal asks for in a list of wishes, or null.
export function wishOrdinal(label, ref) {
  if (!RANKED_KEYS.includes(ref)) return null;
  const m = ORDINAL_RE.exec(String(label ?? '').trim());
  if (!m) return null;
  const d = m[1] ?? m[2];
  return /\d/.test(d) ? Number(d) - 1 : ORDINALS.indexOf(d);
}

// The level a drop-down stands for in a row of drop-downs that spell one place, else null.
function regionRowPart(field, ref) {
  const part = field.splitPart;
  if (!Number.isInteger(part) || !['native_select', 'select_popup'].includes(field.kind)) return null;
  return REGION_KEYS.includes(leafKey(ref)) ? part : null;
}

const RANGE_OPTION_RE = /\d.*[-~～至到以上下%]|[-~～至到以上下%].*\d/;
const rangeOptions = (value, options) => /\d/.test(value) && options.filter((o) => RANGE_OPTION_RE.test(String(o))).length >= 2;

const knownOptions = (field) => (Array.isArray(field.options) && field.options.length > 0 ? field.options : null);

// One field to null (neither filled nor listed) or { action, status }.
export function planField(field, cls, profile, opts = {}) {
  return planDerived(field, cls, deriveProfile(profile), opts || {});
}

function planDerived(field, cls, p, opts) {
  const f = field || {};
  const c = cls || {};
  const kind = f.kind || 'text';
  if (kind === 'file' && attachFillerLoaded()) return null;
  const status = { id: f.id, label: f.label ?? '', section: f.section || '', ref: c.ref ?? null, state: '', reason: '' };
  if (c.scope === 'hidden' || f.hidden) return null;
  const emptyState = f.required ? '需补充' : '未填';
  const none = (state, reason) => ({ action: null, status: { ...status, state, reason } });

  if (c.freeText || c.scope === 'question' || isFreeTextQuestion(f)) {
    return { action: null, status: { ...status, ref: null, state: emptyState, reason: '待用户填写' } };
  }
  if (!c.ref) return none(emptyState, c.reason || '档案里没有对应项');
  const asked = f.highest ? highestRef(c.ref, p) : c.ref;
  if (!asked) return none('不确定', '看不出哪段教育经历是最高学历，未填');
  const member = relationRef(asked, f.label, p);
  if (!member) return none('不确定', '档案里没有标签说的这位家庭成员，未填');

  const ref = fallbackRef(member, p);
  status.ref = ref;
  const value = resolveRef(p, ref);
  if (!present(value)) return none(emptyState, `档案缺：${ref}`);

  const viaAi = c.via === 'ai' || c.scope === 'ai';
  // A member the label names is no matter of the field's place among its section's fields.
  const conflict = hardRuleConflict(member === asked ? f : { ...f, entryIndexReliable: false }, ref, p);
  if (conflict) return none('不确定', `${viaAi ? '与规则冲突：' : '拿不准：'}${conflict}，未填`);

  let reason = '';
  let df = dateFormatOf(f, opts.fmt);
  if (df && df.from === 'ai' && formatDate(value, df.fmt) === null
      && kind === 'date' && f.dateFormat && f.dateFormat !== df.fmt) {
    df = { fmt: f.dateFormat, from: 'page' };
    reason = `AI 要的日期格式档案给不出，按页面格式 ${f.dateFormat}`;
  }
  let transform = df ? `date:${df.fmt}` : undefined;
  const nth = wishOrdinal(f.label, ref);
  if (nth !== null) {
    if (listItem(value, nth) === null) return none(emptyState, `档案里没有第 ${nth + 1} 个${ref}`);
    transform = `item:${nth}`;
  }
  const mapped = mappedValue(value, transform);

  const base = { source_ref: ref, transform, field: f, fieldId: f.id, confidence: c.confidence };
  if (viaAi) base.via = 'ai';
  let action = null;
  let synonymOption = false;

  if (TEXT_KINDS.includes(kind) || (kind === 'date' && f.typeable)) {
    if (mapped === null) return none('不确定', '日期格式无法映射');
    action = { ...base, op: 'fill', value: mapped };
  } else if (CHOICE_KINDS.includes(kind) || kind === 'date') {
    const options = knownOptions(f);
    let chosen = null;
    let optionMap;
    let dateAdaptive = false;
    const mapCanon = mapped === null ? null : canon(ref, mapped);
    const fromMap = opts.map && mapCanon !== null && Object.prototype.hasOwnProperty.call(opts.map, mapCanon)
      ? opts.map[mapCanon] : undefined;
    const regionPart = regionRowPart(f, ref);
    if (regionPart !== null && mapped !== null) {
      // One level of a place spread over a row of drop-downs (省/市): the first level's options
      // are known; a later level's are loaded once the level before it is chosen.
      if (regionPart === 0 && options) {
        chosen = regionStep(mapped, options)?.option ?? null;
        if (chosen === null) return none('不确定', `选项里找不到「${mapped}」的对应项`);
      } else {
        chosen = mapped;
      }
    } else if (typeof fromMap === 'string' && (!options || options.some((o) => String(o).trim() === fromMap.trim()))) {
      chosen = fromMap;
      optionMap = opts.map;
    } else if (isDateValue(value) && kind !== 'radio' && kind !== 'native_select') {
      const want = mapped ?? String(value);
      chosen = options ? matchDateOption(want, options) : null;
      if (chosen === null) {
        chosen = want;
        dateAdaptive = true;
        // The picker is read and driven by its own parts; the raw value needs no transform.
        if (mapped === null) transform = undefined;
      }
    } else {
      if (mapped === null) return none('不确定', '日期格式无法映射');
      if (!options) {
        chosen = mapped;
      } else {
        const m = matchOption(ref, mapped, options);
        // A quantity among ranges ("5-8K", "前10%") is picked by the range holding it, on the page.
        if (!m && !rangeOptions(mapped, options)) return none('不确定', `选项里找不到「${mapped}」的对应项`);
        chosen = m ? m.option : mapped;
        synonymOption = m ? m.low : false;
      }
    }
    if (mapped !== null && String(chosen).trim() !== mapped.trim() && synSameGroup(ref, mapped, chosen)) {
      synonymOption = true;
    }
    action = { ...base, transform, op: 'select', value: chosen, kind };
    if (regionPart !== null) action.regionPart = regionPart;
    if (dateAdaptive) action.dateAdaptive = true;
    if (optionMap) action.optionMap = optionMap;
  } else if (kind === 'file') {
    return none(emptyState, '附件请手动上传');
  } else if (kind === 'checkbox') {
    return none(emptyState, '勾选项请本人确认');
  } else {
    return none('未填', `控件类型未支持：${kind}`);
  }
  if (action.transform === undefined) delete action.transform;

  let state = '待执行';
  if (c.confidence === 'low' && !c.customSyn) {
    // Only formats the executor checks after filling may rest on a placeholder alone.
    if (!FIXED_FORMAT_REFS.includes(ref)) {
      return none('不确定', joinReason('拿不准：只靠 placeholder/属性匹配，未填', c.note || ''));
    }
    state = '不确定';
    reason = joinReason(reason, '只靠 placeholder/属性匹配（格式会回读核对），请核对');
  }
  reason = joinReason(reason, c.note || '');

  const marks = [];
  if (c.customSyn) marks.push(`按自定义条目「${c.customName ?? ''}」同义匹配，请核对`);
  if (derivedLow(ref, p)) {
    marks.push(ref === 'nationality' ? '由身份证推断为「中国」，请核对' : '取最高学历段的毕业时间，请核对');
  }
  if (synonymOption) marks.push('按同义说法匹配选项，请核对');
  if (f.entryOrderGuess && /\[\d+\]/.test(ref)) marks.push('页面要的条目顺序从档案里看不出，按档案顺序，请核对');
  const out = { ...status, state, reason };
  if (marks.length) {
    for (const m of marks) out.reason = joinReason(out.reason, m);
    out.confidence = 'low';
    action.confidence = 'low';
  }
  return { action, status: out };
}

// Entries the page lacks, one "add_entry" per missing profile entry.
function planAdds(fields, profile, page) {
  const entries = isPlainObject(page?.entries) ? page.entries : {};
  const buttons = isPlainObject(page?.addButtons) ? page.addButtons : {};
  const actions = [];
  for (const list of Object.keys(entries)) {
    const btn = buttons[list];
    if (!btn) continue;
    let have = Number(entries[list]) || 0;
    if (!btn.icon && (btn.sec || btn.afterId)) {
      const where = `${btn.sec ?? ''} ${btn.text ?? ''}`;
      // Work experience is no internship, and a language section holds no other list.
      if (list === 'internships' && /工作|work/i.test(where) && !/实习|intern/i.test(where)) continue;
      if (list !== 'languages' && /语言|外语|英语|language/i.test(where) && !/证书|资格|certificate/i.test(where)) continue;
      have = countSegments(fields, btn, buttons, list);
      // An unknown count adds nothing: rather too few entries than a blank one.
      if (have === null) continue;
    }
    const wanted = Array.isArray(profile?.[list]) ? profile[list].length : 0;
    // The k-th place of a list asked "由近及远" holds the latest entry first.
    const perm = entryPermutation(profile, list, btn.order) || entryPermutation(profile, list, null);
    for (let i = have; i < wanted; i++) {
      actions.push({ op: 'add_entry', source_ref: `${list}[${perm[i]}]`, target: btn, list });
    }
  }
  return actions;
}

export function withCustomEntry(field, cls, profile) {
  if (cls.freeText || cls.scope === 'question' || cls.scope === 'hidden' || field.hidden) return cls;
  if (cls.ref && present(resolveRef(profile, cls.ref))) return cls;
  const m = customMatch(field, profile);
  if (!m) return cls;
  const out = { ...cls, ref: m.ref, confidence: m.confidence, scope: 'custom', customName: m.name };
  if (m.confidence === 'low') out.customSyn = true;
  return out;
}

// The rule plan for a scanned page.
export function buildPlan(fields, profile, page) {
  const p = deriveProfile(profile);
  const list = Array.isArray(fields) ? fields.filter(Boolean) : [];
  const actions = planAdds(list, p, page);
  const status = [];
  for (const field of annotateFields(list)) {
    if (field.kind === 'file' && attachFillerLoaded()) continue;
    const cls = withCustomEntry(field, classifyField(field), p);
    const planned = planDerived(field, cls, p, {});
    if (!planned) continue;
    if (planned.action) actions.push(planned.action);
    status.push(planned.status);
  }
  return dedupeSameSection({ actions, status });
}

const DEDUPE_REASON = '同一档案项已填到同分区的另一个字段，未填';

/** What two actions share when they would put one profile value twice into a section; null for others. */
export function dedupeKey(a) {
  if (!a || (a.op !== 'fill' && a.op !== 'select') || !a.source_ref) return null;
  // The parts of one row (省 and 市) are different fields of one value; an entry the page's
  // structure tells (a dialog, a table row) is a block of its own beside the section's fields.
  const f = a.field || {};
  return JSON.stringify([String(f.section ?? ''), canonRef(a.source_ref), a.transform ?? '', f.splitPart ?? '', f.regionEntry ?? '']);
}

// One profile value goes into one field of a section; later rivals stay empty. `earlier` maps
// the keys of fields filled before (from an earlier pane of the form) to their handles.
export function dedupeSameSection(plan, earlier = null) {
  const actions = Array.isArray(plan?.actions) ? plan.actions : [];
  const status = Array.isArray(plan?.status) ? plan.status : [];
  const seen = new Set();
  const losers = new Set();
  const kept = actions.filter((a) => {
    const key = dedupeKey(a);
    if (key === null) return true;
    const owner = earlier?.get(key);
    if (!seen.has(key) && (owner === undefined || owner === a.fieldId)) {
      seen.add(key);
      return true;
    }
    losers.add(a.fieldId);
    return false;
  });
  if (losers.size === 0) return { ...plan, actions: kept, status };
  return {
    ...plan,
    actions: kept,
    status: status.map((row) => (row && losers.has(row.id)
      ? { ...row, state: '不确定', reason: DEDUPE_REASON } : row)),
  };
}
