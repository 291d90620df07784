// Figures of the whole fill, in the built bundle's own script world of Debian's chromium:
// - per fixture form, the time from a real press of the button to the review (median of RUNS),
//   with the native calls it made (answered by real input, as the desktop side would);
// - the bundle's size, plain and gzip-compressed;
// - a guarded re-delivery of the bundle with the profile into a page that already has it, as the
//   program evaluates it after every navigation and title change, in chromium and in the
//   program's own web engine.
// Targets: under 10 s per form and at least 2.5 times faster than when the fill waited fixed
// times (BEFORE_S), native calls only where the script path failed, the bundle under 250 KB, a
// re-delivery under 1 ms.
import { statSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import {
  launchBrowser, startFixtureServer, startServer, openIsolatedPage, fillPushScript, fillProfileScript, FILL_GUARD_PROBE,
  readPageScript, PAGE_DIR,
} from '../tests/page/browser/harness.js';
import { pressFill } from '../tests/page/browser/fill-steps.js';
import { startDisplay, startApp, waitFor } from '../tests/e2e/harness.js';
import { FILL_PROFILES } from '../tests/page/browser/fill-profiles.js';

const RUNS = Number(process.argv[2] || 5);
// Press → review in seconds (median of 5) while every wait of the fill was a fixed sleep.
const BEFORE_S = { 'element-plus': 29.6, antd: 17.1, arco: 11.8, plain: 9.8 };
const DELIVERIES = 21;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Times DELIVERIES deliveries where the guard is already set (each the mean of BATCH, for timers
// of whole milliseconds), a delivery being the evaluation of each of `scripts` in turn. Each text
// differs by a comment, so that no compiled copy of an earlier one is reused: it is parsed every
// time, as a new evaluation by the program is. Runs in a page as a function of its source text.
const BATCH = 5;
function timeDeliveries([scripts, runs, batch]) {
  window.__ZINDLE_FILL__ = true;
  const out = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    for (let j = 0; j < batch; j++) {
      for (const script of scripts) (0, eval)(`${script}\n// delivery ${i}.${j} ${Math.random()}`);
    }
    out.push((performance.now() - t0) / batch);
  }
  return out;
}

// The same in the program's own web engine, for each named list of scripts: its main view opens
// a page of ours that runs the measurement and sends the figures back.
async function webkitDeliveries(deliveries) {
  const page = `<!doctype html><meta charset="utf-8"><script>
    fetch('/deliveries.json').then((r) => r.json()).then((deliveries) => {
      const times = Object.fromEntries(Object.entries(deliveries)
        .map(([name, scripts]) => [name, (${timeDeliveries})([scripts, ${DELIVERIES}, ${BATCH}])]));
      fetch('/times', { method: 'POST', body: JSON.stringify(times) });
    });</script>`;
  let times = null;
  const server = await startServer({
    '/': page,
    '/deliveries.json': (req, res) => { res.writeHead(200, { 'content-type': 'application/json' }); res.end(JSON.stringify(deliveries)); },
    '/times': (req, res, body) => { times = JSON.parse(body); res.end(); },
  });
  const display = await startDisplay({ windowManager: false });
  const app = await startApp(display.display, { env: { ZINDLE_MAIN_URL: server.url('/') } });
  try {
    await waitFor('the measurement in the program', () => times, 60000);
    return times;
  } finally {
    await app.stop();
    display.stop();
    await server.close();
  }
}

const bundleFile = path.join(PAGE_DIR, 'fill-bundle.js');
const size = statSync(bundleFile).size;
const gz = gzipSync(readFileSync(bundleFile)).length;
console.log(`fill bundle            ${size} bytes (${(size / 1024).toFixed(1)} KiB; gzip ${(gz / 1024).toFixed(1)} KiB; target < 250 KB)`);

const browser = await launchBrowser();
const server = await startFixtureServer();
try {
  for (const [name, profile] of Object.entries(FILL_PROFILES)) {
    const times = [];
    const natives = [];
    let review = null;
    for (let i = 0; i < RUNS; i++) {
      const { context, page, world, hooks } = await openIsolatedPage(browser, { url: server.url(`/${name}/`) });
      const run = await pressFill(page, world, hooks, profile);
      times.push(run.ms);
      natives.push(run.native.map((e) => `${e.params.op}:${e.params.target_text || ''}`));
      review = run.review;
      await context.close();
    }
    const c = review.counts;
    const mid = median(times) / 1000;
    const ratio = BEFORE_S[name] ? `, ${(BEFORE_S[name] / mid).toFixed(1)}× faster than ${BEFORE_S[name]} s before` : '';
    console.log(`fill ${name.padEnd(13)} press→review median ${mid.toFixed(1)} s${ratio}`
      + ` (min ${(Math.min(...times) / 1000).toFixed(1)}, max ${(Math.max(...times) / 1000).toFixed(1)}, ${RUNS} runs);`
      + ` native calls ${median(natives.map((n) => n.length))} per fill [${natives[0].join(', ')}];`
      + ` review 已填 ${c.已填} 需补充 ${c.需补充} 不确定 ${c.不确定} 未填 ${c.未填}`);
  }

  // As the program delivers to a tab that has the scripts: the probe, then the profile alone;
  // and, for comparison, the whole guarded bundle it used to send every time.
  const deliveries = {
    probed: [FILL_GUARD_PROBE, fillProfileScript(false, FILL_PROFILES.plain)],
    whole: [fillPushScript(readPageScript('fill-bundle'), false, FILL_PROFILES.plain)],
  };
  const { context, page, world } = await openIsolatedPage(browser, { url: server.url('/plain/') });
  await page.waitForLoadState('load');
  const chromium = {};
  for (const [name, scripts] of Object.entries(deliveries)) chromium[name] = await world.evaluate(timeDeliveries, [scripts, DELIVERIES, BATCH]);
  await context.close();
  const webkit = await webkitDeliveries(deliveries);
  const figures = (xs) => `median ${median(xs).toFixed(2)} ms (min ${Math.min(...xs).toFixed(2)}, max ${Math.max(...xs).toFixed(2)})`;
  for (const [name, what] of [['probed', 'probe + profile (sent now)'], ['whole', 'whole guarded bundle']]) {
    console.log(`re-delivery ${what.padEnd(26)} guard set, ${DELIVERIES} × ${BATCH} runs, target < 1 ms:`
      + ` WebKitGTK (the program) ${figures(webkit[name])}; chromium ${figures(chromium[name])}`);
  }
} finally {
  await browser.close();
  await server.close();
}
