// The demo without a display: the program on a virtual one, the sample profile loaded from the
// service's page, an employer's form opened in a tab and "一键填写" pressed with a real click.
// Saves a screenshot of the filled form with its review and prints how long the fill took.
// Run by scripts/demo with ZINDLE_BUILD_DIR and ZINDLE_STANDIN_PORT set.
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  startSession, events, waitFor, waitForEvent, sendHook, windowGeometry, xdotool, screenshot, BUILD, SERVICE, EMPLOYER,
} from '../tests/e2e/harness.js';

const STRIP_H = 42;
const FORM = process.env.ZINDLE_DEMO_FORM || '/apply/forms/element-plus/';
const CLOSING_RE = /^已填 \d+ 项，需补充 \d+，不确定 \d+——请在右侧核对，提交请自己点$/;
const NO_PROFILE = '本地还没有档案：回主标签点标签条右侧「档案」填写';

const session = await startSession();
const { display } = session;

async function click(x, y) {
  const win = await windowGeometry(display.display);
  xdotool(display.display, 'mousemove', '--sync', String(win.x + x), String(win.y + y), 'click', '1');
}

const formState = async () => (await events()).filter((e) => e.kind === 'form-state' && e.data.path === FORM).at(-1)?.data;

try {
  const card = await waitForEvent('the sample profile card', (e) => e.kind === 'controls' && e.data.controls['demo-profile-load'], 30000);
  const load = card.data.controls['demo-profile-load'];
  await click(load.x, load.y);
  await waitForEvent('the sample profile saved', (e) => e.kind === 'profile-saved' && e.data.word === 'ok', 10000);

  await sendHook(SERVICE, '/', { action: 'open-tab', url: EMPLOYER + FORM });
  const shown = await waitFor('the fill button on the form', async () => {
    const s = await formState();
    return s?.button ? s : null;
  }, 30000);
  const press = async () => {
    await click(shown.button.x + shown.button.w / 2, STRIP_H + shown.button.y + shown.button.h / 2);
    return Date.now();
  };
  const ended = (pattern) => waitFor('the fill to end', async () => {
    const s = await formState();
    return s && s.buttonText === '一键填写' && pattern.test(s.toast) ? s : null;
  }, 120000, 50);

  // The profile reaches a tab shortly after its page loads; a press before that says so.
  await sleep(2500);
  let pressedAt = await press();
  let done = await ended(new RegExp(`${CLOSING_RE.source}|^${NO_PROFILE}$`));
  if (done.toast === NO_PROFILE) {
    await sleep(2000);
    pressedAt = await press();
    done = await ended(CLOSING_RE);
  }
  const seconds = (Date.now() - pressedAt) / 1000;
  // The view paints a moment after the page has changed.
  await sleep(1500);
  const shot = screenshot(display.display, path.join(BUILD, 'demo-fill.png'));
  console.log(`demo: ${FORM} filled in ${seconds.toFixed(1)} s (press to review): ${done.review}`);
  console.log(`demo: screenshot saved to ${shot}`);
} finally {
  await session.stop();
}
