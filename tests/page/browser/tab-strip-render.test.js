import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startServer, openPage } from './harness.js';
import { SITE_PAGE, tab, payload, readStrip, pushTabs } from './strip-fixtures.js';

const WHITE = 'rgb(255, 255, 255)';
const CLEAR = 'rgba(0, 0, 0, 0)';
const DARK = 'rgb(32, 33, 36)';
const GREY_TEXT = 'rgb(95, 99, 104)';
const DISABLED = 'rgb(154, 160, 166)';
const HOVER = 'rgba(0, 0, 0, 0.07)';

describe('tab strip rendering', () => {
  let browser, server;
  before(async () => {
    browser = await launchBrowser();
    server = await startServer({ '/': SITE_PAGE });
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  const open = () => openPage(browser, { scripts: ['tab-strip'], url: server.url('/') });

  it('sets the strip length at document start and says hello 600 ms after load', async () => {
    const { context, page, hooks } = await open();
    // Read before any push: the site's layout relies on it from the start.
    assert.equal(await page.evaluate(() => document.documentElement.style.getPropertyValue('--zindle-strip')), '42px');
    assert.equal(await page.evaluate(() => document.getElementById('zindle-strip')), null, 'no strip before the first push');
    const hello = await hooks.waitForAction('hello');
    const loadAt = await page.evaluate(() =>
      performance.timeOrigin + performance.getEntriesByType('navigation')[0].loadEventStart);
    const delay = hello.at - loadAt;
    assert.ok(delay >= 590 && delay < 3000, `hello came ${delay.toFixed(0)} ms after load`);
    assert.equal(hello.path, '/__desktop_hook__');
    assert.equal(hello.host, new URL(server.origin).host, 'the hook goes to the page\'s own origin');
    assert.deepEqual(hello.query, [['action', 'hello']]);
    await context.close();
  });

  it('renders names, close buttons, the active tab and the navigation buttons from pushes', async () => {
    const { context, page } = await open();
    const entries = [
      tab('web-0', '', 'https://jobs.example.com/list?page=2'),
      tab('web-1', '校园招聘 - 示例公司', 'http://campus.example/'),
      tab('profile', '投递档案', 'profile'),
      tab('web-2', '', 'about:blank'),
      tab('web-3', '', 'http://plain.example/a'),
    ];
    const names = ['Zindle', 'jobs.example.com/list?page=2', '校园招聘 - 示例公司', '投递档案', 'about:blank', 'plain.example/a'];
    const labels = ['main', 'web-0', 'web-1', 'profile', 'web-2', 'web-3'];

    // The navigation buttons work only for a web tab.
    const cases = [
      { active: 'main', navEnabled: false },
      { active: 'web-1', navEnabled: true },
      { active: 'profile', navEnabled: false },
      { active: 'web-3', navEnabled: true },
    ];
    for (const { active, navEnabled } of cases) {
      await pushTabs(page, payload(active, ...entries));
      const strip = await readStrip(page);
      assert.deepEqual(strip.tabs.map((t) => t.label), labels);
      assert.deepEqual(strip.tabs.map((t) => t.name), names);
      assert.deepEqual(strip.tabs.map((t) => t.close), labels.map((l) => l !== 'main'), 'every tab but main can be closed');
      for (const t of strip.tabs) {
        const isActive = t.label === active;
        assert.equal(t.active, isActive, `${t.label} active class with ${active} active`);
        assert.equal(t.background, isActive ? WHITE : CLEAR, `${t.label} background`);
        assert.equal(t.color, isActive ? DARK : GREY_TEXT, `${t.label} text colour`);
      }
      assert.deepEqual(strip.nav, ['back', 'forward', 'reload'].map((op) => ({
        op, disabled: navEnabled ? null : '1', color: navEnabled ? DARK : DISABLED,
      })), `navigation buttons with ${active} active`);
    }

    const layout = await page.evaluate(() => {
      const bar = document.getElementById('zindle-strip');
      const cs = getComputedStyle(bar);
      return {
        parent: bar.parentElement === document.documentElement,
        rect: bar.getBoundingClientRect().toJSON(),
        position: cs.position,
        zIndex: cs.zIndex,
        background: cs.backgroundColor,
        bodyPadding: document.body.style.paddingTop,
        lightsWidth: document.querySelector('.zindle-lights').getBoundingClientRect().width,
        lights: [...document.querySelectorAll('.zindle-light')].map((l) => [l.dataset.action, getComputedStyle(l).backgroundColor]),
        texts: [...document.querySelectorAll('.zindle-nav')].map((n) => n.textContent),
      };
    });
    assert.equal(layout.parent, true);
    assert.deepEqual([layout.rect.top, layout.rect.height, layout.rect.width], [0, 42, 1280]);
    assert.equal(layout.position, 'fixed');
    assert.equal(layout.zIndex, '2147483647');
    assert.equal(layout.background, 'rgb(222, 225, 230)');
    assert.equal(layout.bodyPadding, '42px');
    assert.equal(layout.lightsWidth, 74, '52 pixels of buttons plus their padding');
    assert.deepEqual(layout.lights, [
      ['win-close', 'rgb(255, 95, 87)'], ['win-minimize', 'rgb(254, 188, 46)'], ['win-toggle-max', 'rgb(40, 200, 64)'],
    ]);
    assert.deepEqual(layout.texts, ['←', '→', '↻']);

    // An empty push (only before the registry is known) takes the strip and its padding away;
    // a falsy push keeps the last payload.
    await pushTabs(page, { order: [], active: '' });
    assert.equal(await readStrip(page), null);
    assert.equal(await page.evaluate(() => document.body.style.paddingTop), '');
    await pushTabs(page, payload('main', tab('web-5', 'Again', 'http://a.example/')));
    await pushTabs(page, null);
    assert.deepEqual((await readStrip(page)).tabs.map((t) => t.name), ['Zindle', 'Again']);
    assert.equal(await page.evaluate(() => document.querySelectorAll('#zindle-strip').length), 1);
    await context.close();
  });

  it('updates in place: the hovered tab survives pushes and an unchanged push writes nothing', async () => {
    const { context, page } = await open();
    const first = payload('web-0', tab('web-0', 'Jobs', 'http://jobs.example/'), tab('web-1', '', 'http://b.example/x'),
      tab('web-2', 'Third', 'http://c.example/'));
    await pushTabs(page, first);
    // Hover first: entering the bar marks it, which is not what this test watches.
    const box = await page.locator('#zindle-strip .tab[data-label="web-1"]').boundingBox();
    await page.mouse.move(box.x + 20, box.y + box.height / 2);
    await page.evaluate(() => {
      for (const el of document.querySelectorAll('#zindle-strip .tab')) el.zindleTestMark = el.dataset.label;
      window.zindleTestMutations = [];
      new MutationObserver((records) => window.zindleTestMutations.push(...records.map((r) => r.type + ':' + (r.attributeName || ''))))
        .observe(document.getElementById('zindle-strip'), { subtree: true, childList: true, attributes: true, characterData: true });
    });

    await pushTabs(page, first);
    await page.evaluate(() => new Promise(requestAnimationFrame));
    assert.deepEqual(await page.evaluate(() => window.zindleTestMutations), [], 'an unchanged push changes nothing');

    // web-1 gets its title, web-0 goes, web-3 arrives; the hovered element stays the same.
    await pushTabs(page, payload('web-3', tab('web-1', '职位详情', 'http://b.example/x'), tab('web-2', 'Third', 'http://c.example/'),
      tab('web-3', '', 'https://new.example/')));
    const after = await page.evaluate(() => [...document.querySelectorAll('#zindle-strip .tab')].map((el) => ({
      label: el.dataset.label,
      same: el.zindleTestMark === el.dataset.label,
      hovered: el.matches(':hover'),
      background: getComputedStyle(el).backgroundColor,
      name: el.firstChild.textContent,
    })));
    assert.deepEqual(after, [
      { label: 'main', same: true, hovered: false, background: CLEAR, name: 'Zindle' },
      { label: 'web-1', same: true, hovered: true, background: HOVER, name: '职位详情' },
      { label: 'web-2', same: true, hovered: false, background: CLEAR, name: 'Third' },
      { label: 'web-3', same: false, hovered: false, background: WHITE, name: 'new.example/' },
    ]);
    const active = await page.locator('#zindle-strip .tab[data-label="web-3"] span').first().boundingBox();
    await page.mouse.move(active.x + 5, active.y + 5);
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#zindle-strip .tab.active')).backgroundColor),
      WHITE, 'the active tab stays white under the pointer');
    await context.close();
  });

  it('exposes the profile as an object and keeps the strip layout in full screen', async () => {
    const { context, page } = await open();
    const cases = [
      [{ name: '张三', edu: [{ school: 'A' }] }, { name: '张三', edu: [{ school: 'A' }] }],
      [{}, {}],
      ['text', {}],
      [null, {}],
      [[1, 2], {}],
      [42, {}],
    ];
    for (const [input, expected] of cases) {
      const seen = await page.evaluate((p) => { window.__zindleSetProfile(p); return window.__zindleProfile; }, input);
      assert.deepEqual(seen, expected, `profile ${JSON.stringify(input)}`);
    }

    await pushTabs(page, payload('main'));
    for (const on of [true, false]) {
      const state = await page.evaluate((on) => {
        window.__zindleSetFullscreen(on);
        return {
          fs: document.documentElement.classList.contains('zindle-fullscreen'),
          padding: document.body.style.paddingTop,
          strip: document.documentElement.style.getPropertyValue('--zindle-strip'),
          height: document.getElementById('zindle-strip').getBoundingClientRect().height,
        };
      }, on);
      assert.deepEqual(state, { fs: on, padding: '42px', strip: '42px', height: 42 });
    }
    for (const active of [false, true]) {
      const inactive = await page.evaluate((a) => {
        window.__zindleSetWindowActive(a);
        return document.documentElement.classList.contains('zindle-inactive');
      }, active);
      assert.equal(inactive, !active);
    }
    await context.close();
  });
});
