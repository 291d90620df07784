// The hybrid decision: the rules decide, and the model is asked for one step only when they are
// stuck, within a budget for the whole fill, a few questions per field and a time-out per question.
// Quota-like failures switch model steps off for the rest of the fill.
import { buildStepRequest, parseStepResponse } from './step.js';
import { isIdentityTask } from './identity.js';

export const DEFAULT_BUDGET = 150;
export const STEP_TIMEOUT_MS = 15000;
export const PER_FIELD = 4;

// Ops after which the rules know what comes next without looking at any option.
const SURE_OPS = ['open', 'type', 'clear', 'wait_candidates', 'read_options', 'read_panel', 'blur', 'readback', 'done', 'click_pager'];
const QUOTA_RE = /quota|429|503|\boff\b|unavailable|not-configured|余额|额度|次数用完|未配置|太频繁|step-rate/i;

export const newStats = () => ({ calls: 0, ms: 0, errors: 0, disabled: '', tokensIn: 0, tokensOut: 0, cost: 0 });

function withTimeout(promise, ms) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error('timeout')), ms);
  });
  return Promise.race([Promise.resolve(promise), late]).finally(() => clearTimeout(timer));
}

const isSure = (a) => Boolean(a) && (SURE_OPS.includes(a.op) || (a.op === 'click_option' && Boolean(a.text)));

/**
 * A decision function `({obs, task, history, rule, progress}) => Promise<action>` over `step`
 * (a step request → a promise of the native step answer). Options: `budget` ({left}), `timeoutMs`,
 * `stats`, `perField`, `mode` ("always" asks the model first). It exposes `hybrid`, `stats`, `budget`.
 */
export function makeHybridDecide(step, opts = {}) {
  const budget = opts.budget ?? { left: DEFAULT_BUDGET };
  const timeoutMs = opts.timeoutMs ?? STEP_TIMEOUT_MS;
  const stats = opts.stats ?? newStats();
  const perField = opts.perField ?? PER_FIELD;
  const asked = new WeakMap();

  function failed(msg) {
    stats.errors += 1;
    if (QUOTA_RE.test(msg) && !stats.disabled) stats.disabled = String(msg).slice(0, 60);
    return null;
  }

  async function ask(obs, task, history, progress) {
    if (stats.disabled) return null;
    if (budget.left <= 0) {
      stats.disabled = 'budget';
      return null;
    }
    const n = asked.get(task) ?? 0;
    if (n >= perField) return null;
    const request = buildStepRequest(task, obs, history, progress);
    if (!request) return null;
    asked.set(task, n + 1);
    budget.left -= 1;
    stats.calls += 1;
    const t0 = Date.now();
    let reply;
    try {
      reply = await withTimeout(step(request), timeoutMs);
    } catch (err) {
      stats.ms += Date.now() - t0;
      return failed(err?.message ?? String(err));
    }
    stats.ms += Date.now() - t0;
    stats.tokensIn += Number(reply?.usage?.in) || 0;
    stats.tokensOut += Number(reply?.usage?.out) || 0;
    stats.cost += Number(reply?.cost_cny) || 0;
    if (!reply || reply.ok === false) return failed(String(reply?.msg ?? 'no-reply'));
    const action = parseStepResponse(reply, obs);
    if (!action) {
      stats.errors += 1;
      return null;
    }
    return { ...action, origin: 'model' };
  }

  async function decide({ obs, task, history = [], rule, progress = {} }) {
    const fromRule = () => (rule ? rule(obs, task, history, progress) : null);
    if (isIdentityTask(task)) return fromRule();
    if (opts.mode === 'always') {
      const model = await ask(obs, task, history, progress);
      if (model && model.op !== 'give_up') return model;
      return fromRule() ?? model;
    }
    const ruled = fromRule();
    const lastFailed = history.length > 0 && !history[history.length - 1].ok;
    if (isSure(ruled) && !lastFailed) return ruled;
    const model = await ask(obs, task, history, progress);
    // A model's give-up is advice only: the rules may still know a way.
    if (model?.op === 'give_up' && ruled) return ruled;
    return model ?? ruled;
  }

  return Object.assign(decide, { hybrid: true, stats, budget });
}
