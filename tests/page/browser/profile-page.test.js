import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startServer, captureBridge, readPageScript } from './harness.js';

// The document exactly as the program builds it: the bundled script, its base URL filled in,
// in a shell that holds nothing else, loaded from a data: address escaped byte by byte.
function profileDocument(baseUrl) {
  const script = readPageScript('profile-page').split('"__ZINDLE_BASE_URL__"').join(JSON.stringify(baseUrl));
  return '<!doctype html><html lang="zh-CN"><head><meta charset="utf-8">'
    + '<meta name="viewport" content="width=device-width, initial-scale=1">'
    + '<title>投递档案</title></head><body><script>' + script + '</script></body></html>';
}

function dataUrl(document) {
  const bytes = new TextEncoder().encode(document);
  let out = 'data:text/html;charset=utf-8,';
  for (const b of bytes) {
    const c = String.fromCharCode(b);
    out += /[A-Za-z0-9\-._~]/.test(c) ? c : '%' + b.toString(16).toUpperCase().padStart(2, '0');
  }
  return out;
}

const FIELDS = [
  ['name', 'f-name', '姓名', ''],
  ['phone', 'f-phone', '手机', ''],
  ['email', 'f-email', '邮箱', ''],
  ['school', 'f-school', '学校', ''],
  ['major', 'f-major', '专业', ''],
  ['degree', 'f-degree', '学历', '如：硕士'],
  ['city', 'f-city', '城市', ''],
  ['gender', 'f-gender', '性别', '男 / 女'],
];

const values = (page) => page.evaluate(() => [...document.querySelectorAll('.wrap > input')].map((i) => i.value));
const text = (page, selector) => page.locator(selector).textContent();
// The native side answers with these scripts (see the callback texts).
const deliver = (page, profile) => page.evaluate(`window.__zindleSetProfile&&window.__zindleSetProfile(${JSON.stringify(profile)});`);
const savedReply = (page, word) => page.evaluate(`window.__zindleProfileSaved && window.__zindleProfileSaved('${word}');`);

describe('profile page', () => {
  let browser, server;
  before(async () => {
    browser = await launchBrowser();
    server = await startServer();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  async function open(contextOptions = {}) {
    const context = await browser.newContext(contextOptions);
    const page = await context.newPage();
    const hooks = await captureBridge(page);
    const loaded = Date.now();
    await page.goto(dataUrl(profileDocument(server.origin)));
    await hooks.waitForAction('settings-get');
    return { context, page, hooks, loaded };
  }

  it('asks for the profile and the switch on its own hook after loading', async () => {
    const { context, page, hooks, loaded } = await open();
    assert.deepEqual(hooks.actions(), ['profile-get-tab', 'settings-get']);
    const first = hooks.entries[0];
    assert.equal(`${new URL(first.url).origin}${first.path}`, `${server.origin}/__profile_hook__`);
    assert.ok(first.at - loaded >= 300, `first request ${first.at - loaded} ms after loading`);
    assert.equal(await page.title(), '投递档案');
    assert.equal(await text(page, 'h1'), '投递档案');
    const form = await page.evaluate(() => [...document.querySelectorAll('.wrap > input')].map((input) => [
      input.id, document.querySelector(`label[for="${input.id}"]`).textContent,
      input.getAttribute('placeholder') || '', input.type, input.autocomplete]));
    assert.deepEqual(form, FIELDS.map(([, id, label, ph]) => [id, label, ph, 'text', 'off']));
    await context.close();
  });

  it('shows the truthy values of a delivered profile, lists joined by commas', async () => {
    const { context, page } = await open();
    await deliver(page, {
      name: '张三', phone: 13800000000, email: 0, school: ['甲大学', '乙大学'],
      major: false, degree: null, city: '', gender: '男', internships: [{ company: '丙' }],
    });
    assert.deepEqual(await values(page), ['张三', '13800000000', '', '甲大学,乙大学', '', '', '', '男']);
    assert.equal(await text(page, '#status'), '');

    for (const empty of [{}, [1, 2], null, 'x']) {
      await page.evaluate(() => { document.getElementById('status').textContent = ''; });
      await deliver(page, empty);
      assert.deepEqual(await values(page), Array(8).fill(''), JSON.stringify(empty));
      assert.equal(await text(page, '#status'), '还没有档案，填好下面保存即可。', JSON.stringify(empty));
    }
    await context.close();
  });

  it('saves the edited fields over the delivered profile and shows the result', async () => {
    const { context, page, hooks } = await open();
    const stored = {
      name: '张三', phone: '13800000000', gender: '男',
      internships: [{ company: '丙', start: '2024-07-01' }], certificates: ['CET6'], score: 0,
    };
    await deliver(page, stored);
    await page.fill('#f-phone', '');
    await page.fill('#f-city', '  上海 ');
    await page.fill('#f-gender', '   ');
    await page.fill('#f-degree', '硕士');
    const from = hooks.mark();
    await page.click('#save');
    const saved = await hooks.waitForAction('profile-save', { from });
    assert.deepEqual(JSON.parse(saved.params.data), {
      name: '张三', city: '上海', degree: '硕士',
      internships: [{ company: '丙', start: '2024-07-01' }], certificates: ['CET6'], score: 0,
    });

    await savedReply(page, 'error');
    assert.equal(await text(page, '#status'), '保存失败，请重试');
    assert.deepEqual(await values(page), ['张三', '', '', '', '', '硕士', '  上海 ', '   ']);
    await savedReply(page, 'ok');
    assert.equal(await text(page, '#status'), '已保存 ✓（已同步到各标签页）');
    await context.close();
  });

  it('round-trips the AI switch and keeps the choice when saving it fails', async () => {
    const { context, page, hooks } = await open();
    const box = page.locator('#f-fill-ai');
    assert.equal(await text(page, '.settings .chk'), '一键填写使用 AI 生成填写计划');
    await page.evaluate('window.__zindleSettings&&window.__zindleSettings({"fill_ai":false});');
    assert.equal(await box.isChecked(), false);
    await page.evaluate(() => window.__zindleSettings({ fill_ai: 'true' }));
    await page.evaluate(() => window.__zindleSettings(null));
    assert.equal(await box.isChecked(), false, 'a switch that is not a boolean is ignored');

    const sent = [];
    for (const reply of ['ok', 'error']) {
      const from = hooks.mark();
      await box.click();
      sent.push((await hooks.waitForAction('settings-set', { from })).params.fill_ai);
      await page.evaluate(`window.__zindleSettingsSaved&&window.__zindleSettingsSaved('${reply}');`);
      assert.equal(await text(page, '#settings-status'), reply === 'ok' ? '设置已保存 ✓' : '保存失败，请重试');
    }
    assert.deepEqual(sent, ['true', 'false']);
    assert.equal(await box.isChecked(), false);
    await context.close();
  });

  it('follows the system colour scheme', async () => {
    const colours = async (colorScheme) => {
      const { context, page } = await open({ colorScheme });
      const seen = await page.evaluate(() => {
        const css = (el) => getComputedStyle(el);
        const input = document.getElementById('f-name');
        return [css(document.body).backgroundColor, css(document.body).color, css(input).backgroundColor,
          css(input).borderTopColor, css(document.body).fontSize];
      });
      await context.close();
      return seen;
    };
    assert.deepEqual(await colours('light'),
      ['rgb(248, 249, 250)', 'rgb(32, 33, 36)', 'rgb(255, 255, 255)', 'rgb(218, 220, 224)', '14px']);
    assert.deepEqual(await colours('dark'),
      ['rgb(30, 31, 32)', 'rgb(232, 234, 237)', 'rgb(45, 46, 48)', 'rgb(95, 99, 104)', '14px']);
  });
});
