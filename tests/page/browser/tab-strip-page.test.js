import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startServer, openPage, centreOf, readPageScript } from './harness.js';

const HOME = '/site/home';
const HOME_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>Home</title></head><body>
<p><a id="blank" href="/jobs/1?x=1" target="_blank">blank</a></p>
<p><a id="upper" href="https://other.example/p" target="_BLANK"><span id="inner">nested</span></a></p>
<p><a id="self" href="#frag">same page</a></p>
<p><a id="nohref" target="_blank">no address</a></p>
<dialog id="modal">modal</dialog>
<script>
  window.zindleClicks = [];
  document.addEventListener('click', (e) => zindleClicks.push(e.target.id));
</script>
</body></html>`;

const TALKS_PATH = '/api/v1/talks/import';
const FP = 'ab'.repeat(32);

describe('tab strip page features', () => {
  let browser, server;
  let talksReply = null;
  before(async () => {
    browser = await launchBrowser();
    server = await startServer({
      [HOME]: HOME_PAGE,
      [TALKS_PATH]: (req, res) => {
        if (talksReply === 'drop') return req.socket.destroy();
        res.writeHead(talksReply.status, { 'content-type': talksReply.type || 'application/json' });
        res.end(talksReply.body);
      },
    });
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  const open = async () => {
    const opened = await openPage(browser, { scripts: ['tab-strip'], url: server.url(HOME) });
    await opened.hooks.waitForAction('hello');
    return opened;
  };
  const openTabUrls = (hooks) => hooks.entries.filter((e) => e.params.action === 'open-tab').map((e) => e.params.url);
  const waitForOpenTabs = (hooks, n) => hooks.waitFor(() => openTabUrls(hooks).length >= n);

  it('turns window.open into a tab request and returns null', async () => {
    const { context, page, hooks } = await open();
    let popups = 0;
    context.on('page', () => { popups += 1; });
    const cases = [
      ['/jobs/2?a=b', server.url('/jobs/2?a=b')],
      ['apply/basic', server.url('/site/apply/basic')],
      ['https://employer.example/jobs?id=3', 'https://employer.example/jobs?id=3'],
      ['', null],
      [undefined, null],
    ];
    await page.evaluate(() => document.getElementById('modal').showModal());
    const results = [];
    for (const [arg] of cases) results.push(await page.evaluate((a) => window.open(a, '_blank'), arg));
    assert.deepEqual(results, cases.map(() => null));
    const expected = cases.map(([, url]) => url).filter(Boolean);
    await waitForOpenTabs(hooks, expected.length);
    // An empty address opens nothing: a later request is the next one seen.
    await page.evaluate(() => window.open('/last'));
    await waitForOpenTabs(hooks, expected.length + 1);
    assert.deepEqual(openTabUrls(hooks), [...expected, server.url('/last')]);
    assert.equal(await page.evaluate(() => document.getElementById('modal').open), false, 'an open modal is closed first');
    assert.equal(popups, 0);
    await context.close();
  });

  it('opens target=_blank links as tabs, hides those clicks from the page, and injects only once', async () => {
    const { context, page, hooks } = await open();
    const click = async (id) => page.mouse.click(...Object.values(await centreOf(page, `#${id}`)));
    for (const id of ['blank', 'self', 'nohref', 'inner']) await click(id);
    await waitForOpenTabs(hooks, 2);
    assert.deepEqual(openTabUrls(hooks), [server.url('/jobs/1?x=1'), 'https://other.example/p']);
    assert.deepEqual(await page.evaluate(() => window.zindleClicks), ['self', 'nohref'], 'the page sees only the links left alone');
    assert.equal(await page.evaluate(() => location.hash), '#frag');

    // A second injection into the same document must not add a second listener or replace globals.
    const same = await page.evaluate((script) => {
      const before = [window.__zindleSetTabs, window.open];
      (0, eval)(script);
      return before[0] === window.__zindleSetTabs && before[1] === window.open;
    }, readPageScript('tab-strip'));
    assert.equal(same, true);
    await click('blank');
    await page.evaluate(() => window.open('/once'));
    await waitForOpenTabs(hooks, 4);
    await page.evaluate(() => window.open('/sentinel'));
    await waitForOpenTabs(hooks, 5);
    assert.deepEqual(openTabUrls(hooks).slice(2), [server.url('/jobs/1?x=1'), server.url('/once'), server.url('/sentinel')]);
    await context.close();
  });

  it('uploads pushed talks and reports the outcome with the fingerprint', async () => {
    const { context, page, hooks } = await open();
    await page.evaluate(() => { document.cookie = 'js_session=s1; path=/'; });
    const full = { school: 'u1', raw_records: [{ xjhbh: '7', dwmc: '示例公司\u2028' }], keep_days: 14, fingerprint: FP };
    const json = (status, body) => ({ status, body: JSON.stringify(body) });
    const cases = [
      ['imported', json(200, { ok: true, imported: 1 }), 'ok'],
      ['unchanged wins over ok', json(200, { ok: true, unchanged: true }), 'unchanged'],
      ['forbidden', json(403, { error: 'login' }), 'auth'],
      ['unauthorised', json(401, { error: 'login' }), 'auth'],
      ['not imported', json(200, { ok: false }), 'error'],
      ['server error with ok', json(500, { ok: true }), 'error'],
      ['unauthorised without JSON', { status: 401, type: 'text/html', body: '<html>login</html>' }, 'error'],
      ['success without JSON', { status: 200, type: 'text/plain', body: 'done' }, 'error'],
      ['connection dropped', 'drop', 'error'],
    ];
    for (const [name, reply, status] of cases) {
      talksReply = reply;
      const from = hooks.mark();
      const seenBefore = server.requests.length;
      await page.evaluate((p) => window.__zindleTalksPush(p), full);
      const result = await hooks.waitForAction('talks-result', { from });
      assert.deepEqual(result.query, [['action', 'talks-result'], ['status', status], ['fp', FP]], name);
      const posts = server.requests.slice(seenBefore).filter((r) => r.path === TALKS_PATH);
      // The browser itself retries once when a reused connection dies; the page sends one.
      if (reply !== 'drop') assert.equal(posts.length, 1, `${name}: one request`);
      assert.equal(posts[0].method, 'POST');
      assert.equal(posts[0].headers['content-type'], 'application/json');
      assert.match(posts[0].headers.cookie || '', /js_session=s1/, 'the page\'s login goes along');
      assert.deepEqual(JSON.parse(posts[0].body), { school: 'u1', raw_records: full.raw_records, keep_days: 14, use_llm: true });
    }

    // A bare payload falls back to the defaults and reports an empty fingerprint.
    talksReply = json(200, { ok: true });
    const from = hooks.mark();
    const seenBefore = server.requests.length;
    await page.evaluate(() => window.__zindleTalksPush({}));
    const result = await hooks.waitForAction('talks-result', { from });
    assert.deepEqual(result.params, { action: 'talks-result', status: 'ok', fp: '' });
    const post = server.requests.slice(seenBefore).find((r) => r.path === TALKS_PATH);
    assert.deepEqual(JSON.parse(post.body), { school: 'standin-university', raw_records: [], keep_days: 30, use_llm: true });
    await context.close();
  });

  it('shows one login banner whose buttons open the site, report the login or dismiss it', async () => {
    const { context, page, hooks } = await open();
    const banner = () => page.evaluate(() => {
      const all = document.querySelectorAll('#zindle-talks-login');
      if (!all.length) return null;
      const el = all[0];
      const cs = getComputedStyle(el);
      return {
        count: all.length,
        parent: el.parentElement === document.documentElement,
        text: el.querySelector('span').textContent,
        buttons: [...el.querySelectorAll('button')].map((b) => b.textContent),
        style: [cs.position, cs.bottom, cs.left, cs.right, cs.zIndex, cs.backgroundColor, cs.borderTopColor],
      };
    });
    const clickButton = async (text) => page.getByRole('button', { name: text, exact: true }).click();

    await page.evaluate(() => window.__zindleTalksNeedLogin('http://careers.example/login'));
    await page.evaluate(() => window.__zindleTalksNeedLogin('http://careers.example/other'));
    const shown = await banner();
    assert.equal(shown.count, 1, 'a second call adds nothing');
    assert.equal(shown.parent, true);
    assert.match(shown.text, /^.+宣讲会自动更新需要登录就业网（就业网要求登录时才需要）。账号信息只留在本机，不会上传。$/);
    assert.deepEqual(shown.buttons, ['去登录', '我已登录', '忽略']);
    assert.deepEqual(shown.style, ['fixed', '0px', '0px', '0px', '2147483646', 'rgb(255, 244, 229)', 'rgb(240, 195, 109)']);

    let from = hooks.mark();
    await clickButton('去登录');
    assert.deepEqual((await hooks.waitForAction('open-tab', { from })).params, { action: 'open-tab', url: 'http://careers.example/login' });
    from = hooks.mark();
    await clickButton('我已登录');
    assert.deepEqual((await hooks.waitForAction('talks-login-done', { from })).params, { action: 'talks-login-done' });
    assert.equal((await banner()).count, 1, 'the banner stays until the login is confirmed');
    await clickButton('忽略');
    assert.equal(await banner(), null);

    // Without an address the button opens the career-centre site itself.
    await page.evaluate(() => window.__zindleTalksNeedLogin(''));
    from = hooks.mark();
    await clickButton('去登录');
    assert.deepEqual((await hooks.waitForAction('open-tab', { from })).params, { action: 'open-tab', url: 'http://127.0.0.3:18480' });
    await page.evaluate(() => window.__zindleTalksLoginDone());
    assert.equal(await banner(), null);
    await context.close();
  });
});
