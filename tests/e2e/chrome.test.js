// The window as a user handles it: real pointer clicks and keys on the strip and in a tab.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  startSession, lastOf, events, waitFor, sendHook, xdotool,
  windowGeometry, screenshot, pixel, SERVICE, EMPLOYER,
} from './harness.js';

let session, display, app;

before(async () => {
  session = await startSession();
  ({ display, app } = session);
  await waitFor('the strip', async () => (await events()).some((e) => e.kind === 'set-tabs'));
});

after(() => session?.stop());

const layoutWith = (n) => waitFor(`a strip of ${n} tabs`, async () => {
  const l = await lastOf('strip-layout');
  return l && Object.keys(l.tabs).length === n ? l : null;
});

// Screen coordinates of the centre of a box given in the main page's coordinates.
async function centre(box) {
  const win = await windowGeometry(display.display);
  return [win.x + box.x + Math.round(box.w / 2), win.y + box.y + Math.round(box.h / 2)];
}

async function click(box) {
  const [x, y] = await centre(box);
  xdotool(display.display, 'mousemove', String(x), String(y));
  await sleep(150);
  xdotool(display.display, 'click', '1');
}

test('a click on a tab in the strip activates it', async () => {
  // A landing page that moves on twice by itself, so that the tab has history to go back through.
  const landing = `${EMPLOYER}/jobs/1?go=${encodeURIComponent('/jobs/2?go=/jobs/3')}`;
  await sendHook(SERVICE, '/', { action: 'open-tab', url: landing });
  await sendHook(SERVICE, '/', { action: 'open-tab', url: `${EMPLOYER}/jobs/3` });
  await waitFor('web-1 active', async () => (await lastOf('set-tabs'))?.payload.active === 'web-1');
  const layout = await layoutWith(3);
  await click(layout.tabs['web-0']);
  await app.waitForLine(/^\[desktop\] activate_tab web-0$/);
  await waitFor('web-0 active', async () => (await lastOf('set-tabs'))?.payload.active === 'web-0');
});

test('Control+[ and the back side button in a tab each go back one page', async () => {
  const title = async () => (await lastOf('set-tabs'))?.payload.order.find((t) => t.label === 'web-0')?.title;
  const JOB = { 1: '前端开发工程师', 2: '数据分析师', 3: '产品经理' };
  await waitFor('the tab on the third job', async () => (await title())?.startsWith(JOB[3]));
  // Give the tab the keyboard focus the way a user does: click into its page.
  const win = await windowGeometry(display.display);
  xdotool(display.display, 'mousemove', String(win.x + 1100), String(win.y + 700));
  xdotool(display.display, 'click', '1');
  await sleep(200);
  xdotool(display.display, 'key', 'ctrl+bracketleft');
  await waitFor('the second job', async () => (await title())?.startsWith(JOB[2]));
  xdotool(display.display, 'click', '8');
  await waitFor('the first job', async () => (await title())?.startsWith(JOB[1]));
  await sleep(1500);  // and no second step
  assert.ok((await title()).startsWith(JOB[1]), await title());
});

test('a drag on the empty strip moves the window', async () => {
  const layout = await layoutWith(3);
  const before = await windowGeometry(display.display);
  const [x, y] = await centre(layout.drag);
  xdotool(display.display, 'mousemove', String(x), String(y));
  xdotool(display.display, 'mousedown', '1');
  await sleep(300);
  // The window is 120 pixels narrower than the screen: stay clear of the window manager's edges.
  for (let i = 1; i <= 5; i++) {
    xdotool(display.display, 'mousemove', String(x + 8 * i), String(y + 6 * i));
    await sleep(30);
  }
  xdotool(display.display, 'mouseup', '1');
  const moved = await waitFor('the window at its new place', async () => {
    const g = await windowGeometry(display.display);
    return g.x !== before.x || g.y !== before.y ? g : null;
  }, 5000);
  assert.ok(Math.abs(moved.x - (before.x + 40)) <= 4, `x ${before.x} -> ${moved.x}`);
  assert.ok(Math.abs(moved.y - (before.y + 30)) <= 4, `y ${before.y} -> ${moved.y}`);
});

test('the green button enters full screen and the page collapses its buttons', async () => {
  const layout = await layoutWith(3);
  const red = layout.lights['win-close'];
  await click(layout.lights['win-toggle-max']);
  const full = await waitFor('a full-screen window', async () => {
    const g = await windowGeometry(display.display);
    return g.width === 1400 && g.height === 900 ? g : null;
  });
  // Pointer off the bar: the page was told about full screen and hid its window buttons.
  xdotool(display.display, 'mousemove', '700', '600');
  const shot = path.join(tmpdir(), 'zindle-e2e-fullscreen.png');
  await waitFor('the buttons collapsed', () => {
    screenshot(display.display, shot);
    return pixel(shot, full.x + red.x + 6, full.y + red.y + 6).join() !== '255,95,87';
  }, 5000, 300);
  await app.waitForLine(/^zindle-fs presentation: currentSystem=0x40a app=0x40a want=0x40a hideMenuBar=true$/);
});

test('leaving full screen with the green button restores the window', async () => {
  // The buttons come back while the pointer is on the bar.
  xdotool(display.display, 'mousemove', '200', '20');
  await sleep(300);
  const layout = await layoutWith(3);
  await click(layout.lights['win-toggle-max']);
  await waitFor('the window size again', async () => {
    const g = await windowGeometry(display.display);
    return g.width === 1280 && g.height === 840;
  });
});

test('the red button closes the program', async () => {
  const layout = await layoutWith(3);
  await click(layout.lights['win-close']);
  const { code } = await waitFor('the program to exit', () => app.child.exitCode !== null && app.exited, 10000)
    .then(() => app.exited);
  assert.equal(code, 0);
});
