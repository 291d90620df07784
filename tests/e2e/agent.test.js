// The per-field agent on the real program, AI off as for most users: a form whose expected cities
// are tags with a maximum below the profile's list is filled from a real press on "一键填写"; the
// page takes the cities it allows, the review notes the rest, nothing is submitted.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  startSession, events, waitFor, waitForEvent, sendHook, windowGeometry, xdotool, screenshot, BUILD, SERVICE, EMPLOYER,
} from './harness.js';
import { CAMPUS_PROFILE_RANKED } from '../page/fixtures/campus-profile.js';

const STRIP_H = 42;
const FORM = '/apply/forms/agent-element-plus/';

let session, display, app;

before(async () => {
  session = await startSession();
  ({ display, app } = session);
});

after(() => session?.stop());

const formStates = async () => (await events(EMPLOYER)).filter((e) => e.kind === 'form-state' && e.data.path === FORM);

test('a multi-select of expected cities filled from a real press with AI off, the rest of the list noted', async () => {
  // The profile page's switch, as a user who never turned AI on leaves it.
  const appDir = path.join(app.dataDir, 'com.zindle.desktop');
  mkdirSync(appDir, { recursive: true, mode: 0o700 });
  writeFileSync(path.join(appDir, 'settings.json'), JSON.stringify({ fill_ai: false }));
  await waitForEvent('the main page', (e) => e.kind === 'controls' && e.data.path === '/', 20000);
  await sendHook(SERVICE, '/', { action: 'profile-save', data: JSON.stringify(CAMPUS_PROFILE_RANKED) });
  await waitForEvent('the profile saved', (e) => e.kind === 'profile-saved' && e.data.word === 'ok', 10000);

  await sendHook(SERVICE, '/', { action: 'open-tab', url: EMPLOYER + FORM });
  const shown = await waitFor('the fill button on the form', async () => (await formStates()).map((e) => e.data).find((s) => s.button), 30000);
  await sleep(2500);  // the profile reaches the tab 700 ms after its navigation
  const win = await windowGeometry(display.display);
  const x = win.x + shown.button.x + shown.button.w / 2;
  const y = win.y + STRIP_H + shown.button.y + shown.button.h / 2;
  xdotool(display.display, 'mousemove', '--sync', String(x), String(y), 'click', '1');

  const done = await waitFor('the fill to end', async () => {
    const s = (await formStates()).at(-1)?.data;
    return s && s.buttonText === '一键填写' && s.review ? s : null;
  }, 120000);
  await sleep(1500);  // the view paints a while after the page has changed
  console.log(`# screenshot of the filled form: ${screenshot(display.display, path.join(BUILD, 'e2e-agent.png'))}`);

  assert.ok(done.review.startsWith('AI 未启用，按规则填写。'), done.review);
  assert.deepEqual([done.model.cities, done.model.positions, done.model.salary, done.model.rank],
    [['上海', '杭州'], ['后端开发工程师', '算法工程师'], '15-20K', '前10%'], JSON.stringify(done.model));
  assert.ok(done.rows.includes('● 求职意向 · 期望城市 — 已填（档案还有 1 个未填（页面最多 2 个）：南京）'), done.rows.join('\n'));
  assert.ok(done.rows.includes('★ ● 求职意向 · 期望月薪 — 已填（同义/档位/推断选择，请核对）'), done.rows.join('\n'));
  assert.deepEqual(done.counts, { submitClicks: 0, submits: 0 });
  assert.deepEqual((await events()).filter((e) => e.kind === 'apply-submitted'), []);
});
