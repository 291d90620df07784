// Figures of the whole fill, in the built bundle's own script world of Debian's chromium:
// - per fixture form, the time from a real press of the button to the review (median of RUNS),
//   with the native calls it made (answered by real input, as the desktop side would);
// - the bundle's size, plain and gzip-compressed;
// - a guarded re-delivery of the bundle with the profile into a tab that already has it, as the
//   program evaluates it after every navigation and title change (median of 21, parse included).
// Targets: under 10 s per form, native calls only where the script path failed, the bundle under
// 250 KB, a re-delivery under 5 ms.
import { statSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import {
  launchBrowser, startFixtureServer, openIsolatedPage, fillPushScript, readPageScript, PAGE_DIR,
} from '../tests/page/browser/harness.js';
import { pressFill } from '../tests/page/browser/fill-steps.js';
import { FILL_PROFILES } from '../tests/page/browser/fill-profiles.js';

const RUNS = Number(process.argv[2] || 5);
const DELIVERIES = 21;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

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

  const { context, page, world } = await openIsolatedPage(browser, { url: server.url('/plain/') });
  await page.waitForLoadState('load');
  const push = fillPushScript(readPageScript('fill-bundle'), false, FILL_PROFILES.plain);
  const times = await world.evaluate(([script, runs]) => {
    const out = [];
    for (let i = 0; i < runs; i++) {
      const t0 = performance.now();
      (0, eval)(script);
      out.push(performance.now() - t0);
    }
    return out;
  }, [push, DELIVERIES]);
  const buttons = await page.locator('#zindle-fill-btn').count();
  console.log(`re-delivery            median ${median(times).toFixed(2)} ms (min ${Math.min(...times).toFixed(2)},`
    + ` max ${Math.max(...times).toFixed(2)}, ${DELIVERIES} runs; ${buttons} button afterwards; target < 5 ms)`);
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
