// The stand-in's own page scripts in Debian's chromium: the main page's bridge
// and tab-payload recorder, and the employer pages' hook buttons and viewport
// events. Runs the built zindle_standin (path in ZINDLE_STANDIN) on a free port.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];
const HOSTS = { service: '127.0.0.41', employer: '127.0.0.42', careers: '127.0.0.43' };

function startStandin() {
  const bin = process.env.ZINDLE_STANDIN;
  assert.ok(bin, 'ZINDLE_STANDIN must name the built zindle_standin');
  const child = spawn(bin, [
    '--host-service', HOSTS.service, '--host-employer', HOSTS.employer,
    '--host-careers', HOSTS.careers, '--port', '0',
  ], { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => { out += d; check(); });
    child.stderr.on('data', (d) => { err += d; check(); });
    child.on('exit', (code) => reject(new Error(`zindle_standin exited ${code}: ${err}`)));
    function check() {
      const port = /service http:\/\/[^:]+:(\d+)\//.exec(err);
      if (out.includes('standin ready\n') && port) resolve({ child, port: Number(port[1]) });
    }
  });
}

// A stand-in for the client's strip script: globals first, the property once
// the root element exists (it may not at document start).
const FAKE_STRIP = () => {
  window.stripGot = [];
  window.__zindleSetTabs = (p) => { window.stripGot.push(p); };
  const mark = () => document.documentElement.style.setProperty('--zindle-strip', '42px');
  if (document.documentElement) mark();
  else new MutationObserver((_, o) => { if (document.documentElement) { mark(); o.disconnect(); } })
    .observe(document, { childList: true });
};

const PAYLOAD = { order: [{ label: 'main', title: 'Zindle', url: 'x' }, { label: 'web-0', title: '', url: 'y' }], active: 'web-0' };

describe('stand-in pages', () => {
  let browser, standin, base;
  const origin = (host) => `http://${host}:${standin.port}`;
  const events = async () => (await fetch(base + '/__standin/events')).json();
  const waitForEvents = async (pred, what) => {
    for (let i = 0; i < 100; i += 1) {
      const all = await events();
      if (pred(all)) return all;
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.fail(`timed out waiting for ${what}: ${JSON.stringify(await events())}`);
  };
  const kinds = (all) => all.map((e) => e.kind);

  before(async () => {
    standin = await startStandin();
    base = origin(HOSTS.service);
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
  });
  after(async () => {
    await browser?.close();
    standin?.child.removeAllListeners('exit');
    standin?.child.kill('SIGTERM');
  });

  const freshPage = async (init) => {
    await fetch(base + '/__standin/reset', { method: 'POST' });
    const page = await browser.newPage({ viewport: { width: 1280, height: 840 } });
    if (init) await page.addInitScript(init);
    return page;
  };

  it('main page wraps the strip callback, records payloads and leaves hello to the strip', async () => {
    const page = await freshPage(FAKE_STRIP);
    await page.goto(base + '/');
    await page.evaluate((p) => window.__zindleSetTabs && window.__zindleSetTabs(p), PAYLOAD);
    const all = await waitForEvents((a) => kinds(a).includes('set-tabs'), 'set-tabs');
    assert.deepEqual(await page.evaluate(() => window.stripGot), [PAYLOAD], 'the strip still gets the payload');
    assert.deepEqual(await page.evaluate(() => window.__standinTabs), [PAYLOAD]);
    assert.deepEqual(JSON.parse(await page.textContent('#tabs-last')), PAYLOAD);
    assert.deepEqual(all.find((e) => e.kind === 'set-tabs').data, { payload: PAYLOAD, n: 1 });
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).paddingTop), '42px');
    // The page's own requests (the attachment list) reach the server here, but no hello.
    const hellos = all.filter((e) => e.kind === 'hook-reached' && e.data.fields.action === 'hello');
    assert.ok(!kinds(all).includes('hello-sent') && hellos.length === 0, JSON.stringify(all));
    await page.close();
  });

  it('main page without a strip sends hello through a hidden frame that goes after 3 s', async () => {
    const page = await freshPage();
    await page.goto(base + '/');
    const all = await waitForEvents((a) => kinds(a).includes('hook-reached'), 'hello hook');
    assert.deepEqual(all.find((e) => e.kind === 'hook-reached').data.fields, { action: 'hello' });
    const frames = await page.evaluate(() => [...document.querySelectorAll('iframe')]
      .map((f) => [f.getAttribute('src'), f.style.display, f.parentNode === document.documentElement]));
    assert.deepEqual(frames, [['/__desktop_hook__?action=hello', 'none', true]]);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).paddingTop), '0px');
    await page.waitForFunction(() => document.querySelectorAll('iframe').length === 0, null, { timeout: 4500 });
    await page.close();
  });

  it('employer page reports its viewport and title, and sends the label it was given', async () => {
    const page = await freshPage();
    await page.goto(origin(HOSTS.employer) + '/jobs/2?label=web-7');
    await waitForEvents((a) => a.some((e) => e.kind === 'viewport' && e.data.why === 'load'), 'load viewport');
    await page.setViewportSize({ width: 960, height: 598 });
    await page.click('#close-tab');
    await page.click('#open-tab');
    await fetch(origin(HOSTS.employer) + '/__standin/command', {
      method: 'POST', body: JSON.stringify({ page: '/jobs/2', fields: { action: 'activate-tab', label: 'main' } }),
    });
    // The frame and the report of each hook race each other: wait for both.
    const all = await waitForEvents((a) => a.filter((e) => e.kind === 'hook-reached').length === 3
      && a.filter((e) => e.kind === 'hook-sent').length === 3
      && a.some((e) => e.kind === 'viewport' && e.data.why === 'resize'), 'hooks and resize');
    const title = await page.title();
    const views = all.filter((e) => e.kind === 'viewport').map((e) => [e.host, e.data.why, e.data.w, e.data.h, e.data.title]);
    assert.deepEqual(views, [
      [HOSTS.employer, 'load', 1280, 840, title],
      [HOSTS.employer, 'resize', 960, 598, title],
    ]);
    assert.deepEqual(all.filter((e) => e.kind === 'hook-reached').map((e) => e.data.fields), [
      { action: 'close-tab', label: 'web-7' },
      { action: 'open-tab', url: origin(HOSTS.employer) + '/jobs/3' },
      { action: 'activate-tab', label: 'main' },
    ]);
    assert.deepEqual(all.filter((e) => e.kind === 'hook-sent').map((e) => e.data.via), ['button', 'button', 'command']);
    await page.close();
  });
  it('attachment manager uploads a file in pieces one at a time, then lists, replaces and deletes', async () => {
    const page = await freshPage();
    // The client's side, played here: every hook is answered through window.__zindleAttach.
    const stored = [];
    let upload = null;
    const seen = [];
    await page.route((url) => url.pathname === '/__desktop_hook__', async (route) => {
      const q = Object.fromEntries(new URL(route.request().url()).searchParams);
      if (q.action === 'hello') return route.abort();
      seen.push(q.action === 'attach-chunk' ? `chunk ${q.seq}` : q.action);
      await route.abort();
      const reply = { list: null, msg: 'ok', ok: true, op: q.action, up: null };
      if (q.action === 'attach-begin') {
        upload = { ...q, bytes: [] };
        reply.up = 'up-' + seen.length;
      } else if (q.action === 'attach-chunk') {
        upload.bytes.push(Buffer.from(q.data, 'base64'));
      } else if (q.action === 'attach-commit') {
        const entry = { id: upload.replace || 'id-' + seen.length, kind: upload.kind, name: upload.name,
          size: Number(upload.size), note: upload.note, added: '2026-01-01 00:00', sha256: '', mime: '' };
        entry.data = Buffer.concat(upload.bytes);
        const old = stored.findIndex((e) => e.id === entry.id);
        if (old >= 0) stored.splice(old, 1);
        stored.push(entry);
        reply.up = entry.id;
      } else if (q.action === 'attach-delete') {
        stored.splice(stored.findIndex((e) => e.id === q.id), 1);
      } else if (q.action === 'attach-list') {
        reply.list = stored.map(({ data, ...e }) => e);
      }
      await page.evaluate((r) => window.__zindleAttach(r), reply);
    });
    await page.goto(base + '/');
    const big = Buffer.alloc(2 * 1024 * 1024, 7);
    big.write('%PDF', 0, 'latin1');
    await page.check('input[name="att-kind"][value="resume"]');
    await page.fill('#att-note', '中文版');
    await page.setInputFiles('#att-file', { name: '简历+1.pdf', mimeType: 'application/pdf', buffer: big });
    await page.click('#att-upload');
    await page.waitForFunction(() => document.querySelectorAll('#att-rows tr').length === 1);
    assert.deepEqual(seen, ['attach-begin', 'chunk 0', 'chunk 1', 'chunk 2', 'attach-commit', 'attach-list']);
    assert.deepEqual(stored.map((e) => [e.name, e.kind, e.size, e.note]), [['简历+1.pdf', 'resume', big.length, '中文版']]);
    assert.ok(stored[0].data.equals(big), 'the pieces join to the file');
    assert.equal(await page.evaluate(() => document.getElementById('att-progress').value), 1);
    assert.equal(await page.textContent('#att-status'), '已上传：简历+1.pdf');

    await page.click('#att-rows button:text("替换")');
    await page.setInputFiles('#att-file', { name: 'new.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-2') });
    await page.click('#att-upload');
    await page.waitForFunction(() => document.querySelector('#att-rows td')?.textContent === 'new.pdf');
    assert.deepEqual(stored.map((e) => [e.id, e.name]), [['id-5', 'new.pdf']]);

    await page.click('#att-rows button:text("删除")');
    await page.waitForFunction(() => document.querySelectorAll('#att-rows tr').length === 0);
    assert.equal(await page.isVisible('#att-empty'), true);
    assert.equal(seen.at(-2), 'attach-delete');
    await page.close();
  });
  it('attachment form reports what each input received and what the client shows on it', async () => {
    const page = await freshPage();
    await page.goto(origin(HOSTS.employer) + '/apply/attachments');
    await page.setInputFiles('#a-photo', { name: 'p.jpg', mimeType: 'image/jpeg', buffer: Buffer.from([0xff, 0xd8, 0xff, 1]) });
    // The client's elements, as its scripts would add them.
    await page.evaluate(() => {
      const card = document.createElement('div');
      card.setAttribute('role', 'dialog');
      card.setAttribute('aria-label', '选择要上传的附件');
      card.style.cssText = 'position:fixed;right:16px;bottom:16px;width:360px;height:200px';
      const review = document.createElement('div');
      review.innerHTML = '<div class="zindle-attach-row">★ ● 证件照 — 已填（已放入）</div>';
      document.documentElement.append(card, review);
    });
    const all = await waitForEvents((a) => ['file-received', 'fill-card', 'fill-review'].every((k) => kinds(a).includes(k)), 'reports');
    const data = (kind) => all.find((e) => e.kind === kind).data;
    // 31-based rolling sum of ff d8 ff 01.
    const sum = [0xff, 0xd8, 0xff, 1].reduce((s, b) => (s * 31 + b) >>> 0, 0);
    assert.deepEqual({ ...data('file-received'), at: 0 }, { input: 'a-photo', name: 'p.jpg', size: 4, type: 'image/jpeg', checksum: sum, at: 0 });
    assert.equal(await page.textContent('#a-photo ~ .upload-status'), '已上传：p.jpg（4 字节）');
    assert.deepEqual(data('fill-card'), { x: 1280 - 16 - 360, y: 840 - 16 - 200, w: 360, h: 200 });
    assert.deepEqual(data('fill-review'), { rows: ['★ ● 证件照 — 已填（已放入）'] });
    await page.close();
  });
});
