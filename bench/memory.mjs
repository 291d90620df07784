// Memory of the program beside Debian's chromium, both showing the same four stand-in pages (the
// service's main page and three employer job pages) on one virtual display in the same run: PSS and
// RSS summed over each one's process tree, and the process counts. Measured three times in a run:
// with the pages loaded, after an idle period (ten minutes unless shortened), and after opening
// and closing 20 more tabs, which shows what closed tabs leave behind. Median of the runs.
//
//   node bench/memory.mjs [--runs N] [--idle SECONDS]     (ZINDLE_MEMORY_IDLE also sets the idle time)
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  startDisplay, startStandin, startApp, resetStandin, events, lastOf, waitFor, sendHook, SERVICE, EMPLOYER,
} from '../tests/e2e/harness.js';
import { median, treeMemory } from './process-memory.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] !== undefined ? Number(process.argv[at + 1]) : fallback;
}
const RUNS = option('runs', 3);
const IDLE_S = option('idle', Number(process.env.ZINDLE_MEMORY_IDLE || 600));
const CYCLES = 20;
const SETTLE_MS = 5000;

const PAGES = [`${SERVICE}/`, `${EMPLOYER}/jobs/1`, `${EMPLOYER}/jobs/2`, `${EMPLOYER}/jobs/3`];
// The tabs opened and closed: the other job pages and the application forms, whose component
// libraries weigh more than a job page.
const CYCLE_PATHS = ['/jobs/4', '/jobs/5', '/apply/forms/element-plus/', '/apply/forms/antd/',
  '/apply/forms/arco/', '/apply/forms/plain/', '/apply/basic'];

// Reports of the employer site's pages with this path: a job page reports its load, a form its
// state once its scripts have run.
async function employerReports(pagePath) {
  const employer = new URL(EMPLOYER).hostname;
  return (await events()).filter((e) => e.host.startsWith(employer) && e.data?.path === pagePath
    && ((e.kind === 'viewport' && e.data.why === 'load') || e.kind === 'form-state')).length;
}

async function openedAndShown(pagePath, open) {
  const before = await employerReports(pagePath);
  const opened = await open();
  await waitFor(`${pagePath} shown`, async () => (await employerReports(pagePath)) > before, 30000);
  return opened;
}

async function startChromium(display) {
  const profile = mkdtempSync(path.join(tmpdir(), 'zindle-bench-chromium-'));
  const child = spawn('/usr/bin/chromium', [
    `--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    // Only to open and close the tabs of the last measure, through the DevTools HTTP endpoints.
    '--remote-debugging-port=0', '--remote-allow-origins=*',
    '--window-size=1280,800',
    // Chromium refuses to start as root with its sandbox.
    ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
    ...PAGES,
  ], { detached: true, stdio: 'ignore', env: { ...process.env, DISPLAY: display } });
  const port = await waitFor('chromium\'s DevTools port', () => {
    try { return Number(readFileSync(path.join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0]) || null; } catch { return null; }
  }, 30000);
  const devtools = `http://127.0.0.1:${port}`;
  return {
    pid: child.pid,
    async openTab(url) {
      const res = await fetch(`${devtools}/json/new?${url}`, { method: 'PUT' });
      return (await res.json()).id;
    },
    async closeTab(id) { await fetch(`${devtools}/json/close/${id}`); },
    // Its copy of the service's page polls the stand-in for the same page commands that drive the
    // program's tabs, and would take some of them: it is held still while they are sent.
    pause() { process.kill(-child.pid, 'SIGSTOP'); },
    resume() { process.kill(-child.pid, 'SIGCONT'); },
    async stop() {
      const alive = () => { try { process.kill(-child.pid, 0); return true; } catch { return false; } };
      if (alive()) process.kill(-child.pid, 'SIGTERM');
      await waitFor('chromium to end', () => !alive(), 10000, 50)
        .catch(() => { if (alive()) process.kill(-child.pid, 'SIGKILL'); });
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
}

async function cycleClientTabs() {
  for (let i = 0; i < CYCLES; i++) {
    const pagePath = CYCLE_PATHS[i % CYCLE_PATHS.length];
    const before = (await lastOf('set-tabs')).payload.order.map((t) => t.label);
    const label = await openedAndShown(pagePath, async () => {
      await sendHook(SERVICE, '/', { action: 'open-tab', url: EMPLOYER + pagePath });
      return waitFor('the new tab', async () => (await lastOf('set-tabs')).payload.order
        .map((t) => t.label).find((l) => !before.includes(l)), 15000);
    });
    await sendHook(SERVICE, '/', { action: 'close-tab', label });
    await waitFor('the tab closed', async () => !(await lastOf('set-tabs')).payload.order
      .some((t) => t.label === label), 15000);
  }
}

async function cycleChromiumTabs(chromium) {
  for (let i = 0; i < CYCLES; i++) {
    const pagePath = CYCLE_PATHS[i % CYCLE_PATHS.length];
    const id = await openedAndShown(pagePath, () => chromium.openTab(EMPLOYER + pagePath));
    await chromium.closeTab(id);
  }
}

const STAGES = ['pages loaded', `after ${IDLE_S} s idle`, `after ${CYCLES} tabs opened and closed`];
const figures = { client: STAGES.map(() => []), chromium: STAGES.map(() => []) };

const display = await startDisplay();
const standin = await startStandin();
try {
  for (let run = 0; run < RUNS; run++) {
    await resetStandin();
    const app = await startApp(display.display);
    let chromium = null;
    try {
      await waitFor('the tab payload', async () => (await events()).some((e) => e.kind === 'set-tabs'), 30000);
      for (const page of PAGES.slice(1)) await sendHook(SERVICE, '/', { action: 'open-tab', url: page });
      // Each job page reports once from the program, then once more from chromium.
      const jobsShown = (times) => async () => (await Promise.all(PAGES.slice(1)
        .map((page) => employerReports(new URL(page).pathname)))).every((n) => n >= times);
      await waitFor('the three tabs shown', jobsShown(1), 30000);
      chromium = await startChromium(display.display);
      await waitFor('chromium\'s three job pages shown', jobsShown(2), 30000);
      await sleep(SETTLE_MS);
      const take = (stage) => {
        figures.client[stage].push(treeMemory(app.child.pid));
        figures.chromium[stage].push(treeMemory(chromium.pid));
      };
      take(0);
      await sleep(IDLE_S * 1000);
      take(1);
      chromium.pause();
      await sleep(1000);  // a poll already on its way is answered before the first command
      try {
        await cycleClientTabs();
      } finally {
        chromium.resume();
      }
      await cycleChromiumTabs(chromium);
      await sleep(SETTLE_MS);
      take(2);
      console.error(`run ${run + 1} of ${RUNS} done`);
    } finally {
      await chromium?.stop();
      await app.stop();
    }
  }
} finally {
  standin.stop();
  display.stop();
}

const range = (xs) => `${median(xs).toFixed(0)} (${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)})`;
console.log(`runs: ${RUNS}; main page + 3 tabs in the program, the same four pages in four tabs in chromium`);
console.log('figures: median (min–max) in MiB over each process tree');
STAGES.forEach((stage, i) => {
  const c = figures.client[i], b = figures.chromium[i];
  console.log(`\n${stage}:`);
  for (const [name, xs] of [['program', c], ['chromium', b]]) {
    console.log(`  ${name.padEnd(9)} PSS ${range(xs.map((m) => m.pss))}, RSS ${range(xs.map((m) => m.rss))}, ` +
      `processes ${median(xs.map((m) => m.procs))}`);
  }
  const ratio = (key) => median(c.map((m, r) => m[key] / b[r][key])).toFixed(2);
  console.log(`  PSS program / chromium: ${ratio('pss')} (target at most 0.80); RSS: ${ratio('rss')}`);
});
const growth = (who) => figures[who][2].map((m, r) => (m.pss / figures[who][0][r].pss - 1) * 100);
console.log(`\nPSS growth after ${CYCLES} tabs over the pages-loaded figure: program ${median(growth('client')).toFixed(1)} %` +
  ` (target at most 10 %), chromium ${median(growth('chromium')).toFixed(1)} %`);
