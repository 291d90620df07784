// Helpers of the fill-engine browser tests: scan, plan and run inside the fill world of a
// fixture form, press the fill button like a user, and read the form's own model, its counters
// and the review from the page's world.
import { before, after, afterEach } from 'node:test';
import {
  launchBrowser, startFixtureServer, openIsolatedPage, answerNative, fillPushScript, readPageScript,
} from './harness.js';

/**
 * Chromium and the fixture forms' server for the tests of one describe block, one page at a
 * time: a second live page takes the focus that the libraries' pop-ups follow. `open(path)`
 * closes the page before and resolves to { context, page, hooks, world } of a fresh one.
 */
export function fixturePages() {
  const env = { browser: null, server: null, contexts: [] };
  const closeAll = async () => {
    await Promise.all(env.contexts.map((c) => c.close()));
    env.contexts = [];
  };
  before(async () => {
    env.browser = await launchBrowser();
    env.server = await startFixtureServer();
  });
  after(async () => {
    await env.browser?.close();
    await env.server?.close();
  });
  afterEach(closeAll);
  return {
    server: () => env.server,
    async open(path) {
      await closeAll();
      const opened = await openIsolatedPage(env.browser, { url: env.server.url(path) });
      env.contexts.push(opened.context);
      return opened;
    },
  };
}

export const scanPage = (world) => world.evaluate('__zindleExec.scan()');

/** Runs one action on the field labelled `label` (the nth of that label), filling in field and handle. */
export function runOnField(world, label, action, profile, nth = 0) {
  return world.evaluate(async ([label, action, profile, nth]) => {
    const { fields } = __zindleExec.scan();
    const field = fields.filter((f) => f.label === label)[nth];
    if (!field) throw new Error(`no field labelled ${label}`);
    return __zindleExec.run({ kind: field.kind, ...action, field, fieldId: field.id }, profile);
  }, [label, action, profile, nth]);
}

/**
 * Scans, builds the rule plan without adds and runs every action: [label, ok, method, reason].
 * With `retries`, a failed step is driven once more, as the orchestration's clean-up and check
 * pass would; the retried steps are listed in `retried` of the returned array.
 */
export async function planAndRun(world, profile, { retries = false } = {}) {
  const { out, retried } = await world.evaluate(async ([profile, retries]) => {
    const { fields } = __zindleExec.scan();
    const plan = __zindleCore.buildPlan(fields, profile, { entries: {}, addButtons: {}, buttons: [] });
    const out = [];
    const retried = [];
    for (const a of plan.actions) {
      let r = await __zindleExec.run(a, profile);
      if (!r.ok && retries) {
        retried.push([a.field?.label, r.reason]);
        await __zindleExec.cleanupField();
        r = await __zindleExec.run(a, profile);
      }
      out.push([a.field?.label, r.ok, r.method, r.reason]);
    }
    return { out, retried };
  }, [profile, retries]);
  return Object.assign(out, { retried });
}

export const model = (page) => page.evaluate(() => window.fixture.model());
export const counts = (page) => page.evaluate(() => ({ ...window.fixture.counts }));

/** [label, section, kind, entryIndex, required] of every scanned field, for table comparisons. */
export const brief = (fields) => fields.map((f) => [f.label, f.section, f.kind, f.entryIndex, f.required]);

/** Whether any pop-up list or panel of the libraries is still showing. */
export const openPopups = (page) => page.evaluate(() => [...document.querySelectorAll(
  '.el-popper, .ant-select-dropdown, .ant-picker-dropdown, .arco-trigger-popup, .suggest',
)].filter((p) => { const r = p.getBoundingClientRect(); return r.width > 0 && r.height > 0 && getComputedStyle(p).display !== 'none' && getComputedStyle(p).visibility !== 'hidden'; }).length);

/** The desktop side's part, played with real (trusted) Playwright input at the requested point. */
export function trustedInput(page) {
  return async (entry) => {
    const { op, x, y, key } = entry.params;
    if (op === 'click' || op === 'type') await page.mouse.click(Number(x), Number(y));
    if (op === 'click') return [true, `clicked@${x},${y}`];
    if (op === 'type') {
      const text = decodeURIComponent(entry.fragment.replace(/^t=/, ''));
      await page.waitForTimeout(250);
      await page.keyboard.type(text, { delay: 20 });
      return [true, `typed ${[...text].length} chars`];
    }
    await page.keyboard.press(key);
    return [true, `key ${key}`];
  };
}

const ROW_RE = /^(★ )?● (.*) — (已填|未填|需补充|不确定)(?:（(.*)）)?$/;

/**
 * What the review panel shows: its headline, the counts of its legend and its rows as
 * { star, name, state, reason } (name: the section, " · " and the label, as shown), and the lines of
 * the attachments, as shown.
 */
export function readReview(page) {
  return page.evaluate(() => {
    const panel = document.getElementById('zindle-review');
    if (!panel) return null;
    const [, head, legend, ...rest] = panel.children;
    // The attachments' lines come last, under a heading of their own.
    const firstAttachment = rest.findIndex((r) => r.classList.contains('zindle-attach-row'));
    const rows = firstAttachment < 0 ? rest : rest.slice(0, firstAttachment - 1);
    const attachments = firstAttachment < 0 ? [] : rest.slice(firstAttachment);
    return {
      headline: head.textContent, legend: legend.textContent,
      rows: rows.map((r) => r.textContent), attachments: attachments.map((r) => r.textContent),
    };
  }).then((r) => r && {
    headline: r.headline,
    attachments: r.attachments,
    counts: Object.fromEntries([...r.legend.matchAll(/●(\S+) (\d+)/g)].map((m) => [m[1], Number(m[2])])),
    rows: r.rows.map((text) => {
      const m = ROW_RE.exec(text);
      if (!m) throw new Error(`unreadable review row: ${text}`);
      return { star: Boolean(m[1]), name: m[2], state: m[3], reason: m[4] ?? '' };
    }),
  });
}

/**
 * A whole fill as a user starts it: the guarded delivery with `profile` 700 ms after the page has
 * loaded (as the program delivers it, AI off unless `aiOn`), then a real press of the button; the
 * native side is played by `respond` (real input by default). Resolves when the button is idle
 * again, with the milliseconds from the press, the native requests, the toast and the review.
 */
export async function pressFill(page, world, hooks, profile, respond = trustedInput(page), { aiOn = false } = {}) {
  await page.waitForLoadState('load');
  await page.waitForTimeout(700);
  await world.evaluate(fillPushScript(readPageScript('fill-bundle'), aiOn, profile));
  const button = page.locator('#zindle-fill-btn');
  await button.waitFor({ state: 'visible' });
  const box = await button.boundingBox();
  const desk = answerNative(hooks, world, respond);
  const t0 = Date.now();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => document.getElementById('zindle-fill-btn')?.textContent === '一键填写', null, { timeout: 120000 });
  const ms = Date.now() - t0;
  desk.stop();
  const toast = await page.evaluate(() => document.getElementById('zindle-fill-toast')?.textContent ?? '');
  return { ms, native: desk.requests, toast, review: await readReview(page) };
}

/** The form's model after the form was drawn afresh from it (a value only in the DOM is gone then). */
export async function modelAfterRerender(page) {
  await page.evaluate(() => window.fixture.rerender?.());
  await page.waitForTimeout(300);
  return model(page);
}
