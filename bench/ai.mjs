// The AI plan's page-side work on a synthetic 600-field form: building the redacted outline
// (profile values and patterns masked in every text and option list), checking a 600-item
// answer, and merging it with the rules. Prints the median milliseconds of 20 runs each.
import { performance } from 'node:perf_hooks';
import '../src/page/fill-core/index.js';
import { buildOutline, outlineFingerprint } from '../src/page/fill-ai/outline.js';
import { profileSchema } from '../src/page/fill-ai/schema.js';
import { validatePlan, acceptPlan } from '../src/page/fill-ai/validate.js';
import { itemsById, mergePlan } from '../src/page/fill-ai/merge.js';
import { profile, syntheticForm } from './form600.mjs';

const FIELDS = 600;
const RUNS = 20;
const core = globalThis.__zindleCore;

// Drop-downs carry the option lists sites give them: thirty schools, or sixty cities.
const SCHOOLS = Array.from({ length: 30 }, (_, i) => `第${i}大学`);
const CITIES = Array.from({ length: 60 }, (_, i) => `城市${i}`);
const fields = syntheticForm(FIELDS).map((f, i) => (
  ['select_popup', 'cascader'].includes(f.kind) && !f.options ? { ...f, options: i % 2 ? SCHOOLS : CITIES } : f));
const sections = [...new Set(fields.map((f) => f.section))];
const page = {
  buttons: sections.flatMap((sec, i) => [
    { wid: `add${i}`, kind: 'add', text: '+ 添加', sec, afterId: fields.filter((f) => f.section === sec).at(-1).id },
    { wid: `more${i}`, kind: 'expand', text: '展开更多', sec },
  ]).slice(0, 100),
};

const DROPDOWNS = ['select_popup', 'cascader', 'native_select', 'radio'];

// What a planner would answer: the rules' reference where the profile has it, else skip.
function answerFor(outline, refMap, schema) {
  const byId = new Map(core.annotateFields(fields).map((f) => [f.id, f]));
  const items = outline.fields.map((o) => {
    const cls = core.classifyField(byId.get(refMap[o.ref].fieldId));
    const src = cls.ref;
    const known = typeof src === 'string' && (schema.fields[src] || /^\w+\[\d+\]\.\w+$/.test(src));
    if (!known) return { ref: o.ref, op: 'skip' };
    return { ref: o.ref, op: DROPDOWNS.includes(o.kind) ? 'select' : 'fill', src };
  });
  return JSON.stringify({ lists: [], expand: [], fields: items });
}

function median(fn) {
  for (let i = 0; i < 3; i++) fn();
  const times = [];
  let out;
  for (let i = 0; i < RUNS; i++) {
    const t0 = performance.now();
    out = fn();
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  return { ms: (times[RUNS / 2 - 1] + times[RUNS / 2]) / 2, min: times[0], max: times[RUNS - 1], out };
}

const show = (what, r) => console.log(`${what}: median ${r.ms.toFixed(2)} ms, min ${r.min.toFixed(2)}, max ${r.max.toFixed(2)} (${RUNS} runs)`);

const outlined = median(() => {
  const built = buildOutline(fields, page, profile);
  outlineFingerprint(built.outline);
  return built;
});
const { outline, refMap } = outlined.out;
const schema = profileSchema(profile);
const text = answerFor(outline, refMap, schema);
const checked = median(() => validatePlan(text, outline, schema));
const plan = acceptPlan(checked.out);
const items = itemsById(plan, refMap);
const merged = median(() => mergePlan(fields, profile, plan, items, refMap, {}));

const withOptions = outline.fields.filter((f) => f.opts).length;
const withheld = outline.fields.filter((f) => f.opts_n).length;
console.log(`fields: ${outline.fields.length} (options offered ${withOptions}, withheld ${withheld}), buttons: ${outline.buttons.length}, `
  + `outline JSON: ${JSON.stringify(outline).length} chars, schema: ${JSON.stringify(schema).length} chars`);
console.log(`plan items: ${checked.out.total}, invalid: ${checked.out.invalid}; merge: ${merged.out.actions.length} actions, stats ${JSON.stringify(merged.out.stats)}`);
show('outline and redaction', outlined);
show('plan check', checked);
show('merge of the plan', merged);
