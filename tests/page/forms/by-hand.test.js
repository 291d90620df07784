// Each application form filled by hand reaches exactly what its expect.js names: the expectations
// are values a person can put into the form, the fields that must stay untouched can be left so,
// and every selector the scorer relies on finds its control.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startFixtureServer } from '../browser/harness.js';
import { scoreField, keptUntouched, extraEntries } from '../browser/form-score.js';
import { HAND } from './by-hand.js';
import { HAND_B } from './by-hand-b.js';

describe('application forms filled by hand', () => {
  let browser;
  let server;
  before(async () => {
    browser = await launchBrowser();
    server = await startFixtureServer();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  for (const [name, fillByHand] of Object.entries({ ...HAND, ...HAND_B })) {
    it(`${name}: every expected value is reachable, nothing else changes`, async () => {
      const spec = (await import(`../fixtures/${name}/expect.js`)).default;
      const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
      try {
        const page = await context.newPage();
        await page.goto(server.url(`/${name}/`));
        await page.waitForFunction(() => document.querySelector('#app, .page')?.childElementCount > 0);
        const read = () => page.evaluate(() => window.fixture.model());
        const initial = await read();
        await fillByHand(page);
        const sels = [...spec.fields, ...spec.untouched].map((f) => f.sel);
        assert.deepEqual(await page.evaluate((all) => all.filter((s) => !document.querySelector(s)), sels), [], 'selectors without a control');
        await page.evaluate(() => window.fixture.rerender?.());
        await page.waitForTimeout(300);
        const filled = await read();

        const off = spec.fields.map((f) => ({ path: f.path, ...scoreField(f, initial, filled) })).filter((r) => r.state !== 'right');
        assert.deepEqual(off, [], 'fields not as expected');
        assert.deepEqual(spec.untouched.filter((u) => !keptUntouched(u, initial, filled)).map((u) => u.path), []);
        assert.deepEqual(extraEntries(spec, initial, filled), []);
        assert.deepEqual(await page.evaluate(() => ({ ...window.fixture.counts })), { submitClicks: 0, submits: 0 });
      } finally {
        await context.close();
      }
    });
  }
});
