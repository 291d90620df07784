// The AI plan's page side on the fixture forms, in the fill engine's own world: the outline and
// profile structure that leave the page never hold a profile value, however the page shows it,
// and the stand-in's planner answers plans that pass the checks and merge into fills taken from
// the local profile.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  launchBrowser, startFixtureServer, openIsolatedPage,
} from './harness.js';
import { CANARY_PROFILE, canaries, identityCanaries, leaks } from './canary-profile.js';
import { pressFill } from './fill-steps.js';
import { startStandin, serviceAnswer, answerAi } from './standin-ai.js';

// The native plan service's part for one plan request: the stand-in's planner answers it.
async function answerPlan(world, standin, entry) {
  const request = JSON.parse(decodeURIComponent(entry.fragment));
  const reply = await serviceAnswer(standin, request);
  await world.evaluate(`window.__zindleAiDone(${Number(entry.params.id)}, ${JSON.stringify(reply)})`);
  return request;
}

const FIXTURES = ['plain', 'element-plus', 'antd', 'arco'];

describe('AI plan on the fixture forms', () => {
  let browser, server, standin;
  before(async () => {
    browser = await launchBrowser();
    server = await startFixtureServer();
    standin = await startStandin();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    standin?.stop();
  });

  for (const name of FIXTURES) {
    it(`${name}: nothing of the profile leaves the page, and the planner's plan fills from it`, async () => {
      const { context, page, hooks, world } = await openIsolatedPage(browser, { url: server.url(`/${name}/`) });
      try {
        await page.waitForSelector('input');
        // The page itself shows the user's data, as a form filled before or a greeting would.
        await page.evaluate(() => {
          const title = document.querySelector('.section-title, .block-title, .module-title, h3');
          title.textContent += '（欧阳Zq01 13987654321）';
          document.querySelector('input:not([type]), input[type=text]').setAttribute('placeholder', '例：星河Zq15大学');
        });
        // Neither the page nor its scripts can see the engine.
        assert.deepEqual(await page.evaluate(() => [typeof window.__zindleAI, typeof window.__zindleAiDone, typeof window.__zindleProfile]),
          ['undefined', 'undefined', 'undefined']);
        await world.evaluate((profile) => {
          window.__zindleAiOn = true;
          window.__zindleSetProfile(profile);
          window.__planRun = (async () => {
            const { fields, page: structure } = __zindleExec.scan();
            const p = window.__zindleProfile;
            const r = await __zindleExec.requestPlan(fields, structure, p);
            const merged = r.plan ? __zindleAI.mergePlan(fields, p, r.plan, __zindleAI.itemsById(r.plan, r.refMap), r.refMap, {}) : null;
            const fieldActions = (merged?.actions ?? []).filter((a) => a.op === 'fill' || a.op === 'select');
            return {
              info: r.info,
              outline: r.outline,
              stats: merged?.stats,
              aiFills: fieldActions.filter((a) => a.via === 'ai').map((a) => [a.field.label, a.source_ref]),
              invalid: fieldActions.filter((a) => !__zindleCore.validateAction(a, p).ok).map((a) => a.field.label),
            };
          })();
        }, CANARY_PROFILE);
        const from = 0;
        const ask = await hooks.waitFor((e) => e.params.action === 'ai-plan', { from, timeout: 10000 });
        const sent = await answerPlan(world, standin, ask);
        const put = await hooks.waitFor((e) => e.params.action === 'ai-plan' && e !== ask, { from, timeout: 10000 });
        const result = await world.evaluate('window.__planRun');

        assert.equal(result.info.state, 'ok', JSON.stringify(result.info));
        assert.equal(JSON.parse(decodeURIComponent(put.fragment)).op, 'cache-put');
        assert.ok(result.stats.ai > 0, JSON.stringify(result));
        assert.ok(result.aiFills.length > 0);
        assert.deepEqual(result.invalid, []);
        // The texts the page showed were masked, so the checks below see real redaction at work.
        assert.ok(JSON.stringify(sent.outline).includes('‹值›'), JSON.stringify(sent.outline));

        const secrets = canaries(CANARY_PROFILE);
        for (const entry of hooks.entries) {
          assert.deepEqual(Object.keys(entry.params).sort(), ['action', 'id'], entry.url);
          const text = decodeURIComponent(entry.url) + decodeURIComponent(entry.fragment);
          assert.deepEqual(leaks(text, secrets), [], `hook ${entry.params.id}`);
        }
        const events = await (await fetch(`${standin.origin}/__standin/events`)).json();
        for (const e of events.filter((x) => x.kind === 'fill-plan')) {
          assert.deepEqual(leaks(JSON.stringify(e.data.body), secrets), []);
        }
      } finally {
        await context.close();
      }
    });
  }

  for (const name of FIXTURES) {
    it(`${name}: a whole fill with AI on sends no profile value, in its first plan or any later one`, async () => {
      const { context, page, hooks, world } = await openIsolatedPage(browser, { url: server.url(`/${name}/`) });
      const ai = answerAi(hooks, world, standin);
      try {
        const before = (await (await fetch(`${standin.origin}/__standin/events`)).json()).length;
        const { review } = await pressFill(page, world, hooks, CANARY_PROFILE, undefined, { aiOn: true });
        assert.match(review.headline, /^AI 计划：/, review.headline);
        assert.ok(ai.requests.length > 0);

        const secrets = canaries(CANARY_PROFILE);
        const identity = identityCanaries(CANARY_PROFILE);
        // Only the program's own input service hears values (what it is to type), and an agent's
        // step the value of its own field, never an identity or contact value; nothing else does.
        for (const entry of hooks.entries.filter((e) => e.params.action !== 'native')) {
          const text = decodeURIComponent(entry.url) + decodeURIComponent(entry.fragment);
          const step = entry.params.action === 'ai-plan' && JSON.parse(decodeURIComponent(entry.fragment)).op === 'step';
          assert.deepEqual(leaks(text, step ? identity : secrets), [], `${entry.params.action} ${entry.params.id}`);
        }
        const events = (await (await fetch(`${standin.origin}/__standin/events`)).json()).slice(before);
        const plans = events.filter((x) => x.kind === 'fill-plan');
        assert.ok(plans.length > 0);
        for (const e of plans) assert.deepEqual(leaks(JSON.stringify(e.data.body), secrets), []);
      } finally {
        ai.stop();
        await context.close();
      }
    });
  }
});
