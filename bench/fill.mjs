// Figures of the whole fill, in the built bundle's own script world of Debian's chromium:
// - per fixture form, the time from a real press of the button to the review (median of RUNS),
//   with the native calls it made (answered by real input, as the desktop side would);
// - the bundle's size, plain and gzip-compressed;
// - a guarded re-delivery of the bundle with the profile into a page that already has it, as the
//   program evaluates it after every navigation and title change, in chromium and in the
//   program's own web engine.
// Targets: under 10 s per form, native calls only where the script path failed, the bundle under
// 250 KB, a re-delivery under 5 ms.
import { statSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import {
  launchBrowser, startFixtureServer, startServer, openIsolatedPage, fillPushScript, readPageScript, PAGE_DIR,
} from '../tests/page/browser/harness.js';
import { pressFill } from '../tests/page/browser/fill-steps.js';
import { startDisplay, startApp, waitFor } from '../tests/e2e/harness.js';
import { FILL_PROFILES } from '../tests/page/browser/fill-profiles.js';

const RUNS = Number(process.argv[2] || 5);
const DELIVERIES = 21;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Times DELIVERIES guarded evaluations of `push` (each the mean of BATCH, for timers of whole
// milliseconds) where the guard is already set. Each text differs by a comment, so that no
// compiled copy of an earlier one is reused: the bundle is parsed every time, as a new
// evaluation by the program is. Runs in a page as a function of its source text.
const BATCH = 5;
function timeDeliveries([script, runs, batch]) {
  window.__ZINDLE_FILL__ = true;
  const out = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    for (let j = 0; j < batch; j++) (0, eval)(`${script}\n// delivery ${i}.${j} ${Math.random()}`);
    out.push((performance.now() - t0) / batch);
  }
  return out;
}

// The same in the program's own web engine: its main view opens a page of ours that runs the
// measurement and sends the figures back.
async function webkitDeliveries(push) {
  const page = `<!doctype html><meta charset="utf-8"><script>
    fetch('/push.js').then((r) => r.text()).then((push) => {
      const times = (${timeDeliveries})([push, ${DELIVERIES}, ${BATCH}]);
      fetch('/times', { method: 'POST', body: JSON.stringify(times) });
    });</script>`;
  let times = null;
  const server = await startServer({
    '/': page,
    '/push.js': (req, res) => { res.writeHead(200, { 'content-type': 'text/javascript; charset=utf-8' }); res.end(push); },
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
    console.log(`fill ${name.padEnd(13)} press→review median ${(median(times) / 1000).toFixed(1)} s`
      + ` (min ${(Math.min(...times) / 1000).toFixed(1)}, max ${(Math.max(...times) / 1000).toFixed(1)}, ${RUNS} runs);`
      + ` native calls ${median(natives.map((n) => n.length))} per fill [${natives[0].join(', ')}];`
      + ` review 已填 ${c.已填} 需补充 ${c.需补充} 不确定 ${c.不确定} 未填 ${c.未填}`);
  }

  const push = fillPushScript(readPageScript('fill-bundle'), false, FILL_PROFILES.plain);
  const { context, page, world } = await openIsolatedPage(browser, { url: server.url('/plain/') });
  await page.waitForLoadState('load');
  const chromium = await world.evaluate(timeDeliveries, [push, DELIVERIES, BATCH]);
  await context.close();
  const webkit = await webkitDeliveries(push);
  const figures = (xs) => `median ${median(xs).toFixed(2)} ms (min ${Math.min(...xs).toFixed(2)}, max ${Math.max(...xs).toFixed(2)})`;
  console.log(`re-delivery            guard set, ${DELIVERIES} × ${BATCH} runs, target < 5 ms:`
    + ` WebKitGTK (the program) ${figures(webkit)}; chromium ${figures(chromium)}`);
} finally {
  await browser.close();
  await server.close();
}
