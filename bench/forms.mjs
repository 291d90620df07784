// How the one-click fill does on the application forms of tests/page/fixtures/form-*: each form
// opened in Debian's chromium with the fill bundle in its isolated world, a real press on
// "一键填写" with CAMPUS_PROFILE, and the form's own model scored against its expect.js.
//
//   node bench/forms.mjs [name-filter] [--runs N] [--json out.json]
//
// Per form: value fields right / wrong / missed, entries added beyond the profile's, untouched
// fields kept, submit clicks and submissions, the scan's labels for the value fields (scans
// before the press and after the fill; "unseen" fields were on screen in neither), the time from
// the press to the review. Then per family of fault and in total, and every wrong and missed
// field with its review row. Figures only: the exit code is 0 unless the harness itself fails.
import { readdirSync, existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, startFixtureServer, openIsolatedPage, REPO_ROOT, PAGE_DIR } from '../tests/page/browser/harness.js';
import { pressFill, model, counts, modelAfterRerender } from '../tests/page/browser/fill-steps.js';
import { scoreField, keptUntouched, extraEntries, labelMatches, normLabel } from '../tests/page/browser/form-score.js';
import { CAMPUS_PROFILE } from '../tests/page/fixtures/campus-profile.js';

const FIXTURES = path.join(REPO_ROOT, 'tests/page/fixtures');
const FAMILIES = [1, 2, 3, 4, 5, 6, 7, 8, 9, 0];

function parseArgs(argv) {
  const args = { filter: '', runs: 1, json: null };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--runs') args.runs = Math.max(1, Number(argv[++i]) || 1);
    else if (argv[i] === '--json') args.json = argv[++i];
    else args.filter = argv[i];
  }
  return args;
}

// The labels of the scanned fields whose element lies inside each selector (null: no such element).
function scannedLabels(sels) {
  const { fields } = window.__zindleExec.scan();
  return sels.map((sel) => {
    const root = document.querySelector(sel);
    if (!root) return null;
    return fields.filter((f) => root.contains(window.__zindleExec.find(f.id))).map((f) => f.label);
  });
}

// Each review row's field, found as the user finds it: a click on the row focuses the field.
function reviewRowTargets(sels) {
  const panel = document.getElementById('zindle-review');
  if (!panel) return [];
  return [...panel.children].slice(3).map((row) => {
    document.activeElement?.blur?.();
    row.click();
    const at = document.activeElement;
    return at && at !== document.body ? sels.findIndex((s) => document.querySelector(s)?.contains(at)) : -1;
  });
}

function reasonFor(field, index, rows, targets, labels, failure) {
  const focused = rows.filter((_, i) => targets[i] === index);
  const names = new Set([field.label, ...labels].map(normLabel));
  const byLabel = rows.filter((r) => names.has(normLabel(r.name.split(' · ').pop())));
  const hits = focused.length ? focused : byLabel;
  if (!hits.length) return failure ? `(${failure})` : '(no review row)';
  return [...new Set(hits.map((r) => `${r.state}${r.reason ? `（${r.reason}）` : ''}`))].join(' | ');
}

async function runForm(browser, server, name, spec) {
  const { context, page, hooks, world } = await openIsolatedPage(browser, { url: server.url(`/${name}/`) });
  try {
    await page.waitForLoadState('load');
    await page.waitForTimeout(500);
    const before = await model(page);
    const sels = spec.fields.map((f) => f.sel);
    const scanBefore = await world.evaluate(scannedLabels, sels);
    // A fill that never ends is a figure too: the form is scored as the fill left it.
    let fill = null;
    let failure = '';
    try {
      fill = await pressFill(page, world, hooks, CAMPUS_PROFILE);
    } catch (err) {
      failure = `fill did not finish: ${err.message.split('\n')[0]}`;
    }
    const rows = fill?.review?.rows ?? [];
    const targets = await page.evaluate(reviewRowTargets, sels);
    const scanAfter = await world.evaluate(scannedLabels, sels);
    const after = await modelAfterRerender(page);
    const fields = spec.fields.map((f, i) => {
      const seen = [...(scanBefore[i] ?? []), ...(scanAfter[i] ?? [])];
      const labelled = [scanBefore[i], scanAfter[i]].some((ls) => ls?.length && ls.every((l) => labelMatches(f.label, l)));
      const scored = scoreField(f, before, after);
      return {
        label: f.label, path: f.path, family: f.family, expect: f.expect, ...scored,
        seen: seen.length > 0, labelled, scanLabels: [...new Set(seen)],
        reason: scored.state === 'right' ? '' : reasonFor(f, i, rows, targets, seen, failure),
      };
    });
    const untouched = spec.untouched.map((u) => ({ label: u.label, path: u.path, kept: keptUntouched(u, before, after) }));
    return {
      fields, untouched, extra: extraEntries(spec, before, after), counts: await counts(page), failure,
      ms: fill?.ms ?? null, native: fill?.native.length ?? null, toast: fill?.toast ?? '', headline: fill?.review?.headline ?? '',
    };
  } finally {
    await context.close();
  }
}

const tally = (fields) => ({
  fields: fields.length,
  right: fields.filter((f) => f.state === 'right').length,
  wrong: fields.filter((f) => f.state === 'wrong').length,
  missed: fields.filter((f) => f.state === 'missed').length,
  labelled: fields.filter((f) => f.labelled).length,
  unseen: fields.filter((f) => !f.seen).length,
});

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pct = (n, d) => (d ? `${((100 * n) / d).toFixed(1)} %` : '–');
const show = (v) => JSON.stringify(v);

function table(head, rows) {
  const cells = [head, ...rows].map((r) => r.map(String));
  const widths = head.map((_, c) => Math.max(...cells.map((r) => [...r[c]].length)));
  for (const r of cells) console.log(r.map((v, c) => (c ? v.padStart(widths[c]) : v.padEnd(widths[c]))).join('  '));
  console.log('');
}

const args = parseArgs(process.argv.slice(2));
const names = readdirSync(FIXTURES, { withFileTypes: true })
  .filter((d) => d.isDirectory() && d.name.startsWith('form-') && d.name.includes(args.filter))
  .map((d) => d.name)
  .filter((n) => existsSync(path.join(FIXTURES, n, 'expect.js')))
  .sort();
for (const n of names) {
  if (!existsSync(path.join(PAGE_DIR, 'fixtures', n, 'index.html'))) {
    throw new Error(`form ${n} is not built in ${PAGE_DIR}/fixtures (build the page_fixtures target, or set ZINDLE_PAGE_DIR)`);
  }
}

const browser = await launchBrowser();
const server = await startFixtureServer();
const forms = [];
try {
  for (const name of names) {
    const spec = (await import(pathToFileURL(path.join(FIXTURES, name, 'expect.js')))).default;
    const runs = [];
    for (let i = 0; i < args.runs; i++) runs.push(await runForm(browser, server, name, spec));
    forms.push({ name, runs });
  }
} finally {
  await browser.close();
  await server.close();
}

console.log(`fill of ${forms.length} forms with CAMPUS_PROFILE, ${args.runs} run(s) each; figures of the first run, ms the median\n`);
const formRows = forms.map(({ name, runs }) => {
  const [first] = runs;
  const t = tally(first.fields);
  const kept = first.untouched.filter((u) => u.kept).length;
  const shapes = new Set(runs.map((r) => JSON.stringify(r.fields.map((f) => f.state))));
  return [name, t.fields, t.right, t.wrong, t.missed, first.extra.reduce((n, e) => n + e.got - e.expected, 0),
    `${kept}/${first.untouched.length}`, `${first.counts.submitClicks}/${first.counts.submits}`,
    `${t.labelled}/${t.fields}`, t.unseen, first.native ?? '–', median(runs.map((r) => r.ms ?? Infinity)),
    runs.some((r) => r.failure) ? 'failed' : shapes.size > 1 ? 'varies' : ''];
});
const firstFields = forms.flatMap((f) => f.runs[0].fields);
const all = tally(firstFields);
const allUntouched = forms.flatMap((f) => f.runs[0].untouched);
const sum = (pick) => forms.reduce((n, f) => n + (pick(f.runs[0]) ?? 0), 0);
table(['form', 'fields', 'right', 'wrong', 'missed', 'extra', 'untouched', 'clicks/submits', 'labels', 'unseen', 'native', 'ms', 'runs'], [
  ...formRows,
  ['total', all.fields, all.right, all.wrong, all.missed, formRows.reduce((n, r) => n + r[5], 0),
    `${allUntouched.filter((u) => u.kept).length}/${allUntouched.length}`,
    `${sum((r) => r.counts.submitClicks)}/${sum((r) => r.counts.submits)}`,
    `${all.labelled}/${all.fields}`, all.unseen, sum((r) => r.native), '', ''],
]);

const familyRows = FAMILIES.map((fam) => [fam, tally(firstFields.filter((f) => f.family === fam))])
  .filter(([, t]) => t.fields)
  .map(([fam, t]) => [fam, t.fields, t.right, t.wrong, t.missed, pct(t.right, t.fields), `${t.labelled}/${t.fields}`]);
table(['family', 'fields', 'right', 'wrong', 'missed', 'right %', 'labels'], familyRows);
console.log(`total: ${all.right} of ${all.fields} value fields right (${pct(all.right, all.fields)}), ${all.wrong} wrong, ${all.missed} missed; `
  + `labels ${pct(all.labelled, all.fields)}; untouched kept ${allUntouched.filter((u) => u.kept).length}/${allUntouched.length}\n`);

const listed = (state) => forms.flatMap(({ name, runs }) => runs[0].fields.filter((f) => f.state === state).map((f) => ({ name, ...f })));
console.log('wrong fields (form · label · path: expected → got · review):');
for (const f of listed('wrong')) console.log(`  ${f.name} · ${f.label} · ${f.path}: ${show(f.expect)} → ${show(f.got)} · ${f.reason}`);
console.log('\nmissed fields (form · label · path · scan label · review):');
for (const f of listed('missed')) {
  console.log(`  ${f.name} · ${f.label} · ${f.path} · ${f.seen ? show(f.scanLabels.join(' / ')) : 'unseen'} · ${f.reason}`);
}
const changed = forms.flatMap(({ name, runs }) => runs[0].untouched.filter((u) => !u.kept).map((u) => `${name} · ${u.label} · ${u.path}`));
const extra = forms.flatMap(({ name, runs }) => runs[0].extra.map((e) => `${name} · ${e.list}: ${e.got} entries, ${e.expected} expected`));
const failures = forms.flatMap(({ name, runs }) => runs.map((r, i) => r.failure && `${name} run ${i + 1}: ${r.failure}`).filter(Boolean));
if (failures.length) console.log(`\nfills that did not finish:\n  ${failures.join('\n  ')}`);
if (changed.length) console.log(`\nuntouched fields changed:\n  ${changed.join('\n  ')}`);
if (extra.length) console.log(`\nentries beyond the profile's:\n  ${extra.join('\n  ')}`);

if (args.json) {
  writeFileSync(args.json, `${JSON.stringify({ profile: 'CAMPUS_PROFILE', runs: args.runs, forms }, null, 1)}\n`);
  console.log(`\nwrote ${args.json}`);
}
