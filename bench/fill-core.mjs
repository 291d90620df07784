// Classify and plan a synthetic 600-field form against a full profile; prints the
// milliseconds per full plan (median of 20 runs after a warm-up).
import { performance } from 'node:perf_hooks';
import { buildPlan } from '../src/page/fill-core/plan.js';
import { profile, syntheticForm } from './form600.mjs';

const FIELDS = 600;
const RUNS = 20;

const fields = syntheticForm(FIELDS);
const page = {
  entries: { education: 3, internships: 3, projects: 2, awards: 2, family: 2 },
  addButtons: { projects: { wid: 'b1', text: '+ 添加', sec: '项目经历', afterId: null } },
  buttons: [],
};

let plan = buildPlan(fields, profile, page);
for (let i = 0; i < 3; i++) plan = buildPlan(fields, profile, page);
const times = [];
for (let i = 0; i < RUNS; i++) {
  const t0 = performance.now();
  plan = buildPlan(fields, profile, page);
  times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
const median = (times[RUNS / 2 - 1] + times[RUNS / 2]) / 2;
const byState = {};
for (const s of plan.status) byState[s.state] = (byState[s.state] || 0) + 1;
console.log(`fields: ${fields.length}, actions: ${plan.actions.length}, status rows: ${plan.status.length}`);
console.log(`rows by state: ${JSON.stringify(byState)}`);
console.log(`ms per full plan: median ${median.toFixed(2)}, min ${times[0].toFixed(2)}, max ${times[RUNS - 1].toFixed(2)} (${RUNS} runs)`);
