// Where the optional aids join a fill: the plan of the fill comes from a plan source, and hard
// controls may go to a per-field agent. Without their scripts in the bundle the rules plan alone
// and no field is handed over.
import { core } from './dom.js';

export const EMPTY_PAGE = Object.freeze({ entries: {}, addButtons: {}, buttons: [] });

export const AI_OFF_LINE = 'AI 未启用，按规则填写。';

/** AI plan information of a fill that asked no AI plan. */
export function offInfo() {
  return { state: 'off', calls: 0, in: 0, out: 0, hit: 0, cost: 0, cached: false, model: '', reason: '' };
}

/**
 * A plan source serves one fill; `planning` is the fill's planning profile, `scan` the result of
 * the executor's scan ({fields, page}). Its members:
 * - `info`, `stats`: the AI plan information and the merge statistics (null without AI);
 * - `start(scan)`: called once before the first plan (the AI source requests its plan here);
 * - `plan(scan, {noAdds})`: the actions and status rows for the page as scanned; with `noAdds`
 *   no entry is added;
 * - `rescanned(scan)`: the page was scanned again (the AI source extends its items);
 * - `afterAdds(scan, firstIds, doneInDialog)`: entries were added; resolves to null or
 *   {ids, note}: a note to put before the reasons of the rows of those fields;
 * - `forDialog(scan, dialogFields, k)`: a dialog for entry k is about to be filled; resolves like
 *   `afterAdds`;
 * - `prepareAdd(action)`: the add action as it is to run;
 * - `headline()`: the line that opens the review's headline.
 */
function rulePlans(planning) {
  return {
    info: offInfo(),
    stats: null,
    async start() {},
    plan({ fields, page }, { noAdds = false } = {}) {
      return core().buildPlan(fields, planning, noAdds ? EMPTY_PAGE : page);
    },
    rescanned() {},
    async afterAdds() {
      return null;
    },
    async forDialog() {
      return null;
    },
    prepareAdd: (action) => action,
    headline: () => AI_OFF_LINE,
  };
}

const factories = { ai: null, agent: null };

/**
 * The AI plan script's executor side registers `make(planning, raw)` here; it is used when the
 * AI plan script (`__zindleAI`) is in the bundle, and may itself fall back to rules when AI is
 * off for the page.
 */
export function registerAiPlans(make) {
  factories.ai = make;
}

/**
 * The agent's executor side registers `make({raw, planning, ai})` here (`ai`: the fill's AI plan
 * information once the plan was asked for); it is used when the agent
 * script (`__zindleAgent`) is in the bundle. The agent offers `taskFor(action)` (a task, marked
 * `direct` when the rules do not try first, or null), `run(task, action)` (a step result),
 * `marks` (Map from field handle to {low, note}), `info` and `headline()`.
 */
export function registerAgent(make) {
  factories.agent = make;
}

export function planSourceFor(planning, raw) {
  return window.__zindleAI && factories.ai ? factories.ai(planning, raw) : rulePlans(planning);
}

export function agentFor(profiles) {
  return window.__zindleAgent && factories.agent ? factories.agent(profiles) : null;
}

export const NO_AGENT_INFO = Object.freeze({ steps: 0, calls: 0, cost: 0, disabled: '', fields: 0, ok: 0 });
