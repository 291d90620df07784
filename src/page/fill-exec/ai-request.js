// The executor's half of the AI plan: the round trip to the native plan service (on the engine's
// own channel, the request in the fragment part, answered by __zindleAiDone), the plan round with
// its retry, repair and cache store, and what a plan adds to the review.
import { sendEngineRequest } from '../shared/engine-request.js';
import { offInfo, AI_OFF_LINE } from './aids.js';

export const AI_TIMEOUT_MS = 90000;
// The desktop side's limits on a plan request. A page decides how many fields its form has:
// an outline or a request over them is refused here, before it is copied anywhere.
export const MAX_OUTLINE_FIELDS = 600;
export const MAX_OUTLINE_BUTTONS = 100;
export const MAX_PAYLOAD_CHARS = 1572864;
const REPAIR_TEXT_CHARS = 20000;
const REPAIR_ERRORS = 30;
const REASON_ERRORS = 3;
const NOTE_REASON_CHARS = 60;

const state = { seq: 0, pending: new Map() };

const aiScript = () => window.__zindleAI;

/** Whether a fill may ask for a plan: the AI script is loaded and AI is switched on (or stubbed). */
export function aiOn() {
  return Boolean(aiScript()) && (window.__zindleAiOn === true || typeof window.__zindleAiStub === 'function');
}

/** The native answer to request `id`; an id nobody waits for (any more) is ignored. */
export function aiDone(id, reply) {
  const call = state.pending.get(Number(id));
  if (!call) return;
  state.pending.delete(Number(id));
  clearTimeout(call.timer);
  call.resolve(reply ?? { ok: false, msg: 'empty' });
}

/** One request to the native plan service; resolves to its reply object, never rejects. */
export function aiCall(payload) {
  if (typeof window.__zindleAiStub === 'function') return Promise.resolve(window.__zindleAiStub(payload));
  const fragment = encodeURIComponent(JSON.stringify(payload));
  if (fragment.length > MAX_PAYLOAD_CHARS) return Promise.resolve({ ok: false, msg: 'payload-too-big' });
  const id = ++state.seq;
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      state.pending.delete(id);
      resolve({ ok: false, msg: 'ai-timeout' });
    }, AI_TIMEOUT_MS);
    state.pending.set(id, { resolve, timer });
    if (!sendEngineRequest(`action=ai-plan&id=${id}`, fragment)) {
      clearTimeout(timer);
      state.pending.delete(id);
      resolve({ ok: false, msg: 'payload-too-big' });
    }
  });
}

function account(info, reply) {
  if (!reply) return;
  const u = reply.usage;
  if (u && typeof u === 'object') {
    info.calls += 1;
    info.in += Number(u.in) || 0;
    info.out += Number(u.out) || 0;
    info.hit += Number(u.hit) || 0;
  }
  info.cost += Number(reply.cost_cny) || 0;
  if (typeof reply.model === 'string' && reply.model) info.model = reply.model;
}

/**
 * Asks for a plan for the scanned fields: { plan (accepted or null), refMap, outline, info }.
 * At most three native calls (the plan, then either a fresh one for a cached plan that no longer
 * passes, or one repair), plus the store of an accepted fresh plan, sent without waiting.
 */
export async function requestPlan(fields, page, profile) {
  const info = offInfo();
  if (!aiOn()) return { plan: null, refMap: {}, outline: null, info };
  const ai = aiScript();
  const { outline, refMap } = ai.buildOutline(fields, page, profile);
  const none = (st, reason) => {
    Object.assign(info, { state: st, reason });
    return { plan: null, refMap, outline, info };
  };
  if (outline.fields.length > MAX_OUTLINE_FIELDS || outline.buttons.length > MAX_OUTLINE_BUTTONS) {
    return none('failed', 'outline-too-big');
  }
  const schema = ai.profileSchema(profile);
  const base = { op: 'plan', host: location.host, fp: ai.outlineFingerprint(outline), outline, schema };

  let reply = await aiCall(base);
  account(info, reply);
  if (!reply?.ok) return none('failed', String(reply?.msg ?? ''));
  let result = ai.validatePlan(reply.text, outline, schema);
  if (!result.ok && reply.cached) {
    const fresh = await aiCall({ ...base, nocache: true });
    account(info, fresh);
    if (fresh?.ok) result = ai.validatePlan(fresh.text, outline, schema);
    reply = fresh;
  } else if (!result.ok) {
    const repaired = await aiCall({
      ...base,
      repair: { prev: String(reply.text ?? '').slice(0, REPAIR_TEXT_CHARS), errors: result.errors.slice(0, REPAIR_ERRORS) },
    });
    account(info, repaired);
    if (repaired?.ok) {
      const again = ai.validatePlan(repaired.text, outline, schema);
      if (again.ok || !again.fatal) {
        result = again;
        reply = repaired;
      }
    }
  }
  const plan = ai.acceptPlan(result);
  info.cached = reply?.cached === true;
  if (!plan) return none('invalid', result.errors.slice(0, REASON_ERRORS).join('；'));
  // Only checked plans are kept, in their corrected form.
  if (!info.cached) aiCall({ ...base, op: 'cache-put', plan, model: info.model });
  Object.assign(info, { state: 'ok', dropped: result.invalid });
  return { plan, refMap, outline, info };
}

/** The AI line that opens the review headline. */
export function aiHeadline(info, conflicts = 0) {
  if (info?.state === 'ok') {
    return `AI 计划${info.cached ? '（缓存命中）' : ''}：${info.calls} 次调用，${info.in}+${info.out} token，约 ¥${Number(info.cost).toFixed(3)}`
      + (conflicts ? `；${conflicts} 项与规则冲突已标「不确定」` : '')
      + '。';
  }
  if (!info || info.state === 'off') return AI_OFF_LINE;
  return `AI 计划不可用（${info.reason || info.state}），已按规则填写。`;
}

/** The note on the review row of a field that appeared later and got no supplementary plan. */
export function supplementFailedNote(reason) {
  const why = reason ? `（${String(reason).slice(0, NOTE_REASON_CHARS)}）` : '';
  return `添加后出现的新字段，AI 补充计划失败${why}，按规则填写`;
}

/** Adds a supplementary plan's counts to the fill's AI information. */
export function addSupplementInfo(info, extra) {
  for (const k of ['calls', 'in', 'out', 'hit', 'cost']) info[k] += Number(extra?.[k]) || 0;
  if (extra?.model) info.model = extra.model;
  return info;
}

const LIST_SRC_RE = /^([a-z][a-z0-9_]*)\[(\d+)\]\.(.+)$/;

/**
 * The items of a supplementary plan taken into the fill's items: one per field that has none
 * yet. The model sees only labels and entry numbers and tends to put a dialog's fields into the
 * first entry: a list reference is pointed at the field's dialog entry, or at its own entry when
 * its section numbers entries reliably, else it stays.
 */
export function takeSupplement(items, plan, refMap, fields) {
  const out = new Map(items);
  const list = (Array.isArray(fields) ? fields : []).filter(Boolean);
  const byId = new Map(list.map((f) => [f.id, f]));
  const reliable = aiScript().reliableSections(list);
  for (const item of Array.isArray(plan?.fields) ? plan.fields : []) {
    const id = refMap?.[item.ref]?.fieldId;
    if (!item.src || !id || out.has(id)) continue;
    const f = byId.get(id);
    const m = LIST_SRC_RE.exec(String(item.src));
    let entry = null;
    if (f && Number.isInteger(f.regionEntry)) entry = f.regionEntry;
    else if (f && reliable.has(String(f.section ?? ''))) entry = Number.isInteger(f.entryIndex) ? f.entryIndex : 0;
    out.set(id, m && entry !== null ? { ...item, src: `${m[1]}[${entry}].${m[3]}` } : item);
  }
  return out;
}

/** Points every item of the dialog's fields that names `list` at the dialog's entry. */
export function repointDialogItems(items, fieldIds, list, entry) {
  const out = new Map(items);
  for (const id of fieldIds) {
    const item = out.get(id);
    const m = item && LIST_SRC_RE.exec(String(item.src ?? ''));
    if (m && m[1] === list) out.set(id, { ...item, src: `${m[1]}[${entry}].${m[3]}` });
  }
  return out;
}
