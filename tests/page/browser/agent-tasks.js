// The per-field agent run directly on the controls of a fixture form, as the executor would hand
// them over: shared by the agent's browser tests and its benchmark.
import { answerNative } from './harness.js';
import { trustedInput } from './fill-steps.js';

/**
 * Runs `tasks` with `runPage` in the page's engine world, acting through the executor's
 * environment (its native requests answered with real input), and with `decide` when given:
 * "model" for the hybrid decision asking the model first, its steps answered by the stand-in.
 * A task without `root` works on the control of the scanned field with its label, as the
 * executor finds it. Resolves to the field results.
 */
export async function runTasks(opened, tasks, decide = null) {
  const { page, hooks, world } = opened;
  const desk = answerNative(hooks, world, trustedInput(page));
  try {
    return await world.evaluate(async ([list, how]) => {
      const agent = window.__zindleAgent;
      const exec = window.__zindleExec;
      const { fields } = exec.scan();
      for (const t of list) {
        const f = t.root ? null : fields.find((x) => x.label === t.label);
        if (f) t.root = exec.agentRoot(exec.inputOf(exec.find(f.id)));
      }
      const opts = { env: exec.agentEnv };
      if (how === 'model') {
        opts.decide = agent.makeHybridDecide((r) => window.__zindleExec.aiCall({ op: 'step', ...r }), { mode: 'always' });
      }
      const results = await agent.runPage(list, opts);
      return results.map((r) => ({ ...r, calls: opts.decide?.stats.calls ?? 0 }));
    }, [tasks, decide]);
  } finally {
    desk.stop();
  }
}

// Tasks as the executor builds them, on controls a test can name.
export const NAIVE_TASKS = [
  ['multi_select', { key: 'expected_city', label: '期望城市（最多选2个）', value: ['上海', '杭州', '南京'], typeable: true, root: '.cities' },
    { cities: ['上海', '杭州'] }, { max: 2, overflow: ['南京'] }],
  ['multi_suggest', { key: 'expected_position', label: '期望职位', value: ['后端开发工程师', '算法工程师'], root: '.positions' },
    { positions: ['后端开发工程师', '算法工程师'] }],
  ['date_part y', { kind: 'date_part', key: 'birth', label: '出生日期', part: 'y', value: '2001', root: '.birth-year' }, { birthYear: '2001年' }],
  ['date_part m', { kind: 'date_part', key: 'birth', label: '出生日期', part: 'm', value: '8', root: '.birth-month' }, { birthMonth: '8月' }],
  ['date_part d', { kind: 'date_part', key: 'birth', label: '出生日期', part: 'd', value: '16', root: '.birth-day' }, { birthDay: '16日' }],
  ['range_select', { key: 'expected_salary', label: '期望月薪', value: '18000', root: 'select.salary' },
    { salary: '15-20K' }, { low: true, method: 'native-select' }],
  ['suggest', { key: 'education[1].school', label: '毕业院校', value: '复旦大学', root: '.school-search' }, { school: '复旦大学' }],
  ['date_panel', { key: 'graduation', label: '毕业时间', value: '2026-06', root: '.graduation' }, { graduation: '2026-06' }],
].map(([kind, task, want, extra]) => [kind, { kind: kind.split(' ')[0], ...task }, want, extra ?? {}]);

