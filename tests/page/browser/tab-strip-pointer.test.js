import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startServer, openPage, centreOf } from './harness.js';
import { SITE_PAGE, tab, payload, pushTabs } from './strip-fixtures.js';

const GREY_LIGHT = 'rgb(201, 201, 204)';
const RED_LIGHT = 'rgb(255, 95, 87)';
const TABS = [tab('web-0', 'Jobs', 'http://jobs.example/'), tab('web-1', 'Second', 'http://b.example/'), tab('web-2', 'Third', 'http://c.example/')];

const light = (action) => `#zindle-strip .zindle-light[data-action="${action}"]`;
const nav = (op) => `#zindle-strip .zindle-nav[data-op="${op}"]`;
const tabEl = (label) => `#zindle-strip .tab[data-label="${label}"]`;
const DRAG = '#zindle-strip .zindle-drag';

describe('tab strip pointer handling', () => {
  let browser, server;
  before(async () => {
    browser = await launchBrowser();
    server = await startServer({ '/': SITE_PAGE });
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  // Reduced motion makes the window buttons collapse at once instead of over 200 ms.
  async function open(active = 'web-0') {
    const opened = await openPage(browser, { scripts: ['tab-strip'], url: server.url('/'), contextOptions: { reducedMotion: 'reduce' } });
    await opened.hooks.waitForAction('hello');
    await pushTabs(opened.page, payload(active, ...TABS));
    // What the page itself sees of a mousedown that reaches it.
    await opened.page.evaluate(() => {
      window.zindleSeen = [];
      window.addEventListener('mousedown', (e) => window.zindleSeen.push(e.defaultPrevented ? 'prevented' : 'open'));
    });
    return opened;
  }

  const press = async (page, selector, { dx = 0, alt = false } = {}) => {
    const { x, y } = await centreOf(page, selector);
    if (alt) await page.keyboard.down('Alt');
    await page.mouse.click(x + dx, y);
    if (alt) await page.keyboard.up('Alt');
  };

  /**
   * Runs `act`, then a mousedown on the main tab as a sentinel, and returns the requests sent
   * in between and what the page saw: a case that sends nothing shows up as an empty list.
   */
  async function outcome({ page, hooks }, act) {
    await page.evaluate(() => { window.zindleSeen = []; });
    const from = hooks.mark();
    await act();
    const seen = await page.evaluate(() => window.zindleSeen.slice());
    await press(page, `${tabEl('main')} span:first-child`);
    const sentinel = await hooks.waitFor((e) => e.params.action === 'activate-tab' && e.params.label === 'main', { from });
    const sent = hooks.entries.slice(from, hooks.entries.indexOf(sentinel)).map((e) => e.params);
    return { sent, seen };
  }

  it('turns each part of the bar into its request, first match winning', async () => {
    const opened = await open('web-0');
    const { page } = opened;
    const gapAfterClose = async () => {
      const box = await page.locator(light('win-close')).boundingBox();
      await page.mouse.click(box.x + box.width + 4, box.y + box.height / 2);
    };
    const aboveTab = async () => {
      const box = await page.locator(tabEl('web-1')).boundingBox();
      await page.mouse.click(box.x + box.width / 2, 1); // the bar is 42px high, a tab 36px
    };
    const leftMarginOfTab = async () => {
      const box = await page.locator(tabEl('web-2')).boundingBox();
      await page.mouse.click(box.x - 3, box.y + box.height / 2);
    };
    const cases = [
      ['red button', () => press(page, light('win-close')), [{ action: 'win-close' }], []],
      ['yellow button', () => press(page, light('win-minimize')), [{ action: 'win-minimize' }], []],
      ['green button', () => press(page, light('win-toggle-max')), [{ action: 'win-toggle-max' }], []],
      ['green button with alt', () => press(page, light('win-toggle-max'), { alt: true }), [{ action: 'win-toggle-max', zoom: '1' }], []],
      ['gap between buttons', gapAfterClose, [{ action: 'win-drag' }], ['prevented']],
      ['back', () => press(page, nav('back')), [{ action: 'tab-nav', op: 'back' }], []],
      ['forward', () => press(page, nav('forward')), [{ action: 'tab-nav', op: 'forward' }], []],
      ['reload', () => press(page, nav('reload')), [{ action: 'tab-nav', op: 'reload' }], []],
      ['tab name', () => press(page, `${tabEl('web-1')} span:first-child`), [{ action: 'activate-tab', label: 'web-1' }], []],
      ['active tab padding', () => press(page, `${tabEl('web-0')} span:first-child`, { dx: -18 }), [{ action: 'activate-tab', label: 'web-0' }], []],
      ['drag area', () => press(page, DRAG), [{ action: 'win-drag' }], ['prevented']],
      ['bar above a tab', aboveTab, [{ action: 'win-drag' }], ['prevented']],
      ['margin between tabs', leftMarginOfTab, [{ action: 'win-drag' }], ['prevented']],
    ];
    for (const [name, act, sent, seen] of cases) {
      assert.deepEqual(await outcome(opened, act), { sent, seen }, name);
    }

    // With a non-web tab active the navigation buttons are inert and do not drag the window.
    await pushTabs(page, payload('profile', ...TABS, tab('profile', '投递档案', 'profile')));
    for (const op of ['back', 'forward', 'reload']) {
      assert.deepEqual(await outcome(opened, () => press(page, nav(op))), { sent: [], seen: ['open'] }, `disabled ${op}`);
    }
    await opened.context.close();
  });

  it('double click on the empty bar zooms, but not on tabs and not in full screen', async () => {
    const opened = await open('web-0');
    const { page } = opened;
    const dbl = (selector) => async () => {
      const { x, y } = await centreOf(page, selector);
      await page.mouse.dblclick(x, y);
    };
    const drag = { action: 'win-drag' };
    const zoom = { action: 'win-toggle-max', zoom: '1', dbl: '1' };
    const activate = { action: 'activate-tab', label: 'web-1' };
    const cases = [
      [false, DRAG, [drag, drag, zoom]],
      [false, `${tabEl('web-1')} span:first-child`, [activate, activate]],
      [true, DRAG, [drag, drag]],
    ];
    for (const [fullscreen, selector, sent] of cases) {
      await page.evaluate((on) => window.__zindleSetFullscreen(on), fullscreen);
      assert.deepEqual((await outcome(opened, dbl(selector))).sent, sent, `${selector} full screen ${fullscreen}`);
    }
    await opened.context.close();
  });

  it('collapses the window buttons in full screen until the pointer is on the bar, and greys them when inactive', async () => {
    const opened = await open('web-0');
    const { page } = opened;
    const lights = () => page.evaluate(() => {
      const group = document.querySelector('#zindle-strip .zindle-lights');
      const style = (sel) => getComputedStyle(document.querySelector(sel));
      const light = (a) => `#zindle-strip .zindle-light[data-action="${a}"]`;
      return {
        width: group.getBoundingClientRect().width,
        opacity: getComputedStyle(group).opacity,
        clickable: getComputedStyle(group).pointerEvents !== 'none',
        close: style(light('win-close')).backgroundColor,
        minimize: style(light('win-minimize')).backgroundColor,
        minimizeSymbol: style(light('win-minimize') + ' svg').opacity,
        closeSymbol: style(light('win-close') + ' svg').opacity,
        enter: style('#zindle-strip .wl-enter').display,
        exit: style('#zindle-strip .wl-exit').display,
      };
    });
    await page.mouse.move(600, 400); // off the bar
    const windowed = await lights();
    assert.equal(windowed.width, 74);
    assert.deepEqual([windowed.enter, windowed.exit], ['block', 'none'], 'the green button offers to enter');

    await page.evaluate(() => window.__zindleSetFullscreen(true));
    const collapsed = await lights();
    assert.deepEqual([collapsed.width, collapsed.opacity, collapsed.clickable], [8, '0', false], 'only the 8px left padding stays');

    await page.mouse.move(...Object.values(await centreOf(page, DRAG)));
    const shown = await lights();
    assert.deepEqual([shown.width, shown.opacity, shown.clickable], [74, '1', true], 'hovering anywhere on the bar shows them');
    assert.deepEqual([shown.enter, shown.exit], ['none', 'block'], 'the green button offers to leave');
    assert.equal(shown.minimize, GREY_LIGHT);

    await page.mouse.move(...Object.values(await centreOf(page, light('win-minimize'))));
    const overGroup = await lights();
    assert.deepEqual([overGroup.closeSymbol, overGroup.minimizeSymbol], ['1', '0'], 'the yellow button shows no symbol in full screen');
    assert.deepEqual(await outcome(opened, () => press(page, light('win-minimize'))), { sent: [], seen: [] }, 'yellow is inert in full screen');
    assert.deepEqual((await outcome(opened, () => press(page, light('win-toggle-max')))).sent, [{ action: 'win-toggle-max' }]);

    await page.mouse.move(600, 400);
    await page.evaluate(() => window.__zindleSetFullscreen(false));
    await page.evaluate(() => window.__zindleSetWindowActive(false));
    const inactive = await lights();
    assert.deepEqual([inactive.close, inactive.minimize, inactive.width], [GREY_LIGHT, GREY_LIGHT, 74]);
    await page.mouse.move(...Object.values(await centreOf(page, light('win-close'))));
    assert.equal((await lights()).close, RED_LIGHT, 'hovering the group brings the colours back');
    await page.mouse.move(600, 400);
    await page.evaluate(() => window.__zindleSetWindowActive(true));
    assert.equal((await lights()).close, RED_LIGHT);
    await opened.context.close();
  });

  it('shrinks a closed tab to nothing and only then asks to close it', async () => {
    const { context, page, hooks } = await open('web-0');
    const from = hooks.mark();
    const startedAt = Date.now();
    await press(page, `${tabEl('web-1')} .x`);
    // A push during the animation must not restyle the closing tab, even when it names it active.
    await pushTabs(page, payload('web-1', ...TABS));
    const during = await page.evaluate((sel) => {
      const el = document.querySelector(sel);
      return { closing: el.dataset.closing, active: el.classList.contains('active'), shrink: el.style.flexShrink };
    }, tabEl('web-1'));
    assert.deepEqual(during, { closing: '1', active: false, shrink: '0' });

    const close = await hooks.waitForAction('close-tab', { from });
    const elapsed = close.at - startedAt;
    assert.ok(elapsed >= 190 && elapsed < 2000, `close-tab after ${elapsed} ms`);
    assert.deepEqual(close.params, { action: 'close-tab', label: 'web-1' });
    assert.deepEqual(hooks.actions(from), ['close-tab'], 'no activation on the way');
    const width = await page.evaluate((sel) => document.querySelector(sel).getBoundingClientRect().width, tabEl('web-1'));
    assert.ok(width < 1, `the closing tab is ${width}px wide when the close is sent`);

    await pushTabs(page, payload('web-2', TABS[0], TABS[2]));
    const labels = await page.evaluate(() => [...document.querySelectorAll('#zindle-strip .tab')].map((el) => el.dataset.label));
    assert.deepEqual(labels, ['main', 'web-0', 'web-2']);
    await context.close();
  });
});
