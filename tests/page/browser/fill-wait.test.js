// The fill waits for the page, not for the clock: a wait ends when what it awaits shows or when
// the page has stood still for two frames, and a page that keeps changing gets the whole bound.
// In Debian's chromium, with the engine in its own script world.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startServer, openIsolatedPage } from './harness.js';

const PAGE = '<!doctype html><html><head><meta charset="utf-8"></head><body><div id="stage"></div></body></html>';
// Far beyond two frames even on a busy machine: a wait that ended on quiet ends before this.
const LATE_MS = 1500;

// Runs one case in the engine's world. The page is driven by timers there: `busy` changes the
// page on every frame (in the engine's own element with `own`), `answerAt` adds #answer once,
// and #late is added at LATE_MS. Resolves to what the wait returned and what the page held then.
function runCase([c, lateMs]) {
  const x = window.__zindleExec;
  const stage = document.getElementById('stage');
  stage.replaceChildren();
  const ticker = document.createElement('div');
  if (c.own) ticker.setAttribute('data-zindle-ui', '');
  stage.append(ticker);
  let ticking = Boolean(c.busy);
  const tick = () => {
    if (!ticking) return;
    ticker.textContent = String(performance.now());
    requestAnimationFrame(tick);
  };
  tick();
  const timers = [];
  const add = (id, ms) => timers.push(setTimeout(() => {
    const el = document.createElement('p');
    el.id = id;
    stage.append(el);
  }, ms));
  if (c.answerAt !== undefined) add('answer', c.answerAt);
  add('late', lateMs);
  const until = c.until ? () => Boolean(document.getElementById('answer')) : null;
  const t0 = Date.now();
  return x.settle(c.maxMs, { until, afterChange: Boolean(c.afterChange) }).then((ready) => {
    ticking = false;
    timers.forEach(clearTimeout);
    return {
      ready,
      waited: Date.now() - t0,
      answer: Boolean(document.getElementById('answer')),
      late: Boolean(document.getElementById('late')),
    };
  });
}

// [name, case, expected: ready, #answer present, #late present, waited the whole bound]
const CASES = [
  ['a still page ends the wait at once', { maxMs: 5000 }, [false, false, false, false]],
  ['the awaited thing ends a wait on a busy page', { maxMs: 5000, busy: true, until: true, answerAt: 200 }, [true, true, false, false]],
  ['a wait for an answer outlasts the quiet before it', { maxMs: 5000, afterChange: true, answerAt: 400 }, [false, true, false, false]],
  ['a page that never stands still gets the whole bound', { maxMs: 600, busy: true }, [false, false, false, true]],
  ["the engine's own elements do not keep the page busy", { maxMs: 5000, busy: true, own: true }, [false, false, false, false]],
];

describe('waiting for the page', () => {
  let browser;
  let server;
  let page;
  let world;
  let context;

  before(async () => {
    browser = await launchBrowser();
    server = await startServer({ '/': PAGE });
    ({ context, page, world } = await openIsolatedPage(browser, { url: server.url('/') }));
    await page.waitForLoadState('load');
  });
  after(async () => {
    await context?.close();
    await browser?.close();
    await server?.close();
  });

  for (const [name, c, [ready, answer, late, whole]] of CASES) {
    it(name, async () => {
      const got = await world.evaluate(runCase, [c, LATE_MS]);
      assert.deepEqual({ ready: got.ready, answer: got.answer, late: got.late }, { ready, answer, late }, name);
      assert.equal(got.waited >= c.maxMs, whole, `waited ${got.waited} ms of ${c.maxMs}`);
    });
  }
});
