// The AI plan on the real program: a user logged in to the service fills a form with AI on; the
// planner at the stand-in sees the form's redacted outline and the profile's keys, never a value,
// and nothing the program keeps (plan cache, usage log) holds one either. The same form again is
// answered from the cache; with AI switched off nothing is asked at all.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  startSession, events, waitFor, waitForEvent, sendHook, windowGeometry, xdotool, screenshot, BUILD, SERVICE, EMPLOYER,
} from './harness.js';
import { CANARY_PROFILE, canaries, leaks } from '../page/browser/canary-profile.js';

const STRIP_H = 42;
const FORM = '/apply/forms/plain/';
const SECRETS = canaries(CANARY_PROFILE);

let session, display, app, appDir;

before(async () => {
  session = await startSession();
  ({ display, app } = session);
  appDir = path.join(app.dataDir, 'com.zindle.desktop');
});

after(() => session?.stop());

async function click(point, top = 0) {
  const win = await windowGeometry(display.display);
  xdotool(display.display, 'mousemove', '--sync', String(win.x + point.x), String(win.y + top + point.y), 'click', '1');
}

async function controls(pagePath, seen = 0) {
  const list = await waitFor(`the controls of ${pagePath}`, async () => {
    const all = (await events()).filter((e) => e.kind === 'controls' && e.data.path === pagePath);
    return all.length > seen ? all : null;
  }, 20000);
  return list.at(-1).data.controls;
}

const formStates = async () => (await events(EMPLOYER)).filter((e) => e.kind === 'form-state' && e.data.path === FORM);
const planRequests = async () => (await events()).filter((e) => e.kind === 'fill-plan' || e.kind === 'fill-step');

// Presses the fill button on the form (opened in a tab the first time, then reloaded in it) and
// waits for the fill's end; the form's last state, with the review's headline.
let opened = false;
async function fillForm() {
  const seen = (await formStates()).length;
  if (!opened) await sendHook(SERVICE, '/', { action: 'open-tab', url: EMPLOYER + FORM });
  else xdotool(display.display, 'key', 'ctrl+r');
  opened = true;
  const fresh = async () => (await formStates()).slice(seen).at(-1)?.data;
  const shown = await waitFor('the fill button on a fresh form', async () => {
    const s = await fresh();
    return s?.button && !s.review ? s : null;
  }, 30000);
  await sleep(2500);  // the profile reaches the tab 700 ms after its navigation
  await click({ x: shown.button.x + shown.button.w / 2, y: shown.button.y + shown.button.h / 2 }, STRIP_H);
  const done = await waitFor('the fill to end', async () => {
    const s = await fresh();
    return s && s.buttonText === '一键填写' && s.review ? s : null;
  }, 120000);
  screenshot(display.display, path.join(BUILD, 'e2e-ai.png'));
  return done;
}

// Everything the program keeps about AI calls, as text.
function keptFiles() {
  const dir = path.join(appDir, 'fill-plans');
  const plans = readdirSync(dir).map((f) => path.join(dir, f));
  const usage = path.join(appDir, 'fill-ai-usage.jsonl');
  return { plans, usage };
}

test('a fill with AI on sends only the redacted outline and keys, and keeps no value', async () => {
  const home = await controls('/');
  const homes = (await events()).filter((e) => e.kind === 'controls' && e.data.path === '/').length;
  await click(home['nav-login']);
  await click(await controls('/login').then((c) => c['login-submit']));
  await waitForEvent('the service log-in', (e) => e.kind === 'login');
  await controls('/', homes);
  await sendHook(SERVICE, '/', { action: 'profile-save', data: JSON.stringify(CANARY_PROFILE) });
  await waitForEvent('the profile saved', (e) => e.kind === 'profile-saved' && e.data.word === 'ok');

  const done = await fillForm();
  assert.match(done.review, /^AI 计划：\d+ 次调用，\d+\+\d+ token，约 ¥\d+\.\d{3}/, done.review);
  assert.deepEqual(done.counts, { submitClicks: 0, submits: 0 });

  const asked = await planRequests();
  assert.ok(asked.some((e) => e.kind === 'fill-plan'), 'the planner was asked');
  for (const e of asked) {
    assert.deepEqual(leaks(JSON.stringify(e.data.body), SECRETS), [], `${e.kind} body`);
    if (e.kind === 'fill-plan') assert.ok(e.data.body.outline && e.data.body.schema, JSON.stringify(e.data.body).slice(0, 300));
  }
  const { plans, usage } = keptFiles();
  assert.ok(plans.length > 0, 'a plan was cached');
  for (const file of [...plans, usage]) {
    assert.deepEqual(leaks(readFileSync(file, 'utf8'), SECRETS), [], file);
    assert.equal(statSync(file).mode & 0o777, 0o600, file);
  }
  const lines = readFileSync(usage, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
  assert.ok(lines.length > 0);
  assert.ok(lines.every((l) => l.host === new URL(EMPLOYER).host), JSON.stringify(lines));
});

test('the same form again is planned from the cache, without the planner', async () => {
  const before = (await planRequests()).length;
  const done = await fillForm();
  assert.match(done.review, /^AI 计划（缓存命中）：/, done.review);
  assert.equal((await planRequests()).length, before);
});

test('with AI switched off the fill asks nothing and says so', async () => {
  // What the profile page's switch writes; the next delivery to a tab carries it.
  writeFileSync(path.join(appDir, 'settings.json'), JSON.stringify({ fill_ai: false }));
  const before = (await planRequests()).length;
  const done = await fillForm();
  assert.ok(done.review.startsWith('AI 未启用，按规则填写。'), done.review);
  assert.equal((await planRequests()).length, before);
});
