// The fill on the real program, as a newcomer tries it in the demo: the sample profile loaded
// from the service's page, an employer's form in a tab, a real click on "一键填写". The form is
// filled (a control that takes only real typing through the native path), nothing is submitted,
// and the review and the closing toast show; the form page reports what it holds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  startSession, events, waitFor, waitForEvent, sendHook, windowGeometry, xdotool, screenshot, BUILD, SERVICE, EMPLOYER,
} from './harness.js';

const STRIP_H = 42;
const NO_PROFILE = '本地还没有档案：回主标签点标签条右侧「档案」填写';
const CLOSING_RE = /^已填 (\d+) 项，需补充 (\d+)，不确定 (\d+)——请在右侧核对，提交请自己点$/;

let session, display, app;

before(async () => {
  session = await startSession();
  ({ display, app } = session);
});

after(() => session?.stop());

async function click(x, y) {
  const win = await windowGeometry(display.display);
  xdotool(display.display, 'mousemove', '--sync', String(win.x + x), String(win.y + y), 'click', '1');
}

const lastFormState = async (formPath) => (await events())
  .filter((e) => e.kind === 'form-state' && e.data.path === formPath).at(-1)?.data;

test('the sample profile, a real press on a form in a tab, and the form filled without a submission', async () => {
  const card = await waitForEvent('the sample profile card', (e) => e.kind === 'controls' && e.data.controls['demo-profile-load']);
  const load = card.data.controls['demo-profile-load'];
  await click(load.x, load.y);
  await waitForEvent('the sample profile saved', (e) => e.kind === 'profile-saved' && e.data.word === 'ok', 10000);

  const form = '/apply/forms/plain/';
  await sendHook(SERVICE, '/', { action: 'open-tab', url: EMPLOYER + form });
  const shown = await waitFor('the fill button on the form', async () => {
    const s = await lastFormState(form);
    return s?.button ? s : null;
  }, 20000);
  const press = () => click(shown.button.x + shown.button.w / 2, STRIP_H + shown.button.y + shown.button.h / 2);

  const ended = (pattern) => waitFor('the fill to end', async () => {
    const s = await lastFormState(form);
    return s && s.buttonText === '一键填写' && pattern.test(s.toast) ? s : null;
  }, 60000);
  // The profile arrives 700 ms after the page's navigation; a press before that says so.
  await sleep(2500);
  await press();
  let done = await ended(new RegExp(`${CLOSING_RE.source}|^${NO_PROFILE}$`));
  if (done.toast === NO_PROFILE) {
    await sleep(2000);
    await press();
    done = await ended(CLOSING_RE);
  }
  await sleep(2000);  // on a loaded machine the view paints a while after the page has changed
  const shot = screenshot(display.display, path.join(BUILD, 'e2e-fill.png'));
  console.log(`# screenshot of the filled form: ${shot}`);

  const m = done.model;
  // The form's one education block, with nothing to add entries, asks for the highest degree (the master's).
  assert.deepEqual([m.name, m.phone, m.email, m.wechat, m.qq, m.degree, m.birth, m.grad, m.school, m.major],
    ['林示例', '13800138000', 'lin.sample@example.com', 'lin_sample', '10001', 'm', '2002-03-15', '2026-06',
      '复旦大学', '软件工程']);
  // This box undoes every input event that is not a person's: only the native path fills it.
  assert.equal(m.idcard, '110101200203150027');
  assert.ok(app.lines.some((l) => /^\[native\] id=\d+ op="type" -> true typed 18 chars$/.test(l)),
    app.lines.filter((l) => l.startsWith('[native]')).join('\n'));
  assert.deepEqual([m.login, m.why, m.pw], [['', ''], '', '']);
  assert.deepEqual(done.counts, { submitClicks: 0, submits: 0 });
  assert.deepEqual((await events()).filter((e) => e.kind === 'apply-submitted'), []);

  const counts = CLOSING_RE.exec(done.toast);
  assert.ok(counts, done.toast);
  assert.ok(Number(counts[1]) >= 10, done.toast);
  // AI is on by default, but the newcomer has not logged in to the service: the rules fill alone.
  assert.ok(done.review.startsWith(`AI 计划不可用（请先在主窗口登录 Zindle），已按规则填写。已填 ${counts[1]} · 需补充 ${counts[2]} · 不确定 ${counts[3]} · `), done.review);
});
