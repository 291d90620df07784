// The executor's side of the per-field agent: it acts through the step runner (native input when
// the page does not react), asks the service for model steps only while AI is on and they are not
// switched off, leaves a failed control as it found it, and puts its marks, notes and headline
// into the review. With __zindleAgentDebug set it records its steps in __zindleAgentTrace (page
// memory only, never sent).
import { ownText, vis, isOwn, clsOf, inputOf, sleep } from './dom.js';
import {
  setText, blurAndSettle, synthClick, pressAndClick,
} from './primitives.js';
import { actAndSettle } from './wait.js';
import { nativeType, nativeClickClean } from './native.js';
import { find } from './handles.js';
import { displayOf, clearPick } from './display.js';
import { aiOn, aiCall } from './ai-request.js';
import { agentTaskFor, agentRoot } from './agent-task.js';

export const STEP_BUDGET = 300;
export const AGENT_STEP_TIMEOUT_MS = 15000;
const MISSES_TO_STOP = 3;
export const MISSES_REASON = '连续 3 栏无进展';
const CLICK_SETTLE_MS = 200;
const TYPE_SETTLE_MS = 400;
const TRACE_MAX = 400;
const BELOW_PX = 400;
const BELOW_MAX = 40;
// Plan failures that mean model steps would fail too; the service's own text for its 429 names no number.
const UNAVAILABLE_RE = /quota|429|503|402|off|unavailable|未配置|登录|余额|额度|次数用完|太频繁/i;
// Search boxes that react only to real keys say so in their empty list.
const NO_MATCH_RE = /暂无|无匹配|无数据|没有数据|no\s*(?:data|match)/i;
const EMPTY_STATE_SEL = '[class*="empty" i], [class*="no-data" i], [class*="nodata" i], [class*="not-found" i], [class*="notfound" i]';

function showsNoMatch(input) {
  const texts = [ownText(agentRoot(input))];
  for (const el of document.querySelectorAll(EMPTY_STATE_SEL)) if (!isOwn(el) && vis(el)) texts.push(ownText(el));
  return texts.some((t) => t.length <= 60 && NO_MATCH_RE.test(t));
}

// The text each box was last given by script: a box that showed nothing for it is typed into for real the next time.
const scriptTyped = new WeakMap();

const takesText = (el) => el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement || el.isContentEditable;

/** How the agent acts: clicks by script, natively when the page does not react; typing with the native fallback; the runner's blur. */
export const agentEnv = {
  async click(el) {
    // Focus taken from the control by a candidate closes many pop-ups before the click lands.
    const press = () => (takesText(el) ? synthClick(el) : pressAndClick(el));
    const answered = { afterChange: true };
    if ((await actAndSettle(press, CLICK_SETTLE_MS, answered)).changed) return;
    await actAndSettle(() => nativeClickClean(el), CLICK_SETTLE_MS, answered);
  },
  async type(input, text) {
    if (scriptTyped.get(input) === text) {
      scriptTyped.delete(input);
      await nativeType(input, text);
      return;
    }
    setText(input, text);
    scriptTyped.set(input, text);
    await sleep(TYPE_SETTLE_MS);
    if (inputOf(input).value !== text || showsNoMatch(input)) {
      scriptTyped.delete(input);
      await nativeType(input, text);
    }
  },
  blur: (input) => blurAndSettle(input),
};

// Short descriptions of what shows just below the control, for a failed step's trace entry.
function leavesBelow(el) {
  const box = el?.getBoundingClientRect?.();
  if (!box) return [];
  const out = [];
  for (const leaf of document.body.querySelectorAll('*')) {
    if (out.length >= BELOW_MAX) break;
    if (leaf.children.length || isOwn(leaf)) continue;
    const text = ownText(leaf);
    if (!text || !vis(leaf)) continue;
    const r = leaf.getBoundingClientRect();
    if (r.top < box.bottom || r.top > box.bottom + BELOW_PX) continue;
    out.push(`${clsOf(leaf).slice(0, 30)}|${text.slice(0, 20)}`);
  }
  return out;
}

function traceStep(obs, action, result, task) {
  if (!window.__zindleAgentTrace) window.__zindleAgentTrace = [];
  const trace = window.__zindleAgentTrace;
  const entry = {
    field: task.fieldId,
    kind: task.kind,
    op: action.op,
    text: action.text ?? '',
    origin: action.origin ?? 'rule',
    ok: result.ok,
    reason: result.reason ?? '',
    options: obs.options.length,
    first: obs.options.slice(0, 6).map((o) => o.text),
    tags: obs.tags,
    shown: obs.shown.slice(0, 40),
    input: obs.inputValue,
  };
  if (!result.ok) entry.below = leavesBelow(find(task.fieldId) || task.root);
  trace.push(entry);
  if (trace.length > TRACE_MAX) trace.splice(0, trace.length - TRACE_MAX);
}

/** The review note for values a control would not take. */
export const overflowNote = (overflow, max) => `档案还有 ${overflow.length} 个未填（页面最多 ${max ?? '?'} 个）：${overflow.join('、')}`;

/** The agent's lines of the review headline. */
export function agentHeadline(stats, disabledDuringFill) {
  let line = '';
  if (stats.calls > 0) line += `逐栏 AI：${stats.calls} 步，约 ¥${Number(stats.cost).toFixed(3)}。`;
  if (disabledDuringFill) line += `逐栏 AI 已停用（${[...stats.disabled].slice(0, 30).join('')}），其余按规则。`;
  return line;
}

/**
 * The agent for one fill: `raw` is the raw profile, `ai` the fill's AI plan information. Offers
 * `taskFor(action)`, `run(task, action)`, `marks`, `info` and `headline()`.
 */
export function makeAgent({ raw, ai }) {
  const agent = window.__zindleAgent;
  const stats = agent.newStats();
  const counts = { fields: 0, ok: 0, steps: 0 };
  const marks = new Map();
  let hybrid = null;
  let disabledAtStart = '';
  let misses = 0;
  if (aiOn() && ai?.state !== 'off') {
    hybrid = agent.makeHybridDecide((request) => aiCall({ op: 'step', ...request }), {
      budget: { left: STEP_BUDGET }, timeoutMs: AGENT_STEP_TIMEOUT_MS, stats,
    });
    if (ai?.state === 'failed' && UNAVAILABLE_RE.test(ai.reason ?? '')) {
      stats.disabled = ai.reason || 'ai-unavailable';
      disabledAtStart = stats.disabled;
    }
  }

  async function run(task, action) {
    counts.fields += 1;
    const el = find(action.fieldId) || task.root;
    const before = displayOf(el);
    const calls = stats.calls;
    let r;
    try {
      r = await agent.runField(task, {
        decide: hybrid && !stats.disabled ? hybrid : null,
        env: agentEnv,
        onStep: window.__zindleAgentDebug ? traceStep : undefined,
      });
    } catch (err) {
      r = { ok: false, low: false, reason: `执行异常：${err?.message ?? err}`, steps: 0, via: 'rule' };
    }
    if (stats.calls > calls) {
      misses = r.ok ? 0 : misses + 1;
      if (misses >= MISSES_TO_STOP && !stats.disabled) stats.disabled = MISSES_REASON;
    }
    let { reason } = r;
    const now = find(action.fieldId) || el;
    // A wrong year or option left behind is worse than an empty control.
    if (!r.ok && displayOf(now) !== before) {
      await clearPick(inputOf(now));
      reason = `${reason || 'agent-failed'}${displayOf(now) === before ? '（已清空）' : '（控件里留有值，请手动改）'}`;
    }
    counts.steps += r.steps || 0;
    if (r.ok) counts.ok += 1;
    const mark = {};
    if (r.ok && r.low) mark.low = true;
    if (r.ok && r.overflow?.length) mark.note = overflowNote(r.overflow, r.max);
    if (mark.low || mark.note) marks.set(action.fieldId, mark);
    return {
      fieldId: action.fieldId ?? '',
      op: action.op,
      ok: Boolean(r.ok),
      method: 'agent',
      reason,
      via: r.via,
      low: Boolean(r.low),
      steps: r.steps || 0,
      overflow: r.overflow ?? [],
    };
  }

  return {
    marks,
    taskFor: (action) => agentTaskFor(action, raw),
    run,
    get info() {
      return {
        ...counts, calls: stats.calls, cost: stats.cost, disabled: stats.disabled, ms: stats.ms, errors: stats.errors,
      };
    },
    stats,
    headline: () => agentHeadline(stats, Boolean(hybrid && stats.disabled && stats.disabled !== disabledAtStart)),
  };
}
