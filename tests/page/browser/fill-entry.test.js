// The scripts a tab gets, placed as the program places them: the fill bundle in the engine's
// isolated world, the hook proof and the replaced dialogs in the page's own world.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  launchBrowser, startServer, captureBridge, readPageScript, isolatedWorld, fillPushScript, centreOf,
} from './harness.js';

const FORM = `<!doctype html><html><head><meta charset="utf-8"><title>网申</title></head><body>
<form><input name="name"><input name="phone"><input name="email"></form>
<a id="blank" target="_BLANK" href="/jobs/2">新窗口</a>
<script>
  // The page tries to take the engine's place: none of this may ever be called.
  window.__zindleSetProfile = (p) => { window.__got = p; };
  window.addEventListener('message', (e) => { window.__got = e.data; });
</script></body></html>`;
const DIAG_PAGE = `<!doctype html><html><head><meta charset="utf-8"></head><body>
<div class="el-form-item"><label class="el-form-item__label" for="n">姓名</label><div class="el-form-item__content"><input id="n"></div></div>
<div class="row"><span>联系</span><input placeholder="请输入手机号"></div>
<div class="form-row"><div class="lbl">个人简介</div><div class="form-control"><textarea></textarea></div></div>
<input disabled name="email"><iframe src="https://maps.example.com/embed?q=very-long-address-text"></iframe>
</body></html>`;
const SEARCH = `<!doctype html><html><head><meta charset="utf-8"></head><body>
<input name="a"><input name="b"><input id="q" placeholder="搜索职位"></body></html>`;

const PROFILE = { name: '甲', education: [{ degree: '本科', school: 'A' }, { degree: '硕士', school: 'B' }] };
const NO_PROFILE = '本地还没有档案：回主标签点标签条右侧「档案」填写';

describe('the fill engine in its own world', () => {
  let browser, server, bundle;
  before(async () => {
    browser = await launchBrowser();
    server = await startServer({ '/form': FORM, '/apply/step1': SEARCH, '/search': SEARCH, '/diag': DIAG_PAGE });
    bundle = readPageScript('fill-bundle');
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  async function openTab(path) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const engine = await isolatedWorld(page);
    await engine.addInitScript(bundle);
    await context.addInitScript({ content: readPageScript('tab-dialogs') });
    const hooks = await captureBridge(page);
    await page.goto(server.url(path));
    const push = (profile) => engine.evaluate(fillPushScript(bundle, true, profile));
    return { context, page, engine, hooks, push };
  }

  const toast = (page) => page.evaluate(() => document.getElementById('zindle-fill-toast')?.textContent ?? '');

  it('keeps the engine and the profile out of the page\'s sight, however often it is delivered', async () => {
    const { context, page, engine, push } = await openTab('/form');
    await push(PROFILE);
    await push(PROFILE);
    const inPage = await page.evaluate(() => [typeof window.__zindleCore, typeof window.__ZINDLE_FILL__,
      typeof window.__zindleProfile, typeof window.__zindleAiOn, window.__got]);
    assert.deepEqual(inPage, ['undefined', 'undefined', 'undefined', 'undefined', undefined]);
    const inEngine = await engine.evaluate(`[typeof __zindleCore, __ZINDLE_FILL__, __zindleAiOn,
      __zindleProfile.degree, __zindleProfile.school]`);
    assert.deepEqual(inEngine, ['object', true, true, '硕士', 'B']);
    assert.equal(await page.locator('#zindle-fill-btn').count(), 1);
    await context.close();
  });

  it('starts a fill only on a real press, one at a time, and says how it went', async () => {
    const { context, page, engine, push } = await openTab('/form');
    await page.locator('#zindle-fill-btn').waitFor();
    const button = await centreOf(page, '#zindle-fill-btn');
    await page.mouse.click(button.x, button.y);
    assert.equal(await toast(page), NO_PROFILE);

    await push(PROFILE);
    // The fill holds until the test lets it go, so the running state is seen however slow the machine.
    await engine.evaluate(`window.holdFill = true; window.fills = 0; window.__zindleExec = { fillPage: async (p) => {
      window.fills += 1; window.filledWith = p.name; if (window.holdFill) await new Promise((r) => { window.finishFill = r; });
      return { summary: { counts: { '已填': 2, '需补充': 1, '不确定': 0, '未填': 3 } } };
    } };`);
    await page.evaluate(() => {
      const b = document.getElementById('zindle-fill-btn');
      b.click();
      b.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    });
    await page.waitForTimeout(200);
    assert.equal(await engine.evaluate('window.fills'), 0, 'a scripted press does nothing');

    await page.mouse.click(button.x, button.y);
    await page.mouse.click(button.x, button.y);
    assert.equal(await page.locator('#zindle-fill-btn').textContent(), '填写中…');
    await engine.evaluate('window.holdFill = false; window.finishFill()');
    await page.waitForFunction(() => document.getElementById('zindle-fill-btn').textContent === '一键填写');
    assert.deepEqual(await engine.evaluate('[window.fills, window.filledWith]'), [1, '甲']);
    assert.equal(await toast(page), '已填 2 项，需补充 1，不确定 0——请在右侧核对，提交请自己点');

    // An attachment step that fails keeps its message in sight; the closing toast does not cover it.
    await engine.evaluate(`window.__zindleAttachFill = { run: async () => { throw new Error('附件库读不了'); }, appendReview() {} };`);
    await page.mouse.click(button.x, button.y);
    await page.waitForFunction(() => document.getElementById('zindle-fill-btn').textContent === '一键填写');
    await page.waitForTimeout(100);
    assert.equal(await toast(page), '附件放置出错：附件库读不了');
    await context.close();
  });

  it('shows the button on pages that look like a form', async () => {
    const shown = async (page) => page.locator('#zindle-fill-btn').isVisible();
    const search = await openTab('/search');
    await search.page.locator('#zindle-fill-btn').waitFor({ state: 'attached' });
    assert.equal(await shown(search.page), false, 'two fields and a search box');
    await search.page.evaluate(() => document.body.append(document.createElement('textarea')));
    await search.page.locator('#zindle-fill-btn').waitFor({ state: 'visible', timeout: 3000 });
    // Single-page sites replace the body: the button comes back.
    await search.page.evaluate(() => { document.body.innerHTML = '<input><input><input>'; });
    await search.page.locator('#zindle-fill-btn').waitFor({ state: 'visible', timeout: 3000 });
    await search.context.close();

    const apply = await openTab('/apply/step1');
    await apply.page.locator('#zindle-fill-btn').waitFor({ state: 'visible' });
    await apply.context.close();
  });

  it('reports in the diagnostic panel how the page\'s fields match the profile', async () => {
    const { context, page, engine, push } = await openTab('/diag');
    await push({ name: '甲', phone: '138', wechat: 'w', email: 'e@x', custom: [] });
    await engine.evaluate('__zindleDiag()');
    const text = await page.locator('#zindle-diag').evaluate((el) => el.firstChild.textContent);
    assert.deepEqual(text.split('\n'), [
      '适配器: 无（纯通用匹配）',
      '已配字段: 2 / 档案 4 键',
      '可填元素: 3 个（input/textarea/select，非禁用只读）',
      'iframe: ',
      '  maps.example.com/embed?q=very-long-addre',
      '未匹配字段：',
      '  wechat：最高 0 分（无候选）',
      '  email：最高 0 分（无候选）',
      '元素样本（前 4 个，报给我）：',
      '  input < div.el-form-item__cont(前兄:姓名) < div.el-form-item < body.',
      '  input < div.row(前兄:姓名) < body. < html.',
      '  textarea < div.form-control(前兄:个人简介) < div.form-row(前兄:联系) < body.',
      '  input < body. < html.',
    ]);
    await page.click('#zindle-diag span');
    assert.equal(await page.locator('#zindle-diag').count(), 0);
    await context.close();
  });

  it('turns new windows into tabs and shows the page\'s dialogs in the toast', async () => {
    const { context, page, hooks } = await openTab('/form');
    await page.click('#blank');
    assert.equal((await hooks.waitForAction('open-tab')).params.url, '/jobs/2');
    assert.equal(page.url(), server.url('/form'));

    const answers = await page.evaluate(() => [window.open('/jobs/3'), window.open(''), window.confirm('确定？'),
      window.prompt('数量', 5), window.prompt('名称'), window.alert('提交成功')]);
    assert.deepEqual(answers, [null, null, true, '5', '', undefined]);
    assert.equal(await toast(page), '提交成功');
    const opened = await hooks.waitFor((e) => e.params.url === server.url('/jobs/3'));
    assert.equal(opened.params.action, 'open-tab');
    await page.waitForTimeout(200);
    assert.equal(hooks.entries.filter((e) => e.params.action === 'open-tab').length, 2, 'open("") sends nothing');
    await context.close();
  });
});

describe('the hook proof', () => {
  let browser, service, other;
  const FRAMES = `<!doctype html><html><body><script>
    window.addEventListener('load', () => {
      const a = document.createElement('iframe');
      a.src = '/__desktop_hook__?action=hello';
      document.body.appendChild(a);
      const b = document.createElement('iframe');
      b.setAttribute('src', SERVICE + '/__desktop_hook__?action=profile-get#frag');
      document.body.appendChild(b);
      const c = document.createElement('iframe');
      c.src = '/__profile_hook__?action=settings-get';
      document.body.appendChild(c);
    });
  </script></body></html>`;

  before(async () => {
    browser = await launchBrowser();
    service = await startServer({}, '127.0.0.1');
    other = await startServer({}, '127.0.0.2');
    const page = FRAMES.replace('SERVICE', JSON.stringify(service.origin));
    service.route('/', page);
    other.route('/', page);
  });
  after(async () => {
    await browser?.close();
    await service?.close();
    await other?.close();
  });

  async function hooksOf(origin) {
    const context = await browser.newContext();
    const script = readPageScript('hook-proof').split('"__ZINDLE_BASE_URL__"').join(JSON.stringify(service.origin))
      .split('"__ZINDLE_HOOK_PROOF__"').join('"P123"');
    await context.addInitScript({ content: script });
    const page = await context.newPage();
    const hooks = await captureBridge(page);
    await page.goto(origin + '/');
    await hooks.waitForAction('settings-get');
    await hooks.waitForAction('profile-get');
    await context.close();
    return hooks.entries;
  }

  it('goes on the service\'s own hook requests, from the service\'s pages only', async () => {
    const fromService = await hooksOf(service.origin);
    const proofs = Object.fromEntries(fromService.map((e) => [e.params.action, e.params['zindle-proof']]));
    assert.deepEqual(proofs, { hello: 'P123', 'profile-get': 'P123', 'settings-get': undefined });
    assert.equal(fromService.find((e) => e.params.action === 'profile-get').fragment, 'frag');

    const fromOther = await hooksOf(other.origin);
    assert.ok(fromOther.every((e) => e.params['zindle-proof'] === undefined));
  });
});
