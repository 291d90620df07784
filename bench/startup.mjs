// Launch to the main page's hello (seen as the stand-in page reporting the tab payload that
// answers it), and the memory of the native process and all the web engine's processes with the
// main page and three tabs open.
import {
  startDisplay, startStandin, startApp, resetStandin, events, waitFor, sendHook, SERVICE, EMPLOYER,
} from '../tests/e2e/harness.js';
import { median, treeMemory } from './process-memory.mjs';

const RUNS = Number(process.argv[2] || 5);

const display = await startDisplay();
const standin = await startStandin();
const hello = [], rss = [], pss = [], procs = [];
try {
  for (let run = 0; run < RUNS; run++) {
    await resetStandin();
    const t0 = performance.now();
    const app = await startApp(display.display);
    await waitFor('the tab payload', async () => (await events()).some((e) => e.kind === 'set-tabs'), 30000, 10);
    hello.push(performance.now() - t0);
    for (const n of [1, 2, 3]) await sendHook(SERVICE, '/', { action: 'open-tab', url: `${EMPLOYER}/jobs/${n}` });
    await waitFor('three tabs loaded', async () => new Set((await events())
      .filter((e) => e.kind === 'viewport' && e.host.startsWith('127.0.0.2')).map((e) => e.data.path)).size >= 3, 30000);
    await new Promise((r) => setTimeout(r, 2000));  // let the pages settle
    const mem = treeMemory(app.child.pid);
    rss.push(mem.rss);
    pss.push(mem.pss);
    procs.push(mem.procs);
    await app.stop();
  }
} finally {
  standin.stop();
  display.stop();
}
const fmt = (xs, unit) => `median ${median(xs).toFixed(0)} ${unit} (min ${Math.min(...xs).toFixed(0)}, max ${Math.max(...xs).toFixed(0)})`;
console.log(`runs: ${RUNS}`);
console.log(`launch to hello answered: ${fmt(hello, 'ms')}`);
console.log(`memory, main page + 3 tabs, ${median(procs)} processes: RSS sum ${fmt(rss, 'MiB')}`);
console.log(`memory, same, PSS sum (shared pages counted once): ${fmt(pss, 'MiB')}`);
