import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startServer, openPage } from './harness.js';

// Every page records how it was loaded and what it saw, in session storage so that the record
// survives the navigation under test. no-store keeps pages out of the back/forward cache, so
// going back loads the page again and leaves a record.
const PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>tab page</title></head><body>
<input id="field">
<script>
  const store = (key, value) => sessionStorage.setItem(key, JSON.stringify([...JSON.parse(sessionStorage.getItem(key) || '[]'), value]));
  store('loads', new URLSearchParams(location.search).get('n') + ':' + performance.getEntriesByType('navigation')[0].type);
  window.addEventListener('keydown', (e) => store('events', e.key + ':' + e.defaultPrevented));
  window.addEventListener('mousedown', (e) => store('events', 'button' + e.button + ':' + e.defaultPrevented));
</script></body></html>`;

const BACK = '1:back_forward';
const FORWARD = '3:back_forward';
const RELOAD = '2:reload';
const NOTHING = null;

describe('tab navigation keys', () => {
  let browser, server;
  before(async () => {
    browser = await launchBrowser();
    server = await startServer({
      '/p': (req, res) => {
        res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
        res.end(PAGE);
      },
    });
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  it('goes back, forward and reloads for the shortcut keys and side buttons only', async () => {
    const { context, page } = await openPage(browser, { scripts: ['nav-keys'] });
    const cdp = await context.newCDPSession(page);
    const sideButton = (button, buttons) => async () => {
      for (const type of ['mousePressed', 'mouseReleased']) {
        await cdp.send('Input.dispatchMouseEvent', { type, x: 300, y: 300, button, buttons: type === 'mousePressed' ? buttons : 0, clickCount: 1 });
      }
    };
    const keys = (combo) => () => page.keyboard.press(combo);

    // [what, action, resulting load, the key or button the page sees, whether "[" or "r" lands in the field]
    const cases = [
      ['Control+[', keys('Control+BracketLeft'), BACK, '[:true'],
      ['Control+]', keys('Control+BracketRight'), FORWARD, ']:true'],
      ['Control+R', keys('Control+KeyR'), RELOAD, 'r:true'],
      ['Control+Shift+R', keys('Control+Shift+KeyR'), RELOAD, 'R:true'],
      ['Meta+[', keys('Meta+BracketLeft'), BACK, '[:true'],
      ['Meta+Shift+] (the key is "}")', keys('Meta+Shift+BracketRight'), NOTHING, '}:false'],
      ['Meta+R', keys('Meta+KeyR'), RELOAD, 'r:true'],
      ['Alt+Left', keys('Alt+ArrowLeft'), BACK, 'ArrowLeft:true'],
      ['Alt+Right', keys('Alt+ArrowRight'), FORWARD, 'ArrowRight:true'],
      ['Control+Alt+[', keys('Control+Alt+BracketLeft'), NOTHING, '[:false'],
      ['Meta+Alt+[', keys('Meta+Alt+BracketLeft'), NOTHING, '[:false'],
      ['Control+Meta+R', keys('Control+Meta+KeyR'), NOTHING, 'r:false'],
      ['Alt+Shift+Left', keys('Alt+Shift+ArrowLeft'), NOTHING, 'ArrowLeft:false'],
      ['Control+Left', keys('Control+ArrowLeft'), NOTHING, 'ArrowLeft:false'],
      ['Alt+R', keys('Alt+KeyR'), NOTHING, 'r:false'],
      ['[', keys('BracketLeft'), NOTHING, '[:false', '['],
      ['r', keys('KeyR'), NOTHING, 'r:false', 'r'],
      ['side button back', sideButton('back', 8), BACK, 'button3:true'],
      ['side button forward', sideButton('forward', 16), FORWARD, 'button4:true'],
      ['middle button', sideButton('middle', 4), NOTHING, 'button1:false'],
    ];

    for (const [name, act, load, seen, typed = ''] of cases) {
      // History n=1, n=2, n=3 with n=2 current, so both directions are possible.
      for (const n of [1, 2, 3]) await page.goto(server.url(`/p?n=${n}`));
      await page.goBack();
      await page.evaluate(() => { sessionStorage.clear(); document.getElementById('field').focus(); });
      const loaded = page.waitForEvent('load', { timeout: 3000 });
      await act();
      if (load) {
        await loaded.catch(() => assert.fail(`${name}: no load within 3 s`));
      } else {
        // Nothing should load; give a navigation ample time to show up if one was started.
        const outcome = await Promise.race([loaded.then(() => 'loaded'), new Promise((r) => setTimeout(r, 300, 'none'))]);
        assert.equal(outcome, 'none', `${name}: nothing loads`);
        assert.equal(await page.evaluate(() => document.getElementById('field').value), typed, `${name}: text typed`);
      }
      const record = await page.evaluate(() => ({
        loads: JSON.parse(sessionStorage.getItem('loads') || '[]'),
        events: JSON.parse(sessionStorage.getItem('events') || '[]'),
      }));
      assert.deepEqual(record.loads, load ? [load] : [], `${name}: load`);
      assert.ok(record.events.includes(seen), `${name}: the page sees ${seen}; saw ${record.events}`);
    }
    await context.close();
  });
});
