// The attachment library on the real program: files chosen in the service's manager with the file
// chooser reach the store through the bridge; the fill button offers them to an employer's form
// through the card and the program's consent dialog; a site in a tab cannot ask for one itself.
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

// The consent dialog's window and its geometry on the root window, once it shows.
async function consentDialog() {
  const id = await waitFor('the consent dialog', () => windowsNamed(CONSENT_TITLE)[0], 30000);
  await sleep(800);  // mapped is not yet ready for pointer and keys
  const info = xdotool(display.display, 'getwindowgeometry', '--shell', id);
  const num = (key) => Number(new RegExp(`${key}=(-?\\d+)`).exec(info)[1]);
  return { id, x: num('X'), y: num('Y'), width: num('WIDTH'), height: num('HEIGHT') };
}

// The card's "用这个上传" sits left of "跳过" at the card's bottom right.
async function useCardChoice() {
  const card = await waitForEvent('the attachment card', (e) => e.kind === 'fill-card' && e.host.startsWith(EMPLOYER_HOST), 30000);
  const seen = (await events()).filter((e) => e.kind === 'fill-card').length;
  await clickPage({ x: card.data.x + card.data.w - 130, y: card.data.y + card.data.h - 30 }, 42);
  return seen;
}

const nextCard = (after) => waitFor('the next attachment card', async () => {
  const cards = (await events()).filter((e) => e.kind === 'fill-card');
  return cards.length > after ? cards.at(-1).data : null;
}, 30000);

test('the fill button places a stored photo the user allowed and reports the résumé the user refused', async () => {
  await sendHook(SERVICE, '/', { action: 'profile-save', data: JSON.stringify({ name: '李雷' }) });
  await waitForEvent('the profile saved', (e) => e.kind === 'profile-saved' && e.data.word === 'ok');
  await sendHook(SERVICE, '/', { action: 'open-tab', url: EMPLOYER + FORM });
  await app.waitForLine(exactLine(`[desktop] open_tab ${EMPLOYER}${FORM}`));
  const button = await waitForEvent('the fill button', (e) => e.kind === 'fill-button' && e.host.startsWith(EMPLOYER_HOST), 30000);
  await sleep(2500);  // the profile reaches the tab 700 ms after it loaded
  await clickPage(button.data, 42);

  // The photo: the user picks it in the card and allows the program to read it.
  let cards = await useCardChoice();
  const allow = await consentDialog();
  await clickAt(allow.x + allow.width - 40, allow.y + allow.height - 22);
  const photo = await waitForEvent('the photo in the form', (e) => e.kind === 'file-received', 30000);
  assert.deepEqual([photo.data.input, photo.data.name, photo.data.size], ['a-photo', files.list.photo.name, files.list.photo.data.length]);

  // The résumé: picked in the card, refused in the dialog.
  await nextCard(cards);
  cards = await useCardChoice();
  await consentDialog();
  xdotool(display.display, 'key', 'Escape');
  await waitFor('the dialog gone', () => windowsNamed(CONSENT_TITLE).length === 0);

  // The English résumé's slot is offered the same résumé; the user skips it.
  const last = await nextCard(cards);
  await clickPage({ x: last.x + last.w - 45, y: last.y + last.h - 30 }, 42);

  const review = await waitForEvent('the attachments in the review', (e) => e.kind === 'fill-review', 30000);
  assert.deepEqual([...review.data.rows].sort(), [
    `★ ● 个人简历 — 不确定（文件读取失败：用户未允许读取）`,
    `★ ● 获奖证书 — 需补充（附件库里没有证书）`,
    `★ ● 英文简历（选填） — 未填（已跳过）`,
    `★ ● 证件照 — 已填（已放入）`,
  ].sort());
  const toast = await waitForEvent('the closing message', (e) => e.kind === 'fill-toast' && /附件 1 个已放入/.test(e.data.text), 30000);
  assert.match(toast.data.text, /^已填 \d+ 项/);
  screenshot(display.display, path.join(tmpdir(), 'zindle-e2e-attach-filled.png'));
  const seen = await events();
  assert.equal(seen.filter((e) => e.kind === 'file-received').length, 1);
  assert.deepEqual(seen.filter((e) => e.kind === 'apply-submitted'), []);
  assert.deepEqual(consentLines().map((l) => l.split(' ').at(-1)), ['allowed', 'refused']);
});

test('a site cannot ask for a stored file itself: its request runs nothing and no dialog shows', async () => {
  const seen = consentLines().length;
  await sendHook(EMPLOYER, FORM, { action: 'attach-get', id: files.list.resume.id, req: 'e2e-1' });
  await sendHook(EMPLOYER, FORM, { action: 'attach-meta' });
  await waitForEvent('the requests sent', (e) => e.kind === 'hook-sent' && e.data.fields.action === 'attach-meta');
  await sleep(1500);
  assert.equal(windowsNamed(CONSENT_TITLE).length, 0);
  assert.equal(consentLines().length, seen);
  // Cancelled by the program: they never reached the site's server either.
  assert.equal((await events()).filter((e) => e.kind === 'hook-reached').length, 0);
});
