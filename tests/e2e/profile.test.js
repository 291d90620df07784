// The profile on the real program: saved from the service's profile card, delivered to every
// page, edited on the profile page, and the AI switch reaching the tabs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  startSession, lastOf, events, waitFor, waitForEvent, sendHook,
  windowGeometry, xdotool, screenshot, SERVICE, EMPLOYER,
} from './harness.js';

let session, display, app, appDir;

before(async () => {
  session = await startSession();
  ({ display, app } = session);
  appDir = path.join(app.dataDir, 'com.zindle.desktop');
});

after(() => session?.stop());

const lastTabs = async () => (await lastOf('set-tabs'))?.payload;
const profileSets = async (host) => (await events()).filter((e) => e.kind === 'profile-set' && e.host.startsWith(host));
// Objects written with their members in byte order at every level, as the profile file is.
const sorted = (v) => (Array.isArray(v) ? v.map(sorted) : v && typeof v === 'object'
  ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, sorted(v[k])])) : v);

async function click(x, y) {
  const win = await windowGeometry(display.display);
  xdotool(display.display, 'mousemove', '--sync', String(win.x + x), String(win.y + y), 'click', '1');
}
const type = (text) => xdotool(display.display, 'type', '--delay', '40', text);
const key = (...keys) => xdotool(display.display, 'key', '--delay', '60', ...keys);
// Waits until the card's field holds the text: keys queue up for the page, and a click made
// before they have all arrived would move the focus under them.
const typed = (id, value) => waitForEvent(`${id} holding ${JSON.stringify(value)}`,
  (e) => e.kind === 'card-input' && e.data.id === id && e.data.value === value);

test('saving from the service\'s profile card writes the file and reaches the main page before "ok"', async () => {
  const card = await waitForEvent('the profile card laid out', (e) => e.kind === 'profile-card');
  await waitFor('the first delivery to the main page', async () => (await profileSets('127.0.0.1')).length > 0);
  assert.deepEqual((await profileSets('127.0.0.1'))[0].data.profile, {}, 'first run: no profile yet');

  await sendHook(SERVICE, '/', { action: 'open-tab', url: `${EMPLOYER}/jobs/1` });
  await waitForEvent('the employer page loaded', (e) => e.kind === 'viewport' && e.host.startsWith('127.0.0.2'));
  await sleep(1000);  // past the delivery that follows the tab's navigation
  await sendHook(SERVICE, '/', { action: 'activate-tab', label: 'main' });
  await waitFor('the main page active', async () => (await lastTabs())?.active === 'main');
  await sleep(300);

  const { name, phone, education, save } = card.data;
  await click(name.x, name.y);
  type('Li Lei');
  await typed('pf-name', 'Li Lei');
  await click(phone.x, phone.y);
  type('13800000000');
  await typed('pf-phone', '13800000000');
  await click(education.x, education.y);
  type('Tsinghua / Master');
  key('Return');
  type('Peking / Bachelor');
  await typed('pf-education', 'Tsinghua / Master\nPeking / Bachelor');
  await click(save.x, save.y);

  const expected = {
    education: [{ degree: 'Master', school: 'Tsinghua' }, { degree: 'Bachelor', school: 'Peking' }],
    name: 'Li Lei',
    phone: '13800000000',
  };
  const saved = await waitForEvent('the reply to the save', (e) => e.kind === 'profile-saved');
  assert.equal(saved.data.word, 'ok');
  assert.deepEqual(saved.data.profile, expected, 'the main page holds the new profile when "ok" arrives');

  const file = path.join(appDir, 'fill-profile.json');
  assert.equal(readFileSync(file, 'utf8'), JSON.stringify(sorted(expected), null, 2));
  assert.equal(statSync(file).mode & 0o777, 0o600);
  assert.equal(statSync(appDir).mode & 0o777, 0o700);

  // The employer tab got it too, in the fill engine's own world: the site's scripts, which define
  // a __zindleSetProfile of their own, never see it (the native tests check what the tab gets).
  await sleep(1000);
  assert.deepEqual(await profileSets('127.0.0.2'), []);
});

test('open-profile opens one "投递档案" tab however often it is sent', async () => {
  for (let i = 0; i < 3; i += 1) {
    await sendHook(SERVICE, '/', { action: 'open-profile' });
    await waitFor(`open-profile number ${i + 1}`, () =>
      app.desktopLines().filter((l) => l === '[desktop] open_profile_tab').length === i + 1);
  }
  const payload = await waitFor('the profile tab active', async () => {
    const p = await lastTabs();
    return p?.active === 'profile' ? p : null;
  });
  assert.deepEqual(payload.order.filter((t) => t.label === 'profile'),
    [{ label: 'profile', title: '投递档案', url: 'profile' }]);
  assert.deepEqual(payload.order.map((t) => t.label), ['main', 'web-0', 'profile']);
  assert.equal(app.desktopLines().filter((l) => l === '[desktop] activate_tab profile').length, 2);
});

test('the profile page edits the stored profile and keeps the keys it does not show', async () => {
  await sleep(1500);  // the page asks for the profile 300 ms after loading
  const before = (await profileSets('127.0.0.1')).length;
  await click(20, 60);  // the page's margin, then the keyboard: the first field is 姓名
  key('Tab', 'ctrl+a');
  type('Han Meimei');
  key('Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'space');
  const delivered = await waitFor('the profile page\'s save delivered to the main page', async () =>
    (await profileSets('127.0.0.1')).slice(before).find((e) => e.data.profile?.name === 'Han Meimei'));
  assert.deepEqual(delivered.data.profile.education,
    [{ degree: 'Master', school: 'Tsinghua' }, { degree: 'Bachelor', school: 'Peking' }]);
  assert.equal(delivered.data.profile.phone, '13800000000');
  const stored = JSON.parse(readFileSync(path.join(appDir, 'fill-profile.json'), 'utf8'));
  assert.equal(stored.name, 'Han Meimei');
  screenshot(display.display, path.join(tmpdir(), 'zindle-e2e-profile-saved.png'));
});

test('the AI switch delivers the profile again, but what the user typed and did not save stays', async () => {
  const settings = path.join(appDir, 'settings.json');
  key('shift+Tab', 'shift+Tab', 'ctrl+a');  // from the save button back to 城市
  type('Canary City');
  key('Tab', 'Tab', 'Tab', 'space');  // past 性别 and 保存 to the switch
  await waitFor('the switch saved', () => {
    try { return JSON.parse(readFileSync(settings, 'utf8')).fill_ai === false; } catch { return false; }
  });
  await sleep(500);  // the delivery that follows a saved switch
  key('shift+Tab', 'space');  // back to 保存
  await waitFor('the typed city saved', () =>
    JSON.parse(readFileSync(path.join(appDir, 'fill-profile.json'), 'utf8')).city === 'Canary City');
  const stored = JSON.parse(readFileSync(path.join(appDir, 'fill-profile.json'), 'utf8'));
  assert.equal(stored.name, 'Han Meimei');
});
