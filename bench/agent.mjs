// Figures of the per-field agent on the hard controls of the fixture forms (Element Plus, Ant
// Design, naive-ui), in the bundle's own script world of Debian's chromium: per hard field, the
// agent's steps and milliseconds (median of RUNS fresh pages), by the rules alone and with the
// stand-in's model asked first at every step (its steps answered over loopback, as the native
// side forwards them). Native requests are answered with real input. Targets: at most 8 steps and
// 3 s per field, median.
import { launchBrowser, startFixtureServer, openIsolatedPage } from '../tests/page/browser/harness.js';
import { runTasks, NAIVE_TASKS } from '../tests/page/browser/agent-tasks.js';
import { startStandin, answerAi } from '../tests/page/browser/standin-ai.js';
import { CAMPUS_PROFILE } from '../tests/page/fixtures/campus-profile.js';

const RUNS = Number(process.argv[2] || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The hard fields of a form as the executor hands them over, taken from its own plan; a month
// panel far from the wanted year added where the form has one.
async function plannedTasks(world) {
  return world.evaluate((profile) => {
    const exec = window.__zindleExec;
    const { raw, planning } = exec.fillProfiles(profile);
    const { fields } = exec.scan();
    const plan = window.__zindleCore.buildPlan(fields, planning, { entries: {}, addButtons: {}, buttons: [] });
    return plan.actions.map((a) => exec.agentTaskFor(a, raw)).filter(Boolean)
      .map(({ root, direct, fieldId, ...task }) => (task.kind === 'date_panel' ? { ...task, value: '2001-08' } : task));
  }, CAMPUS_PROFILE);
}

const FORMS = [
  ['agent-element-plus', null],
  ['agent-antd', null],
  ['agent-naive', NAIVE_TASKS.map(([, task]) => task)],
];

const browser = await launchBrowser();
const server = await startFixtureServer();
const standin = await startStandin();
const rows = [];
try {
  for (const [form, fixed] of FORMS) {
    for (const how of ['rules', 'model']) {
      const runs = [];
      for (let i = 0; i < RUNS; i++) {
        const opened = await openIsolatedPage(browser, { url: server.url(`/${form}/`) });
        await opened.page.waitForTimeout(600);
        const tasks = fixed ?? (await plannedTasks(opened.world));
        const ai = how === 'model' ? answerAi(opened.hooks, opened.world, standin) : null;
        const t0 = Date.now();
        // One field at a time, timed each.
        const timed = [];
        for (const task of tasks) {
          const t1 = Date.now();
          const [r] = await runTasks(opened, [task], how === 'model' ? 'model' : null);
          timed.push({ task, r, ms: Date.now() - t1 });
        }
        ai?.stop();
        runs.push({ timed, total: Date.now() - t0 });
        await opened.context.close();
      }
      runs[0].timed.forEach(({ task }, k) => {
        const per = runs.map((run) => run.timed[k]);
        rows.push({
          form, how, kind: task.kind, label: task.label,
          steps: median(per.map((p) => p.r.steps)),
          ms: median(per.map((p) => p.ms)),
          ok: per.filter((p) => p.r.ok).length,
          calls: median(per.map((p) => p.r.calls)),
        });
      });
    }
  }
} finally {
  await browser.close();
  await server.close();
  standin.stop();
}

console.log(`per hard field, median of ${RUNS} fresh pages (ok: fields filled of ${RUNS}; model: steps the model was asked)`);
console.log('form                 how    kind           field                  steps      ms   ok  model');
for (const r of rows) {
  console.log(`${r.form.padEnd(20)} ${r.how.padEnd(6)} ${r.kind.padEnd(14)} ${r.label.slice(0, 12).padEnd(14, '　').slice(0, 14)}  ${String(r.steps).padStart(8)} ${String(r.ms).padStart(7)} ${String(r.ok).padStart(4)} ${String(r.calls).padStart(6)}`);
}
for (const how of ['rules', 'model']) {
  const mine = rows.filter((r) => r.how === how);
  console.log(`${how}: median over ${mine.length} fields: ${median(mine.map((r) => r.steps))} steps, ${median(mine.map((r) => r.ms))} ms `
    + `(targets: at most 8 steps and 3000 ms); slowest ${Math.max(...mine.map((r) => r.ms))} ms, most steps ${Math.max(...mine.map((r) => r.steps))}`);
}
