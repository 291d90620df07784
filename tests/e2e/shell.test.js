// The program on the stand-in: the bridge, tabs and layout as a user meets them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  startSession, startApp, resetStandin, lastOf, events, waitFor, waitForEvent, sendHook,
  windowGeometry, screenshot, pixel, exactLine, SERVICE, EMPLOYER,
} from './harness.js';

let session, display, app;

before(async () => {
  session = await startSession();
  ({ display, app } = session);
});

after(() => session?.stop());

const lastTabs = async () => (await lastOf('set-tabs'))?.payload;
const viewport = (host, pathPrefix) => async () => (await events()).filter(
  (e) => e.kind === 'viewport' && e.host.startsWith(host) && e.data.path.startsWith(pathPrefix)).at(-1)?.data;

test('the main page says hello and receives the tab payload', async () => {
  const ev = await waitForEvent('the first tab payload', (e) => e.kind === 'set-tabs');
  assert.deepEqual(ev.data.payload, {
    order: [{ label: 'main', title: 'Zindle', url: SERVICE }],
    active: 'main',
  });
});

test('open-tab from the main page shows the employer page under the 42-pixel strip', async () => {
  await sendHook(SERVICE, '/', { action: 'open-tab', url: `${EMPLOYER}/jobs/1` });
  await app.waitForLine(exactLine(`[desktop] open_tab ${EMPLOYER}/jobs/1`));
  const tab = await waitFor('the employer page at full size', async () => {
    const v = await viewport('127.0.0.2', '/jobs/1')();
    return v && v.w === 1280 && v.h === 798 ? v : null;
  });
  assert.equal(tab.w, 1280);
  await waitFor('the main view cut down to the strip', async () => (await viewport('127.0.0.1', '/')())?.h === 42);
  const payload = await waitFor('a payload with the tab active', async () => {
    const p = await lastTabs();
    return p?.active === 'web-0' ? p : null;
  });
  assert.deepEqual(payload.order.map((t) => t.label), ['main', 'web-0']);

  // What the user sees: the strip's bar at the top, the employer page right under it.
  const win = await windowGeometry(display.display);
  assert.deepEqual([win.width, win.height], [1280, 840]);
  const shot = path.join(tmpdir(), 'zindle-e2e-open-tab.png');
  const employerBackground = '255,248,230';
  let below;
  await waitFor('the employer page painted under the strip', () => {
    screenshot(display.display, shot);
    below = pixel(shot, win.x + 640, win.y + 42 + 600).join();
    return below === employerBackground;
  }, 20000, 500).catch(() => assert.fail(`pixel under the strip is ${below}`));
  // The strip itself is the main page's, above the tab.
  assert.notEqual(pixel(shot, win.x + 640, win.y + 20).join(), employerBackground);
});

test('a close-tab from a page on another host is not executed while its open-tab is', async () => {
  const before = app.desktopLines().length;
  await sendHook(EMPLOYER, '/jobs/1', { action: 'close-tab', label: 'web-0' });
  // The navigation is let through: the employer's server sees the request itself.
  await waitForEvent('the uncancelled hook', (e) => e.kind === 'hook-reached' && e.data.fields.action === 'close-tab');
  assert.ok(!app.desktopLines().slice(before).some((l) => l.startsWith('[desktop] close_tab')));

  await sendHook(EMPLOYER, '/jobs/1', { action: 'open-tab', url: `${EMPLOYER}/jobs/2` });
  await app.waitForLine(exactLine(`[desktop] open_tab ${EMPLOYER}/jobs/2`));
  // Asked by the page's script, not by the user's click: the tab opens behind the user's.
  const tabs = await waitFor('the new tab', async () => {
    const p = await lastTabs();
    return p?.order.some((t) => t.label === 'web-1') ? p : null;
  });
  assert.equal(tabs.active, 'web-0');
  await sendHook(SERVICE, '/', { action: 'activate-tab', label: 'web-1' });
  await waitFor('the new tab active', async () => (await lastTabs())?.active === 'web-1');
});

test('closing the active tab activates the last tab in the strip', async () => {
  await sendHook(SERVICE, '/', { action: 'open-tab', url: `${EMPLOYER}/jobs/3` });
  await waitFor('three web tabs', async () => (await lastTabs())?.order.length === 4);
  await sendHook(SERVICE, '/', { action: 'activate-tab', label: 'web-0' });
  await waitFor('web-0 active', async () => (await lastTabs())?.active === 'web-0');
  await sendHook(SERVICE, '/', { action: 'close-tab', label: 'web-0' });
  await app.waitForLine(/^\[desktop\] close_tab web-0$/);
  const payload = await waitFor('the payload after closing', async () => {
    const p = await lastTabs();
    return p && p.order.length === 3 ? p : null;
  });
  assert.deepEqual(payload.order.map((t) => t.label), ['main', 'web-1', 'web-2']);
  assert.equal(payload.active, 'web-2');
  // The employer page that is now shown is laid out under the strip again.
  await waitFor('web-2 at full size', async () => (await viewport('127.0.0.2', '/jobs/3')())?.h === 798);
});

test('a start URL that is not an absolute URL stops start-up with an error and no window', async () => {
  const bad = await startApp(display.display, { env: { ZINDLE_MAIN_URL: 'not a url' } });
  const { code } = await bad.exited;
  await bad.stop();
  assert.equal(code, 1);
  assert.ok(bad.lines.some((l) => l.startsWith('error while running zindle desktop: cannot parse the start URL "not a url"')),
    bad.lines.join('\n'));
});

test('ZINDLE_MAIN_URL replaces the start page but not the service the registry records', async () => {
  await app.stop();
  await resetStandin();
  const other = await startApp(display.display, { env: { ZINDLE_MAIN_URL: `${SERVICE}/?from=env` } });
  try {
    await waitFor('the start page', async () => (await events()).some(
      (e) => e.kind === 'viewport' && e.data.path === '/?from=env'));
    // The earlier program's pages may still report for a moment; its registry had web tabs.
    const payload = await waitFor('the tab payload', async () => (await events()).map((e) => e.data.payload)
      .find((p) => p?.order.length === 1));
    assert.deepEqual(payload.order, [{ label: 'main', title: 'Zindle', url: SERVICE }]);
  } finally {
    await other.stop();
  }
});
