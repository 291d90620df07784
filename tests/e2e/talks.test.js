// The campus-talk sync on the real program: the career-centre site asks for a login, the user logs
// in there in a tab and says so in the banner, and the list reaches the service.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  startDisplay, startStandin, startApp, resetStandin, events, waitFor, waitForEvent, sendHook,
  xdotool, windowGeometry, screenshot, pixel, exactLine, SERVICE, CAREERS,
} from './harness.js';

// Long enough to log in to the service first, as a user normally is when the sync first runs.
const FIRST_WAIT_S = 20;
const BANNER_BACKGROUND = '255,244,229';
const STRIP_H = 42;

let display, standin, app;

before(async () => {
  display = await startDisplay();
  standin = await startStandin();
  await resetStandin();
  app = await startApp(display.display, {
    env: { ZINDLE_TALKS_TEST_SCHEDULE: `${FIRST_WAIT_S},21600` },
  });
});

after(async () => {
  await app?.stop();
  standin?.stop();
  display?.stop();
});

const onHost = (origin) => new URL(origin).hostname;
const ofKind = async (kind, origin = SERVICE) =>
  (await events()).filter((e) => e.kind === kind && e.host.startsWith(onHost(origin)));

// The latest "controls" report of that page, once there are more than `seen` of them.
async function controls(origin, pagePath, seen = 0) {
  const pick = async () => (await ofKind('controls', origin)).filter((e) => e.data.path === pagePath);
  const all = await waitFor(`the controls of ${origin}${pagePath}`, async () => {
    const list = await pick();
    return list.length > seen ? list : null;
  }, 20000);
  return all.at(-1).data.controls;
}
const controlCount = async (origin, pagePath) =>
  (await ofKind('controls', origin)).filter((e) => e.data.path === pagePath).length;

// A real click at a point of the main page (topOffset 0) or of the active tab (under the strip).
async function click(point, topOffset = 0) {
  const win = await windowGeometry(display.display);
  xdotool(display.display, 'mousemove', String(win.x + point.x), String(win.y + topOffset + point.y));
  await sleep(150);
  xdotool(display.display, 'click', '1');
}

async function lastBanner() {
  return (await ofKind('talks-banner')).at(-1)?.data;
}

const shownBanner = () => waitFor('the banner in the main page', async () => {
  const b = await lastBanner();
  return b?.shown ? b : null;
});

// What the user sees: screenshots until the banner's colour is under its buttons' row.
async function seeBanner(banner, name) {
  const win = await windowGeometry(display.display);
  const shot = path.join(tmpdir(), `zindle-e2e-${name}.png`);
  await waitFor('the banner painted', () => {
    screenshot(display.display, shot);
    return pixel(shot, win.x + 8, win.y + banner.buttons['我已登录'].y).join() === BANNER_BACKGROUND;
  }, 10000, 300);
}

test('the first cycle finds no login at the career site and shows the banner', async () => {
  // The user logs in to the service in the main page before the sync first runs.
  await waitFor('the strip', async () => (await ofKind('set-tabs')).length > 0, 20000);
  const home = await controls(SERVICE, '/');
  const homes = await controlCount(SERVICE, '/');
  await click(home['nav-login']);
  await click((await controls(SERVICE, '/login'))['login-submit']);
  await waitForEvent('the service log-in', (e) => e.kind === 'login');
  await controls(SERVICE, '/', homes);  // the main page again, logged in
  assert.equal(app.desktopLines().some((l) => l.startsWith('[desktop] talks')), false,
    `the first cycle ran before the service log-in was done; raise FIRST_WAIT_S`);

  await app.waitForLine(exactLine('[desktop] talks pull: auth required, showing banner'), 40000);
  const asked = (await ofKind('careers-list', CAREERS)).at(-1).data;
  assert.equal(asked.logged_in, false);
  assert.equal(asked.sessions, 0, 'no career-site cookie yet, and never the service\'s');

  const banner = await shownBanner();
  assert.equal(banner.text,
    '示范大学宣讲会自动更新需要登录就业网（就业网要求登录时才需要）。账号信息只留在本机，不会上传。去登录我已登录忽略');
  assert.deepEqual(Object.keys(banner.buttons).sort(), ['去登录', '我已登录', '忽略'].sort());
  await seeBanner(banner, 'talks-banner');
});

test('logging in at the career site in a tab and pressing 我已登录 imports the list', async () => {
  await click((await lastBanner()).buttons['去登录']);
  await app.waitForLine(exactLine(`[desktop] open_tab ${CAREERS}/`));
  const careersHome = await controls(CAREERS, '/');
  const homes = await controlCount(CAREERS, '/');
  await click(careersHome['login-link'], STRIP_H);
  await click((await controls(CAREERS, '/login'))['login-submit'], STRIP_H);
  await waitForEvent('the career-site log-in', (e) => e.kind === 'careers-login');
  await controls(CAREERS, '/', homes);  // its home page again, logged in

  // Back to the main page, where the banner waits.
  const layout = await waitFor('the strip with the career tab', async () => {
    const l = (await ofKind('strip-layout')).at(-1)?.data;
    return l?.tabs?.['web-0'] ? l : null;
  });
  const tab = layout.tabs.main;
  await click({ x: tab.x + Math.round(tab.w / 2), y: tab.y + Math.round(tab.h / 2) });
  const banner = await waitFor('the banner at full height again', async () => {
    const b = await lastBanner();
    return b?.shown && b.h === 840 ? b : null;
  });
  await click(banner.buttons['我已登录']);

  await app.waitForLine(exactLine('[desktop] talks: login-done, will retry in thread'));
  await app.waitForLine(exactLine('[desktop] talks: cookie from webview = true'));
  const pushed = await app.waitForLine(/^\[desktop\] talks: pushed n=\d+ fp=[0-9a-f]{12}$/, 20000);
  await app.waitForLine(exactLine('[desktop] talks-result status=ok'), 20000);

  const asked = (await ofKind('careers-list', CAREERS)).at(-1).data;
  assert.deepEqual([asked.logged_in, asked.sessions, asked.service_session], [true, 1, false]);
  // Nine talks from yesterday to 40 days ahead: six fall in today plus 31 days.
  assert.match(pushed, / n=6 /);
  const imports = await ofKind('talks-import');
  assert.equal(imports.length, 1);
  assert.deepEqual(imports[0].data, { status: 200, school: 'standin-university', records: 6, unchanged: false });
  assert.equal((await lastBanner()).shown, false, 'the push hides the banner');

  const file = path.join(app.dataDir, 'com.zindle.desktop', 'talks-fetch.json');
  const state = await waitFor('the acknowledged fingerprint on disk', () => {
    try { return JSON.parse(readFileSync(file, 'utf8')); } catch { return null; }
  });
  assert.equal(state.fingerprint.slice(0, 12), pushed.slice(-12));
  assert.equal(statSync(file).mode & 0o777, 0o600);

  // The same list again is no news.
  await sendHook(SERVICE, '/', { action: 'talks-login-done' });
  await app.waitForLine(exactLine('[desktop] talks: no change (n=6)'), 20000);
  assert.equal((await ofKind('talks-import')).length, 1);
});

test('an expired career-site session brings the banner back', async () => {
  const before = app.desktopLines().filter((l) => l.includes('auth required')).length;
  const res = await fetch(`${CAREERS}/__standin/expire-sessions`, { method: 'POST' });
  assert.equal(res.status, 200);
  await sendHook(SERVICE, '/', { action: 'talks-login-done' });
  await waitFor('the banner again', async () =>
    app.desktopLines().filter((l) => l.includes('auth required')).length > before, 20000);
  const asked = (await ofKind('careers-list', CAREERS)).at(-1).data;
  assert.deepEqual([asked.logged_in, asked.sessions], [false, 1], 'the old cookie, refused');
  await seeBanner(await shownBanner(), 'talks-expired');
});
