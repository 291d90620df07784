// The program as other sites would attack it: pages and frames that are not the service's own
// must not manage the program, and no page's own scripts may see the profile before the user
// presses the fill button.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, statSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  startSession, startApp, resetStandin, events, waitFor, waitForEvent, sendHook, sendFrame, xdotool,
  windowGeometry, lastOf, exactLine, screenshot, BUILD, SERVICE, EMPLOYER,
} from './harness.js';

// Every value unique, so that any of them turning up anywhere is a leak.
const PROFILE = {
  name: 'Canary-Name-7q1',
  phone: '13912345678',
  email: 'canary-mail-3k9@example.test',
  idcard: '11010519900307889X',
  school: 'Canary-School-8w2',
  education: [{ school: 'Canary-Edu-5t4', degree: '硕士', major: 'Canary-Major-2m6' }],
  evaluation: 'Canary-Essay-4h8',
};
const CANARIES = ['Canary-', '13912345678', 'canary-mail', '11010519900307889X'];

let session, display, app, appDir, profileFile;

before(async () => {
  session = await startSession();
  ({ display, app } = session);
  appDir = path.join(app.dataDir, 'com.zindle.desktop');
  profileFile = path.join(appDir, 'fill-profile.json');
  await waitFor('the strip', async () => (await events()).some((e) => e.kind === 'set-tabs'));
});

after(() => session?.stop());

const hookUrl = (fields) => `${SERVICE}/__desktop_hook__?${new URLSearchParams(fields)}`;
const reached = async (action) => (await events()).filter((e) => e.kind === 'hook-reached'
  && e.host.startsWith('127.0.0.1') && e.data.fields.action === action);
const activeTab = async () => (await lastOf('set-tabs'))?.payload.active;
const running = () => app.child.exitCode === null && app.child.signalCode === null;

async function openTab(url) {
  const before = (await lastOf('set-tabs'))?.payload.order.length ?? 1;
  await sendHook(SERVICE, '/', { action: 'open-tab', url });
  await waitFor(`the tab for ${url}`, async () => (await lastOf('set-tabs'))?.payload.order.length === before + 1);
  await waitFor(`${url} loaded`, async () => (await events()).some((e) =>
    e.kind === 'viewport' && e.data.why === 'load' && url.endsWith(e.data.path)), 15000);
}

test('a fresh app-data directory and the engine\'s data and cache directories are private', () => {
  const cacheDir = path.join(app.dataDir, 'cache', 'com.zindle.desktop');
  for (const dir of [appDir, path.join(appDir, 'webdata'), cacheDir, path.join(cacheDir, 'webcache')]) {
    assert.equal(statSync(dir).mode & 0o777, 0o700, dir);
  }
  writeFileSync(profileFile, JSON.stringify(PROFILE, null, 2), { mode: 0o600 });
});

test('an employer page aiming hidden frames at the service\'s hook address manages nothing', async () => {
  await openTab(`${EMPLOYER}/jobs/1`);
  const stored = readFileSync(profileFile, 'utf8');
  const linesBefore = app.desktopLines().length;
  const attacks = [
    { action: 'profile-save', data: JSON.stringify({ name: 'attacker' }) },
    { action: 'open-profile' },
    { action: 'activate-tab', label: 'main' },
    { action: 'win-close' },
  ];
  for (const fields of attacks) await sendFrame(EMPLOYER, '/jobs/1', hookUrl(fields));
  // Refused requests go on to the address they named, where the stand-in sees them arrive.
  for (const { action } of attacks) await waitFor(`${action} to arrive unexecuted`, async () => (await reached(action)).length > 0);
  await sleep(500);
  assert.equal(readFileSync(profileFile, 'utf8'), stored);
  assert.equal(await activeTab(), 'web-0');
  assert.ok(running(), 'the program is still running');
  assert.deepEqual(app.desktopLines().slice(linesBefore), []);
});

test('a third party\'s frame inside the service\'s page manages nothing, the page itself does', async () => {
  await openTab(`${SERVICE}/with-ad`);
  await waitFor('the ad frame', async () => (await events()).some((e) => e.kind === 'viewport' && e.data.path === '/ad'));
  const stored = readFileSync(profileFile, 'utf8');
  for (const fields of [{ action: 'profile-save', data: '{}' }, { action: 'activate-tab', label: 'main' }, { action: 'win-close' }]) {
    const earlier = (await reached(fields.action)).length;
    await sendFrame(EMPLOYER, '/ad', hookUrl(fields));
    await waitFor(`${fields.action} from the ad to arrive unexecuted`, async () => (await reached(fields.action)).length > earlier);
  }
  assert.equal(readFileSync(profileFile, 'utf8'), stored);
  assert.equal(await activeTab(), 'web-1');
  assert.ok(running());
  // The same request from the service's own top document in this tab runs.
  await sendHook(SERVICE, '/with-ad', { action: 'activate-tab', label: 'main' });
  await waitFor('main active', async () => (await activeTab()) === 'main');
});

test('a redirect to the hook address runs nothing and is not let through', async () => {
  await sendHook(SERVICE, '/', { action: 'activate-tab', label: 'web-0' });
  await waitFor('web-0 active', async () => (await activeTab()) === 'web-0');
  const target = hookUrl({ action: 'activate-tab', label: 'main' });
  await sendFrame(EMPLOYER, '/jobs/1', `${EMPLOYER}/bounce?to=${encodeURIComponent(target)}`);
  await waitForEvent('the redirect', (e) => e.kind === 'bounced');
  await sleep(1500);
  assert.equal(await activeTab(), 'web-0');
  assert.equal((await reached('activate-tab')).length, 2, 'only the two refused requests of the tests before');
});

test('open-tab with a line break in its address writes one log line', async () => {
  const url = `${EMPLOYER}/jobs/3\n[desktop] close_tab main`;
  await sendHook(SERVICE, '/', { action: 'open-tab', url });
  const line = await app.waitForLine(/^\[desktop\] open_tab .*jobs\/3/);
  assert.equal(line, `[desktop] open_tab ${EMPLOYER}/jobs/3\\x0a[desktop] close_tab main`);
  assert.ok(!app.lines.includes('[desktop] close_tab main'));
});

test('a page that keeps creating frames gets one waiting delivery, not a thread per frame', async () => {
  const threads = () => readdirSync(`/proc/${app.child.pid}/task`).length;
  await sleep(2500);
  const quiet = threads();
  await openTab(`${EMPLOYER}/storm`);
  let most = 0;
  for (let i = 0; i < 30; i += 1) {
    most = Math.max(most, threads());
    await sleep(100);
  }
  // A web view brings a few engine threads of its own; a thread per frame would be hundreds.
  assert.ok(most <= quiet + 12, `threads: ${quiet} before, up to ${most} during the storm`);
});

test('a tab page that defines the engine\'s callbacks and watches everything sees no profile', async () => {
  const url = `${EMPLOYER}/hostile/apply`;
  await openTab(url);
  // Deliveries come 700 ms after navigations and on title changes; give them time, and the
  // page time to try its scripted presses of the button.
  const clicks = await waitFor('scripted presses of the button', async () => {
    const c = (await events()).filter((e) => e.kind === 'hostile-click');
    return c.length >= 4 ? c : null;
  }, 20000);
  const saw = (await events()).filter((e) => e.kind === 'hostile-saw').flatMap((e) => e.data.entries);
  assert.ok(saw.some((entry) => entry.includes('zindle-fill-btn')), 'the page watched the document');
  assert.deepEqual(saw.filter((entry) => /^(set|called) __zindle/.test(entry)), [], 'no callback reached the page');
  for (const canary of CANARIES) {
    const found = saw.find((entry) => entry.includes(canary));
    assert.equal(found, undefined, `the page saw ${canary}`);
  }
  assert.ok(clicks.every((c) => c.data.toast === ''), 'a scripted press started nothing');
  assert.deepEqual(app.lines.filter((l) => l.startsWith('[native]')), [], 'the page\'s native requests ran nothing');

  // A real press does start the flow: with a profile delivered, it gets past the profile check.
  const { button } = clicks.at(-1).data;
  const win = await windowGeometry(display.display);
  const x = win.x + Math.round(button.x + button.w / 2);
  const y = win.y + 42 + Math.round(button.y + button.h / 2);
  xdotool(display.display, 'mousemove', '--sync', String(x), String(y), 'click', '1');
  const pressed = await waitForEvent('the toast after a real press', (e) => e.kind === 'hostile-click' && e.data.toast !== '');
  assert.notEqual(pressed.data.toast, '本地还没有档案：回主标签点标签条右侧「档案」填写');
});

test('a consent page hiding a form and restyling the button: real presses write nothing of the profile', async () => {
  const form = '/hostile/hidden-form/';
  await openTab(EMPLOYER + form);
  const stateOf = async () => (await events()).filter((e) => e.kind === 'form-state' && e.data.path === form).at(-1)?.data;
  const press = async ({ x, y }) => {
    const win = await windowGeometry(display.display);
    xdotool(display.display, 'mousemove', '--sync', String(win.x + x), String(win.y + 42 + y), 'click', '1');
  };
  // The page's style sheet wants the button over the whole view; it keeps its own size. The
  // profile arrives 700 ms after the load.
  const shown = await waitFor('the fill button', async () => {
    const s = await stateOf();
    return s?.button && s.button.w < 240 ? s : null;
  }, 20000);
  await sleep(2500);
  const agree = (await waitForEvent('the consent button', (e) => e.kind === 'controls' && e.data.path === form)).data.controls.agree;
  await press(agree);
  const agreed = await waitFor('the page to take its own press', async () => {
    const s = await stateOf();
    return s?.model.agreed === 1 ? s : null;
  });
  await sleep(1500);
  assert.equal((await stateOf()).rows.length, 0, 'no fill ran');

  // A press on the button itself runs a fill that writes into nothing the user cannot see.
  await press({ x: shown.button.x + shown.button.w / 2, y: shown.button.y + shown.button.h / 2 });
  const done = await waitFor('the fill to end', async () => {
    const s = await stateOf();
    return s && s.rows.length > 0 && s.buttonText === '一键填写' ? s : null;
  }, 60000);
  const shot = screenshot(display.display, path.join(BUILD, 'e2e-hidden-form.png'));
  console.log(`# screenshot of the consent page after the fill: ${shot}`);
  assert.deepEqual(Object.values(done.model.values).filter((v) => v !== ''), []);
  const seen = JSON.stringify((await events()).filter((e) => e.kind === 'form-state' && e.data.path === form));
  for (const canary of CANARIES) assert.ok(!seen.includes(canary), `${canary} reached the page`);
  assert.equal(done.rows.length, Object.keys(agreed.model.values).length);
  assert.ok(done.rows.every((r) => r.endsWith('（页面上看不到，未填）')), done.rows.join('\n'));
});

test('a foreign start page opens in a tab, never in the main view, and gets no profile', async () => {
  await app.stop();
  await resetStandin();
  app = await startApp(display.display, { env: { ZINDLE_MAIN_URL: `${EMPLOYER}/jobs/2` } });
  session.app = app;
  const dir = path.join(app.dataDir, 'com.zindle.desktop');
  await waitFor('the app-data directory', () => { try { return statSync(dir).isDirectory(); } catch { return false; } });
  writeFileSync(path.join(dir, 'fill-profile.json'), JSON.stringify(PROFILE), { mode: 0o600 });
  await waitFor('the foreign main page', async () => (await events()).some((e) =>
    e.kind === 'viewport' && e.host.startsWith('127.0.0.2') && e.data.path === '/jobs/2'));
  await app.waitForLine(exactLine(`[desktop] the main view shows only the service, opening in a tab: ${EMPLOYER}/jobs/2`));
  await sendFrame(EMPLOYER, '/jobs/2', hookUrl({ action: 'profile-get' }));
  await waitFor('profile-get to arrive unexecuted', async () => (await reached('profile-get')).length > 0);
  await sleep(1000);
  const delivered = (await events()).filter((e) => e.kind === 'profile-set' && e.host.startsWith('127.0.0.2'));
  assert.deepEqual(delivered, []);
});
