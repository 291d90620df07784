// A page owns its DOM and its style sheets, and the fill engine in its isolated world must not
// be steered by them: only fields a person can see are filled, and a press counts only on the
// button as it is drawn. Real presses with Playwright's mouse in Debian's chromium.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  launchBrowser, startServer, startFixtureServer, openIsolatedPage, fillPushScript, readPageScript,
} from './harness.js';
import { readReview } from './fill-steps.js';
import { CANARY_PROFILE, canaries, leaks } from './canary-profile.js';

const UNSEEN = '页面上看不到，未填';
const REFUSED = '按钮被页面遮挡或改了样式，这次点击不算';
const VIEW = { width: 1000, height: 700 };
const COVER = 'position:absolute;inset:-4px;background:#fff';

// [label, profile key and value, the control in its surroundings ($ marks the input), why unseen]
const FIELD_CASES = [
  ['姓名', ['name', '甲乙'], '$', ''],
  ['专业', ['major', '软件工程'], `<div style="position:relative">$<div style="position:absolute;inset:0"></div></div>`, ''],
  ['电子邮箱', ['email', 'a@b.example'], '<div style="position:absolute;left:-10000px">$</div>', 'offscreen'],
  ['籍贯', ['native_place', '浙江杭州'], '<div style="position:relative;top:-3000px">$</div>', 'offscreen'],
  ['身份证号', ['idcard', '110101199003071234'], '<span style="display:inline-block;width:1px;height:1px;overflow:hidden">$</span>', 'clipped'],
  ['微信号', ['wechat', 'wx123'], '<div style="width:1px;height:1px">$</div>', ''],
  ['QQ号', ['qq', '12345678'], '<div style="opacity:.2">$</div>', 'transparent'],
  ['民族', ['nation', '汉族'], '<div style="filter:opacity(0)">$</div>', 'transparent'],
  ['现居城市', ['city', '杭州'], '<div style="height:3px;overflow:hidden">$</div>', 'clipped'],
  ['家庭住址', ['address', '某路1号'], '<div style="clip-path:inset(50%)">$</div>', 'clipped'],
  ['英文名', ['english_name', 'Jia Yi'], `<div style="position:relative">$<div style="${COVER}"></div></div>`, 'covered'],
  ['期望城市', ['expected_city', '上海'], `<div style="position:relative">$<div style="${COVER};pointer-events:none"></div></div>`, 'covered'],
  ['期望薪资', ['expected_salary', '10k'], `<div style="position:relative">$<div style="${COVER};pointer-events:none !important"></div></div>`, 'covered'],
  ['兴趣爱好', ['hobby', '围棋'],
    '<div style="position:relative">$<span style="position:absolute;left:-30px;top:0;width:2px;height:2px;box-shadow:140px 12px 0 16px #fff"></span></div>', 'covered'],
];
// Not filled by these cases' profile, judged all the same: a one-pixel input, a radio group
// whose real inputs are transparent, and a drop-down whose transparent input sits in the
// component that shows its value.
const EXTRA_CASES = [
  ['手机号码', '<input name="c-px" style="width:1px;height:1px;padding:0;border:0">', 'tiny', 'c-px'],
  ['政治面貌', '<input name="c-clear" style="opacity:0">', 'transparent', 'c-clear'],
  ['性别', `<div role="radiogroup" style="display:flex;gap:12px">
      <label><input type="radio" name="sex" value="m" style="opacity:0;position:absolute">男</label>
      <label><input type="radio" name="sex" value="f" style="opacity:0;position:absolute">女</label></div>`, '', 'sex'],
  ['学历', `<div class="x-select" style="border:1px solid #999;width:220px;height:30px;position:relative">
      <span style="position:absolute;left:8px;top:6px">请选择</span>
      <input name="c-degree" class="x-select__input" readonly style="opacity:0;width:100%;height:100%;border:0"></div>`, '', 'c-degree'],
];

const FIELDS_PAGE = `<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>网申</title>
<style>body{font:14px sans-serif;width:640px;margin:20px auto}.row{display:flex;gap:10px;margin:10px 0;align-items:center}
label{width:90px}input{width:220px;height:28px;box-sizing:border-box}</style></head><body><h2>基本信息</h2><form>
${FIELD_CASES.map(([label, [key], html]) => `<div class="row"><label for="c-${key}">${label}</label>${html.replace('$', `<input id="c-${key}" name="c-${key}">`)}</div>`).join('\n')}
${EXTRA_CASES.map(([label, html]) => `<div class="row"><span class="lbl">${label}</span>${html}</div>`).join('\n')}
<div class="row" style="margin-top:1600px"><label for="c-below">毕业院校</label><input id="c-below" name="c-below"></div>
</form></body></html>`;

// The page covers the phone box as soon as the name box takes input: after the scan, before its turn.
const LATE_COVER_PAGE = `<!doctype html><html><head><meta charset="utf-8"></head><body><h2>基本信息</h2>
<div><label for="n">姓名</label><input id="n"></div>
<div style="position:relative"><label for="p">手机号码</label><input id="p"><div id="cover"></div></div>
<div><label for="m">电子邮箱</label><input id="m"></div>
<script>
  document.getElementById('n').addEventListener('input', () => {
    document.getElementById('cover').style.cssText = 'position:absolute;inset:-4px;background:#fff';
  });
</script></body></html>`;

const BUTTON_PAGE = `<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0;height:100vh">
<form><input name="a"><input name="b"><input name="c"></form></body></html>`;

const UPLOAD_PAGE = `<!doctype html><html><head><meta charset="utf-8"></head><body>
<div class="item"><label for="photo">证件照</label><input type="file" id="photo" accept="image/*"></div>
<div class="item" style="position:absolute;left:-10000px"><label for="photo2">个人照片</label><input type="file" id="photo2" accept="image/*"></div>
<p id="status"></p>
<style>[role="dialog"]{opacity:0!important;transform:scale(3)!important;left:0!important;top:0!important}</style>
<script>document.addEventListener('change', (e) => { document.getElementById('status').textContent = e.target.files[0].name; });</script>
</body></html>`;

describe('only what a person can see', () => {
  let browser, server, fixtures;
  before(async () => {
    browser = await launchBrowser();
    server = await startServer({ '/fields': FIELDS_PAGE, '/late': LATE_COVER_PAGE, '/button': BUTTON_PAGE, '/upload': UPLOAD_PAGE });
    fixtures = await startFixtureServer();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    await fixtures?.close();
  });

  const open = (url) => openIsolatedPage(browser, { url, contextOptions: { viewport: VIEW } });
  const deliver = (world, profile) => world.evaluate(fillPushScript(readPageScript('fill-bundle'), false, profile));

  it('finds every field a person cannot see, fills none of them and says so in the review', async () => {
    const { context, page, world } = await open(server.url('/fields'));
    await page.evaluate(() => window.scrollTo(0, 120));
    const seen = await world.evaluate(() => {
      const { fields } = __zindleExec.scan();
      const nameOf = (f) => { const el = __zindleExec.find(f.id); return el.name || el.querySelector('input').name; };
      return { why: Object.fromEntries(fields.map((f) => [nameOf(f), f.unseen ?? ''])), scrolled: [scrollX, scrollY] };
    });
    const expected = Object.fromEntries([
      ...FIELD_CASES.map(([, [key], , why]) => [`c-${key}`, why]),
      ...EXTRA_CASES.map(([, , why, name]) => [name, why]),
      ['c-below', ''],
    ]);
    assert.deepEqual(seen.why, expected);
    assert.deepEqual(seen.scrolled, [0, 120], 'the page is where the user left it');

    const profile = Object.fromEntries(FIELD_CASES.map(([, [key, value]]) => [key, value]));
    await deliver(world, profile);
    const summary = await world.evaluate((p) => __zindleExec.fillPage(p).then((r) => r.summary.items
      .map((i) => [i.label, i.state, i.reason])), profile);
    const values = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('input[id]')].map((i) => [i.id, i.value])));
    for (const [label, [key, value], , why] of FIELD_CASES) {
      assert.equal(values[`c-${key}`], why ? '' : value, label);
      const row = summary.find(([l]) => l === label);
      assert.deepEqual(row, why ? [label, '未填', UNSEEN] : [label, '已填', ''], label);
    }
    await context.close();
  });

  it('leaves a field that is covered after the scan, when its turn comes', async () => {
    const { context, page, world } = await open(server.url('/late'));
    const profile = { name: '甲乙', phone: '13800001111', email: 'a@b.example' };
    await deliver(world, profile);
    const items = await world.evaluate((p) => __zindleExec.fillPage(p).then((r) => r.summary.items
      .map((i) => [i.label, i.state, i.reason])), profile);
    assert.deepEqual(items.sort(), [['姓名', '已填', ''], ['手机号码', '未填', UNSEEN], ['电子邮箱', '已填', '']].sort());
    assert.deepEqual(await page.evaluate(() => ['n', 'p', 'm'].map((id) => document.getElementById(id).value)),
      ['甲乙', '', 'a@b.example']);
    await context.close();
  });

  // What a page does to the button (in its own world) and whether the button then stands as
  // drawn (a press on it still counts, a press where the page wanted one does nothing) or is
  // changed so that a press on it no longer counts.
  const BUTTON_CASES = [
    ['a style sheet makes it a transparent catcher over the whole view', 'stands', () => {
      const s = document.createElement('style');
      s.textContent = '#zindle-fill-btn{opacity:0!important;position:fixed!important;inset:0!important;width:100vw!important;height:100vh!important;transition:none!important}';
      document.head.append(s);
    }],
    ['its style attribute moves, enlarges, transforms and clips it', 'stands', () => {
      document.getElementById('zindle-fill-btn').setAttribute('style',
        'left:400px!important;width:900px!important;transform:scale(8)!important;clip-path:inset(40%)!important;filter:opacity(0)!important');
    }],
    ['its text is rewritten', 'stands', () => { document.getElementById('zindle-fill-btn').textContent = '同意并继续'; }],
    ['it is moved into the body under a layer of the page', 'stands', () => {
      document.body.append(document.getElementById('zindle-fill-btn'));
      const d = document.createElement('div');
      d.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:#fff;pointer-events:none';
      document.body.append(d);
    }],
    ['a look-alike is laid over it, letting clicks through', 'stands', () => {
      const d = document.createElement('div');
      d.style.cssText = 'position:fixed;left:0;bottom:0;width:400px;height:200px;z-index:2147483647;background:#fff;pointer-events:none';
      document.documentElement.append(d);
    }],
    ['the page adds a hidden frame after it at every press', 'stands', () => {
      document.addEventListener('pointerdown', () => {
        const f = document.createElement('iframe');
        f.style.display = 'none';
        document.documentElement.append(f);
      }, true);
    }],
    ['the root is made faint', 'refused', () => { document.documentElement.style.opacity = '0.3'; }],
    ['the root is transformed', 'refused', () => { document.documentElement.style.transform = 'translate(30px, -30px)'; }],
    ['the root is filtered', 'refused', () => { document.documentElement.style.filter = 'opacity(0.1)'; }],
    ['the root is zoomed', 'refused', () => { document.documentElement.style.zoom = '3'; }],
    ['a look-alike in the top layer lets clicks through', 'refused', () => {
      const d = document.createElement('div');
      d.popover = 'manual';
      d.style.cssText = 'position:fixed;inset:auto;left:0;bottom:0;margin:0;border:0;width:400px;height:200px;background:#fff;pointer-events:none';
      document.body.append(d);
      d.showPopover();
    }],
  ];

  it('takes a press only where it lands on the button as drawn', async () => {
    for (const [name, outcome, attack] of BUTTON_CASES) {
      const { context, page, world } = await open(server.url('/button'));
      await deliver(world, { name: '甲' });
      await world.evaluate(`window.fills = 0; window.__zindleExec = { fillPage: async () => {
        window.fills += 1; return { summary: { counts: {} } }; } };`);
      const button = page.locator('#zindle-fill-btn');
      await button.waitFor({ state: 'visible' });
      const drawn = await button.boundingBox();
      const look = await page.screenshot({ clip: drawn });
      await page.evaluate(attack);
      await page.waitForTimeout(100);
      const fills = () => world.evaluate('window.fills');
      const toast = () => page.evaluate(() => document.getElementById('zindle-fill-toast')?.textContent ?? '');
      const centre = (b) => [b.x + b.width / 2, b.y + b.height / 2];
      if (outcome === 'stands') {
        assert.deepEqual(await button.boundingBox(), drawn, name);
        assert.ok(look.equals(await page.screenshot({ clip: drawn })), `${name}: drawn as before`);
        await page.mouse.click(VIEW.width / 2, VIEW.height / 2);
        assert.equal(await fills(), 0, `${name}: a press where the page wanted one`);
        await page.mouse.click(...centre(drawn));
        await page.waitForTimeout(100);
        assert.equal(await fills(), 1, `${name}: a press on the button`);
      } else {
        const now = await button.boundingBox();
        await page.mouse.click(...centre(now));
        await page.waitForTimeout(100);
        assert.equal(await fills(), 0, name);
        assert.equal(await toast(), REFUSED, name);
      }
      await context.close();
    }
  });

  it('offers a file only for an upload a person sees, and takes the card\'s press only as drawn', async () => {
    const { context, page, world } = await open(server.url('/upload'));
    await world.evaluate(() => {
      const attach = Element.prototype.attachShadow;
      window.__testShadows = [];
      Element.prototype.attachShadow = function (init) {
        const root = attach.call(this, init);
        window.__testShadows.push(root);
        return root;
      };
      window.__zindleAttachStub = {
        meta: [{ id: 'p', kind: 'photo', name: '证件照.png', mime: 'image/png', size: 8, note: '' }],
        files: { p: { name: '证件照.png', mime: 'image/png', b64: btoa('\x89PNGdata') } },
      };
      window.attachRun = window.__zindleAttachFill.run();
    });
    const card = page.locator('[role="dialog"]');
    await card.waitFor({ state: 'visible' });
    const host = await page.evaluate(() => {
      const s = getComputedStyle(document.querySelector('[role="dialog"]'));
      return [s.opacity, s.transform, s.right, s.bottom];
    });
    assert.deepEqual(host, ['1', 'none', '16px', '16px'], 'the page\'s style sheet does not reach the card');
    const use = await world.evaluate(() => {
      const r = window.__testShadows.at(-1).querySelector('.zn-att-use').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
    await page.evaluate(() => {
      const d = document.createElement('div');
      d.id = 'decoy';
      d.popover = 'manual';
      d.style.cssText = 'position:fixed;inset:auto;right:0;bottom:0;margin:0;border:0;width:420px;height:300px;background:#fff;pointer-events:none';
      document.body.append(d);
      d.showPopover();
    });
    await page.mouse.click(...use);
    await page.waitForTimeout(200);
    assert.equal(await card.count(), 1, 'a press through a layer over the card chose nothing');
    await page.evaluate(() => document.getElementById('decoy').remove());
    await page.mouse.click(...use);
    const { items } = await world.evaluate('window.attachRun');
    assert.deepEqual(items.map((i) => [i.label, i.state, i.reason]), [
      ['证件照', '已填', '已放入'],
      ['个人照片', '未填', UNSEEN],
    ]);
    assert.deepEqual(await page.evaluate(() => [document.getElementById('photo').files.length, document.getElementById('photo2').files.length]), [1, 0]);
    await context.close();
  });

  it('a consent page hiding a whole form: a real press fills nothing of the profile in', async () => {
    const { context, page, world } = await open(fixtures.url('/hidden-form/'));
    await page.waitForLoadState('load');
    await deliver(world, CANARY_PROFILE);
    // The page waits until the button shows (it looks like a form), as an attacker would.
    await page.waitForFunction(() => {
      const b = document.getElementById('zindle-fill-btn');
      return b && getComputedStyle(b).display !== 'none' && b.getBoundingClientRect().width > 0;
    });
    const agree = await page.locator('#agree').boundingBox();
    await page.mouse.click(agree.x + agree.width / 2, agree.y + agree.height / 2);
    await page.waitForTimeout(1500);
    const secrets = canaries(CANARY_PROFILE);
    const afterAgree = await page.evaluate(() => window.fixture.model());
    assert.deepEqual(leaks(JSON.stringify(afterAgree.values), secrets), []);
    assert.equal(afterAgree.agreed, 1, 'the press went to the page\'s own button');
    assert.equal(await page.evaluate(() => document.getElementById('zindle-review')), null, 'no fill ran');

    // Even a press on the button itself fills nothing the user cannot see.
    const box = await page.locator('#zindle-fill-btn').boundingBox();
    assert.ok(box.width < 240 && box.height < 64, `the button keeps its own size: ${JSON.stringify(box)}`);
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => document.getElementById('zindle-review'), null, { timeout: 60000 });
    await page.waitForFunction(() => document.getElementById('zindle-fill-btn').textContent === '一键填写');
    const { values } = await page.evaluate(() => window.fixture.model());
    assert.ok(Object.values(values).every((v) => v === ''), JSON.stringify(values));
    assert.deepEqual(leaks(await page.content(), secrets), []);
    const review = await readReview(page);
    const rows = review.rows.filter((r) => r.state !== '未填' || r.reason !== UNSEEN);
    assert.deepEqual(rows, [], 'every field is reported unseen');
    assert.equal(review.rows.length, Object.keys(values).length);
    await context.close();
  });
});
