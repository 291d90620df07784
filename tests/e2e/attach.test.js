// The attachment library on the real program: files chosen in the service's manager with the file
// chooser reach the store through the bridge; a site in a tab gets a file only after the user
// allows it in the program's own dialog.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, writeFileSync, statSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  startDisplay, startStandin, startApp, resetStandin, events, lastOf, waitFor, waitForEvent,
  sendHook, xdotool, windowGeometry, screenshot, exactLine, SERVICE, EMPLOYER,
} from './harness.js';

const CONSENT_TITLE = '允许网站读取附件？';
const FORM = '/apply/attachments';
const EMPLOYER_HOST = new URL(EMPLOYER).hostname;

let session, display, app, files, store;

// Files as a user has them: a PDF résumé and a JPEG photo. Their names are typed into the file
// chooser, and xdotool types only ASCII reliably.
function makeFiles() {
  const dir = mkdtempSync(path.join(tmpdir(), 'zindle-e2e-files-'));
  const bytes = (head, n, seed) => {
    const out = Buffer.alloc(n);
    Buffer.from(head, 'latin1').copy(out);
    for (let i = head.length; i < n; i += 1) out[i] = (i * seed + 11) & 0xff;
    return out;
  };
  const list = {
    resume: { name: 'resume-2026.pdf', kind: 'resume', data: bytes('%PDF-1.4\n', 1700000, 7) },  // three pieces
    photo: { name: 'photo-blue.jpg', kind: 'photo', data: bytes('\xFF\xD8\xFF\xE0', 23190, 13) },
  };
  for (const f of Object.values(list)) {
    f.path = path.join(dir, f.name);
    writeFileSync(f.path, f.data);
  }
  return { dir, list };
}

before(async () => {
  files = makeFiles();
  const d = await startDisplay();
  session = { display: d, standin: null, app: null };
  session.standin = await startStandin();
  await resetStandin();
  // Opened at the manager, so that its controls are on screen.
  session.app = await startApp(d.display, { env: { ZINDLE_MAIN_URL: `${SERVICE}/#attach-card` } });
  ({ display, app } = session);
  store = path.join(app.dataDir, 'com.zindle.desktop', 'attachments');
});

after(async () => {
  await session?.app?.stop();
  session?.standin?.stop();
  session?.display?.stop();
  if (files) rmSync(files.dir, { recursive: true, force: true });
});

async function clickAt(x, y) {
  xdotool(display.display, 'mousemove', '--sync', String(x), String(y));
  await sleep(120);
  xdotool(display.display, 'click', '1');
}
// A point given in a page's coordinates; tabs sit under the 42-pixel strip.
async function clickPage(point, top = 0) {
  const win = await windowGeometry(display.display);
  await clickAt(win.x + point.x, win.y + top + point.y);
}

// The visible windows whose title is exactly `title`.
function windowsNamed(title) {
  try {
    return xdotool(display.display, 'search', '--onlyvisible', '--name', `^${title}$`).split('\n').filter(Boolean);
  } catch {
    return [];
  }
}
function geometry(id) {
  const out = xdotool(display.display, 'getwindowgeometry', id);
  const [, x, y] = /Position: (\d+),(\d+)/.exec(out);
  const [, w, h] = /Geometry: (\d+)x(\d+)/.exec(out);
  return { x: Number(x), y: Number(y), w: Number(w), h: Number(h) };
}
// The consent dialog's two buttons fill its bottom row: "不允许" on the left, "允许" on the right.
async function answerConsent(allow) {
  const [id] = await waitFor('the consent dialog', () => {
    const found = windowsNamed(CONSENT_TITLE);
    return found.length ? found : null;
  });
  await sleep(300);
  const g = geometry(id);
  screenshot(display.display, path.join(tmpdir(), `zindle-e2e-consent-${allow ? 'allow' : 'refuse'}.png`));
  await clickAt(g.x + Math.round(g.w * (allow ? 0.75 : 0.25)), g.y + g.h - 22);
  await waitFor('the dialog closed', () => windowsNamed(CONSENT_TITLE).length === 0);
}
const consentLines = () => app.desktopLines().filter((l) => l.startsWith('[desktop] attach consent '));

// The program's visible windows; null while one of them is going away under the search.
function programWindows() {
  try {
    return xdotool(display.display, 'search', '--onlyvisible', '--classname', 'com.zindle.desktop').split('\n').length;
  } catch {
    return null;
  }
}

// Chooses a file in the engine's file chooser the way a keyboard user does: type the path.
async function chooseFile(filePath) {
  const before = await waitFor('the program\'s windows', programWindows);
  await clickPage((await lastOf('attach-card')).file);
  await waitFor('the file chooser', () => programWindows() > before, 30000);
  await sleep(1000);  // mapped is not yet ready for keys
  xdotool(display.display, 'key', 'ctrl+l');
  await sleep(200);
  xdotool(display.display, 'type', '--delay', '30', filePath);
  await sleep(300);
  xdotool(display.display, 'key', 'Return');
  await waitFor('the file chooser closed', () => programWindows() === before, 30000);
}

const sha256 = (data) => createHash('sha256').update(data).digest('hex');

test('the service\'s manager uploads a PDF and a JPEG chosen in the file chooser', async () => {
  // A loaded machine can take a while to start the program and its web engine.
  await waitForEvent('the manager\'s first list', (e) => e.kind === 'attach-list', 60000);
  await waitFor('the manager on screen', async () => {
    const card = await lastOf('attach-card');
    return card && card.upload.y > 60 && card.upload.y < 800 ? card : null;
  });
  for (const f of [files.list.resume, files.list.photo]) {
    const card = await lastOf('attach-card');
    await clickPage(card.kinds[f.kind]);
    await chooseFile(f.path);
    await clickPage(card.upload);
    const done = await waitForEvent(`${f.name} stored`, (e) => e.kind === 'attach-uploaded' && e.data.name === f.name, 30000);
    assert.equal(done.data.size, f.data.length);
    f.id = done.data.id;
  }
  const list = (await waitForEvent('the list with both', (e) => e.kind === 'attach-list' && e.data.entries.length === 2)).data.entries;
  assert.deepEqual(list.map((e) => [e.name, e.kind, e.size, e.sha256]), [
    [files.list.resume.name, 'resume', files.list.resume.data.length, sha256(files.list.resume.data)],
    [files.list.photo.name, 'photo', files.list.photo.data.length, sha256(files.list.photo.data)],
  ]);
  // The store holds them byte for byte, private to the user.
  const index = JSON.parse(readFileSync(path.join(store, 'index.json'), 'utf8'));
  assert.deepEqual(index.map((e) => e.id), [files.list.resume.id, files.list.photo.id]);
  assert.deepEqual(readFileSync(path.join(store, `${files.list.resume.id}.pdf`)), files.list.resume.data);
  assert.deepEqual(readFileSync(path.join(store, `${files.list.photo.id}.jpg`)), files.list.photo.data);
  assert.equal(statSync(path.join(store, 'index.json')).mode & 0o777, 0o600);
  assert.equal(statSync(store).mode & 0o777, 0o700);
  screenshot(display.display, path.join(tmpdir(), 'zindle-e2e-attach-manager.png'));
});

test('the fill button on the employer\'s attachment form, before the field fill exists', async () => {
  // A profile, so that the button gets as far as the fill.
  await sendHook(SERVICE, '/', { action: 'profile-save', data: JSON.stringify({ name: '李雷' }) });
  await waitForEvent('the profile saved', (e) => e.kind === 'profile-saved' && e.data.word === 'ok');
  await sendHook(SERVICE, '/', { action: 'open-tab', url: EMPLOYER + FORM });
  await app.waitForLine(exactLine(`[desktop] open_tab ${EMPLOYER}${FORM}`));
  const button = await waitForEvent('the fill button', (e) => e.kind === 'fill-button' && e.host.startsWith(EMPLOYER_HOST), 30000);
  await sleep(1000);  // the profile reaches the tab 700 ms after it loaded
  await clickPage(button.data, 42);
  // The field fill (and with it the attachment filler behind it) is not part of the program yet.
  const toast = await waitForEvent('what the button says', (e) => e.kind === 'fill-toast' && e.host.startsWith(EMPLOYER_HOST));
  assert.equal(toast.data.text, '填写组件没加载上，请刷新页面再试');
  assert.equal((await events()).filter((e) => e.kind === 'file-received').length, 0);
});

test('a site gets a stored file only after the user allows it in the program\'s dialog', async () => {
  const { resume, photo } = files.list;
  const ask = (id, req) => sendHook(EMPLOYER, FORM, { action: 'attach-get', id, req });

  await ask(resume.id, 'e2e-1');
  await waitFor('the dialog', () => windowsNamed(CONSENT_TITLE).length === 1);
  // The program goes on meanwhile: the main page's requests are served.
  const delivered = (await events()).filter((e) => e.kind === 'profile-set' && e.host === '127.0.0.1').length;
  await sendHook(SERVICE, '/', { action: 'profile-get' });
  await waitFor('the main page served while the dialog waits', async () =>
    (await events()).filter((e) => e.kind === 'profile-set' && e.host === '127.0.0.1').length > delivered);
  assert.equal(windowsNamed(CONSENT_TITLE).length, 1);
  await answerConsent(true);
  await app.waitForLine(exactLine(`[desktop] attach consent ${EMPLOYER_HOST} ${resume.id} allowed`));

  // Allowed once for this site and this file: not asked again.
  const seen = consentLines().length;
  await ask(resume.id, 'e2e-2');
  await waitForEvent('the second request sent', (e) => e.kind === 'hook-sent' && e.data.fields.req === 'e2e-2');
  await sleep(1500);
  assert.equal(windowsNamed(CONSENT_TITLE).length, 0);
  assert.equal(consentLines().length, seen);

  // Another file is asked about; a refusal holds only for that request.
  await ask(photo.id, 'e2e-3');
  await answerConsent(false);
  await app.waitForLine(exactLine(`[desktop] attach consent ${EMPLOYER_HOST} ${photo.id} refused`));
  await ask(photo.id, 'e2e-4');
  await waitFor('asked again', () => windowsNamed(CONSENT_TITLE).length === 1);
  xdotool(display.display, 'key', 'Escape');
  await waitFor('closed by Escape: refused', () => consentLines().length === seen + 2);
  assert.equal(consentLines().at(-1), `[desktop] attach consent ${EMPLOYER_HOST} ${photo.id} refused`);
});

test('a tab in the background is not asked about and gets nothing', async () => {
  await sendHook(SERVICE, '/', { action: 'open-tab', url: `${EMPLOYER}/jobs/1` });
  await waitFor('the new tab active', async () => (await lastOf('set-tabs'))?.payload.active === 'web-1');
  const seen = consentLines().length;
  await sendHook(EMPLOYER, FORM, { action: 'attach-get', id: files.list.photo.id, req: 'e2e-5' });
  await waitForEvent('the request sent', (e) => e.kind === 'hook-sent' && e.data.fields.req === 'e2e-5');
  await sleep(1500);
  assert.equal(windowsNamed(CONSENT_TITLE).length, 0);
  assert.equal(consentLines().length, seen);
});
