// The attachment filler in Debian's chromium, in an isolated script world as on the desktop: the
// page's DOM is shared, its scripts are not. The test plays the desktop side of the bridge
// (attach-meta, attach-get) and the user (real pointer clicks on the card).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startServer, openIsolatedPage, readPageScript } from './harness.js';

// A fresh page with `scripts` in the engine's isolated world.
const openWorldPage = (browser, { scripts = ['fill-attach'], colorScheme = 'light' } = {}) =>
  openIsolatedPage(browser, { scripts, contextOptions: { colorScheme, viewport: { width: 1000, height: 760 } } });

// In the engine's world: time runs `speed` times faster for the filler's timers (5 s, 20 s, 6 s),
// and the card's closed shadow root is kept where the test (and only the test) can find it.
function prepareWorld(speed) {
  const realTimeout = window.setTimeout.bind(window);
  window.setTimeout = (fn, ms = 0, ...args) => realTimeout(fn, ms / speed, ...args);
  const attach = Element.prototype.attachShadow;
  window.__testShadows = [];
  Element.prototype.attachShadow = function (init) {
    const root = attach.call(this, init);
    window.__testShadows.push(root);
    return root;
  };
}

const b64 = (text) => Buffer.from(text, 'latin1').toString('base64');

// Stored files: meta as attach-meta lists them, and their content.
const PHOTO_BIG = { id: 'p1', kind: 'photo', name: '大照片.jpg', mime: 'image/jpeg', size: 600 * 1024, note: '' };
const PHOTO = { id: 'p2', kind: 'photo', name: '证件照.png', mime: 'image/png', size: 120, note: '蓝底' };
const CV_ZH = { id: 'r1', kind: 'resume', name: '简历.pdf', mime: 'application/pdf', size: 90, note: '中文' };
const CV_EN = { id: 'r2', kind: 'resume', name: 'cv-en.pdf', mime: 'application/pdf', size: 80, note: '英文版' };
const CV_DOCX = { id: 'r3', kind: 'resume', name: 'old.docx', mime: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', size: 70, note: '' };
const CONTENT = {
  p1: '\xFF\xD8\xFF' + 'j'.repeat(600 * 1024 - 3),
  p2: '\x89PNG' + 'p'.repeat(116),
  r1: '%PDF-zh' + 'z'.repeat(83),
  r2: '%PDF-en' + 'e'.repeat(73),
  r3: 'PK\x03\x04' + 'd'.repeat(66),
};
const ALL = [PHOTO_BIG, PHOTO, CV_ZH, CV_EN, CV_DOCX];
const stubOf = (meta) => ({
  meta,
  files: Object.fromEntries(meta.map((m) => [m.id, { name: m.name, mime: m.mime, b64: b64(CONTENT[m.id]) }])),
});

// An application form with its own change handler that shows what it received, as sites do.
const FORM = (lang = 'zh-CN', extra = '') => `<!doctype html><html lang="${lang}"><head><meta charset="utf-8">
<style>.item{margin:10px 0} .label{font-weight:600}</style></head><body>
<h1>网申材料</h1>
<form id="f">
  <div class="item"><label for="photo">* 个人照片：</label><input type="file" id="photo" accept="image/*">
    <span class="tip">大小不超过 500KB</span><span class="status"></span></div>
  <div class="item"><span class="label">简历</span><div class="upload"><input type="file" id="cv" accept=".pdf,.docx" style="display:none">
    <button type="button">上传</button><span class="status"></span></div><p>文件不超过 2MB</p></div>
  <div class="item"><label>获奖证明 <input type="file" id="cert"></label><span class="status"></span></div>
  <div class="item"><div class="title">其他附件</div><input type="file" id="other"><span class="status"></span></div>
  <input type="file" id="off" disabled aria-label="证件照">
  <div data-zindle-ui="1"><input type="file" id="own" aria-label="简历"></div>
  ${extra}
</form>
<div id="zindle-review" data-zindle-ui="1"></div>
<script>
  window.received = [];
  document.addEventListener('change', (e) => {
    const f = e.target.files && e.target.files[0];
    if (!f) return;
    window.received.push({ id: e.target.id, name: f.name, size: f.size, type: f.type });
    const status = e.target.closest('.item')?.querySelector('.status');
    if (status && e.target.id !== 'quiet') status.textContent = '已选择 ' + f.name;
  });
</script></body></html>`;

// Each case deeper than the six ancestors a label is looked for in, so cases cannot see each other.
const nest = (inner) => '<div>'.repeat(8) + inner + '</div>'.repeat(8);
const LABEL_CASES = [
  ['<input type="file" id="l1" aria-label="本人近照">', '本人近照'],
  ['<label for="l2">＊ 成绩单扫描件：</label><input type="file" id="l2">', '成绩单扫描件'],
  ['<label>我的简历<input type="file" id="l3"></label>', '我的简历'],
  ['<div class="form-label">学位证书</div><div><input type="file" id="l4"></div>', '学位证书'],
  ['<p>生活照</p><div><input type="file" id="l5"></div>', '生活照'],
  ['<span class="el-upload__title">点击上传</span><div><span>毕业证</span></div><input type="file" id="l6">', ''],
  ['<div role="button">上传 CV<input type="file" id="l7"></div>', '上传 CV'],
  ['<div><span class="label">这是一段很长很长很长很长很长很长很长很长的附件说明文字</span><input type="file" id="l8"></div>', ''],
  ['<div class="title">作品集 <input type="text"></div><div><input type="file" id="l9"></div>', ''],
  ['<input type="file" id="l10" aria-label="上传">', ''],
];
const LABELS = `<!doctype html><html lang="zh"><body>${LABEL_CASES.map(([html]) => nest(html)).join('\n')}</body></html>`;

describe('attachment filler', () => {
  let browser, server;
  before(async () => {
    browser = await launchBrowser();
    server = await startServer({
      '/form': FORM(),
      '/form-en': FORM('en'),
      '/form-neutral': FORM(''),
      '/labels': LABELS,
      '/plain': `<!doctype html><html><body><form><label>上传附件 <input type="file" id="x"></label><input name="n"></form>
        <div id="zindle-review"></div></body></html>`,
    });
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  // A page of the form with the filler and the test's aids in its world. Where the test answers
  // the bridge itself, a slower clock leaves it time to, on a busy machine too.
  async function openForm(path = '/form', { speed = 40, ...options } = {}) {
    const session = await openWorldPage(browser, options);
    await session.page.goto(server.url(path));
    await session.world.evaluate(prepareWorld, speed);
    return session;
  }

  // Centre of an element of the last card, in page coordinates.
  const cardPoint = (world, selector) => world.evaluate((sel) => {
    const root = window.__testShadows.at(-1);
    const el = root && root.querySelector(sel);
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, selector);
  const cardOpen = (page) => page.evaluate(() => document.querySelectorAll('[role="dialog"][aria-label="选择要上传的附件"]').length);
  const waitForCard = async (page, n = 1) => {
    for (let i = 0; i < 250 && (await cardOpen(page)) !== n; i += 1) await new Promise((r) => setTimeout(r, 20));
    assert.equal(await cardOpen(page), n, 'the card is shown');
  };
  async function click(page, world, selector) {
    const at = await cardPoint(world, selector);
    assert.ok(at, `${selector} is on the card`);
    await page.mouse.click(at.x, at.y);
  }

  it('finds the page\'s file inputs with their labels, accept lists and nearby limits', async () => {
    const { context, world } = await openForm();
    const slots = await world.evaluate(() => window.__zindleAttachFill.scanSlots()
      .map((s) => ({ id: s.el.id, label: s.label, accept: s.accept, limit: s.limit, existing: s.existing })));
    assert.deepEqual(slots, [
      { id: 'photo', label: '个人照片', accept: 'image/*', limit: { bytes: 512000, text: '500KB' }, existing: 0 },
      { id: 'cv', label: '简历', accept: '.pdf,.docx', limit: { bytes: 2097152, text: '2MB' }, existing: 0 },
      { id: 'cert', label: '获奖证明', accept: '', limit: null, existing: 0 },
      { id: 'other', label: '其他附件', accept: '', limit: null, existing: 0 },
    ]);
    await context.close();
  });

  it('takes the label a user reads beside the input, and no button word', async () => {
    const { context, world } = await openForm('/labels');
    const labels = await world.evaluate(() => window.__zindleAttachFill.scanSlots().map((s) => s.label));
    assert.deepEqual(labels, LABEL_CASES.map(([, label]) => label));
    await context.close();
  });

  it('offers the files that fit in a card, puts the chosen one into the input and reviews every slot', async () => {
    const { context, page, world, hooks } = await openForm();
    await world.evaluate((stub) => { window.__zindleAttachStub = stub; }, stubOf(ALL));
    const running = world.evaluate(() => window.__zindleAttachFill.run());

    // The photo: the 600 KB one is over the page's 500 KB and shown greyed with the reason.
    await waitForCard(page);
    const photoCard = await world.evaluate(() => {
      const root = window.__testShadows.at(-1);
      const texts = (sel) => [...root.querySelectorAll(sel)].map((e) => e.textContent);
      return {
        title: texts('.zn-att-title'),
        names: texts('.zn-att-row .zn-att-name'),
        subs: texts('.zn-att-row .zn-att-sub'),
        off: texts('.zn-att-off .zn-att-name'),
        why: texts('.zn-att-why'),
        checked: [...root.querySelectorAll('input[type=radio]')].map((r) => r.checked),
      };
    });
    assert.deepEqual(photoCard, {
      title: ['这个位置要上传「个人照片」，用哪个文件？'],
      names: ['证件照.png'],
      subs: ['120B · 蓝底'],
      off: ['大照片.jpg'],
      why: ['超过页面上限500KB'],
      checked: [true],
    });
    // Nothing of the card is within the page's reach.
    assert.equal(await page.evaluate(() => document.querySelector('[role="dialog"]').shadowRoot), null);
    await page.screenshot({ path: '/tmp/zindle-fill-attach-card.png' });
    await click(page, world, '.zn-att-use');

    // The résumé: a pdf and a docx fit (.pdf,.docx, under 2 MB); pick the English one by hand.
    await waitForCard(page);
    await click(page, world, 'input[value="r2"]');
    await click(page, world, '.zn-att-use');
    // The certificate slot: nothing of that kind in the library, so no card.
    const result = await running;

    assert.deepEqual(result.items, [
      { label: '个人照片', state: '已填', reason: '已放入', needCheck: true },
      { label: '简历', state: '已填', reason: '已放入', needCheck: true },
      { label: '获奖证明', state: '需补充', reason: '附件库里没有证书', needCheck: true },
      { label: '其他附件', state: '需补充', reason: '附件请手动上传', needCheck: true },
    ]);
    assert.equal(result.uploaded, 2);
    // The page's own handler got the files, whole, with their names and types.
    assert.deepEqual(await page.evaluate(() => window.received), [
      { id: 'photo', name: '证件照.png', size: 120, type: 'image/png' },
      { id: 'cv', name: 'cv-en.pdf', size: 80, type: 'application/pdf' },
    ]);
    const cvBytes = await page.evaluate(async () => {
      const f = document.getElementById('cv').files[0];
      return Array.from(new Uint8Array(await f.arrayBuffer()), (c) => String.fromCharCode(c)).join('');
    });
    assert.equal(cvBytes, CONTENT.r2);
    assert.equal(await cardOpen(page), 0);
    assert.deepEqual(hooks.actions(), [], 'the stub stands in for the bridge');

    // The review: a heading, then rows ordered 需补充, 不确定, 未填, 已填, each starred.
    assert.equal(await world.evaluate((items) => window.__zindleAttachFill.appendReview(items), result.items), 4);
    const rows = await page.evaluate(() => [...document.querySelectorAll('#zindle-review .zindle-attach-row')]
      .map((r) => ({ text: r.textContent, dot: getComputedStyle(r.children[1]).color, star: getComputedStyle(r.children[0]).color })));
    assert.deepEqual(rows.map((r) => r.text), [
      '★ ● 获奖证明 — 需补充（附件库里没有证书）',
      '★ ● 其他附件 — 需补充（附件请手动上传）',
      '★ ● 个人照片 — 已填（已放入）',
      '★ ● 简历 — 已填（已放入）',
    ]);
    assert.deepEqual([...new Set(rows.map((r) => r.star))], ['rgb(242, 153, 0)']);
    assert.deepEqual(rows.map((r) => r.dot), ['rgb(217, 48, 37)', 'rgb(217, 48, 37)', 'rgb(30, 142, 62)', 'rgb(30, 142, 62)']);
    assert.equal(await page.evaluate(() => document.querySelector('#zindle-review').firstElementChild.textContent), '附件');
    assert.equal(await world.evaluate(() => window.__zindleAttachFill.appendReview([])), 0);
    assert.equal(await page.evaluate(() => window.__zindleAttachFill), undefined, 'the page sees no engine');
    await context.close();
  });

  it('pre-selects by the page\'s language and reports a skip without fetching anything', async () => {
    const cases = [['/form-en', 'r2'], ['/form', 'r1'], ['/form-neutral', 'r3']];
    for (const [path, preset] of cases) {
      const { context, page, world, hooks } = await openForm(path, { speed: 1 });
      const meta = path === '/form-neutral' ? [CV_DOCX, { ...CV_EN, note: '' }, { ...CV_ZH, note: '' }].reverse() : [CV_ZH, CV_EN, CV_DOCX];
      // The real bridge this time: attach-meta is answered the way the desktop answers it.
      const running = world.evaluate(() => window.__zindleAttachFill.run());
      await hooks.waitForAction('attach-meta');
      await world.evaluate((m) => window.__zindleAttachMeta && window.__zindleAttachMeta(m), meta);
      await waitForCard(page);
      const checked = await world.evaluate(() => window.__testShadows.at(-1).querySelector('input:checked').value);
      assert.equal(checked, preset, path);
      await click(page, world, path === '/form' ? '.zn-att-x' : '.zn-att-skip');
      const { items, uploaded } = await running;
      assert.deepEqual(items.find((i) => i.label === '简历'), { label: '简历', state: '未填', reason: '已跳过', needCheck: true });
      assert.equal(uploaded, 0);
      assert.deepEqual(hooks.actions(), ['attach-meta'], `${path}: nothing fetched`);
      await context.close();
    }
  });

  it('joins the pieces in order, waits while the desktop asks the user, and reports failed reads', async () => {
    const { context, page, world, hooks } = await openForm('/form', { speed: 10 });
    await world.evaluate((meta) => {
      window.__zindleAttachStub = { meta };
      window.__zindleAttachAutoConfirm = ({ candidates }) => candidates[0].id;
    }, [CV_ZH]);
    const data = CONTENT.r1;
    const pieces = [data.slice(0, 30), data.slice(30, 60), data.slice(60)].map(b64);

    // Pieces arrive 1, 0, 2, after a notice that the user is being asked, and after longer than
    // the (ten times sped-up) 20 s a read may otherwise take.
    let running = world.evaluate(() => window.__zindleAttachFill.run());
    let get = await hooks.waitForAction('attach-get');
    assert.equal(get.params.id, 'r1');
    const req = get.params.req;
    assert.match(req, /^att\d+$/);
    const send = (answers) => world.evaluate((list) => list.forEach((a) => window.__zindleAttachData(a)), answers);
    await send([{ asking: true, req }, { b64: pieces[0], seq: 0, req: 'someone-else', last: true }]);
    await new Promise((r) => setTimeout(r, 2500));  // longer than the 2 s the read may take here
    await send([1, 0, 2].map((seq) => ({ b64: pieces[seq], seq, last: seq === 2, name: '简历.pdf', mime: 'application/pdf', req })));
    let result = await running;
    assert.equal(result.items[1].state, '已填');
    const got = await page.evaluate(async () => {
      const f = document.getElementById('cv').files[0];
      return { name: f.name, type: f.type, text: Array.from(new Uint8Array(await f.arrayBuffer()), (c) => String.fromCharCode(c)).join('') };
    });
    assert.deepEqual(got, { name: '简历.pdf', type: 'application/pdf', text: data });

    // A refusal, or an inactive tab, ends the slot as uncertain with the desktop's message.
    await page.reload();
    await world.evaluate(prepareWorld, 10);
    await world.evaluate((meta) => {
      window.__zindleAttachStub = { meta };
      window.__zindleAttachAutoConfirm = ({ candidates }) => candidates[0].id;
    }, [CV_ZH]);
    const from = hooks.mark();
    running = world.evaluate(() => window.__zindleAttachFill.run());
    get = await hooks.waitForAction('attach-get', { from });
    await send([{ msg: '标签未激活', ok: false, req: get.params.req }]);
    result = await running;
    assert.deepEqual(result.items[1], { label: '简历', state: '不确定', reason: '文件读取失败：标签未激活', needCheck: true });

    // No answer at all: the read times out.
    const from2 = hooks.mark();
    running = world.evaluate(() => window.__zindleAttachFill.run());
    await hooks.waitForAction('attach-get', { from: from2 });
    result = await running;
    assert.equal(result.items[1].reason, '文件读取失败：附件读取超时（20 秒）');
    await context.close();
  });

  it('leaves inputs that hold a file alone and skips the library on pages that want nothing from it', async () => {
    const { context, page, world, hooks } = await openForm('/plain');
    const plain = await world.evaluate(() => window.__zindleAttachFill.run());
    assert.deepEqual(plain, { items: [{ label: '上传附件', state: '需补充', reason: '附件请手动上传', needCheck: true }], uploaded: 0 });
    assert.deepEqual(hooks.actions(), [], 'no attach-meta');

    await page.goto(server.url('/form'));
    await world.evaluate(prepareWorld, 40);
    await page.evaluate(() => {
      for (const id of ['photo', 'cv']) {
        const t = new DataTransfer();
        t.items.add(new File(['x'], 'mine.pdf'));
        document.getElementById(id).files = t.files;
      }
    });
    await world.evaluate((stub) => { window.__zindleAttachStub = stub; }, stubOf(ALL));
    const { items } = await world.evaluate(() => window.__zindleAttachFill.run());
    assert.deepEqual(items.slice(0, 2).map((i) => [i.state, i.reason]), [['已填', '页面已有文件'], ['已填', '页面已有文件']]);
    assert.equal(await cardOpen(page), 0);
    await context.close();
  });

  it('treats an automatic choice outside the candidates as a skip, and every other fitting failure', async () => {
    const { context, page, world } = await openForm();
    await world.evaluate((stub) => {
      window.__zindleAttachStub = stub;
      window.__zindleAttachAutoConfirm = () => 'p1';  // not a candidate: too big for the page
    }, stubOf([PHOTO_BIG, CV_DOCX, { ...CV_ZH, size: 3 * 1024 * 1024 }]));
    await page.evaluate(() => document.getElementById('cv').setAttribute('accept', '.pdf'));
    const { items, uploaded } = await world.evaluate(() => window.__zindleAttachFill.run());
    assert.deepEqual(items.slice(0, 2).map((i) => [i.state, i.reason]), [
      ['需补充', '附件库的证件照不可用：大照片.jpg 超过页面上限500KB'],
      ['需补充', '附件库的简历不可用：old.docx 格式不符合页面要求；简历.pdf 超过页面上限2MB'],
    ]);
    assert.equal(uploaded, 0);

    // An automatic choice that is a candidate places the file; one that is not skips.
    await page.evaluate(() => document.getElementById('cv').setAttribute('accept', ''));
    await world.evaluate(() => { window.__zindleAttachAutoConfirm = () => 'nope'; });
    const skipped = await world.evaluate(() => window.__zindleAttachFill.run());
    assert.deepEqual([skipped.items[1].state, skipped.items[1].reason], ['未填', '已跳过']);
    await context.close();
  });

  it('says so when the page shows nothing of the file it got, or does not keep it', async () => {
    const quiet = '<div class="item"><span class="label">个人简历</span><input type="file" id="quiet"></div>';
    server.route('/quiet', FORM('zh-CN', quiet).replace('id="cv"', 'id="cv" disabled'));
    const { context, page, world } = await openForm('/quiet');
    await world.evaluate((stub) => {
      window.__zindleAttachStub = stub;
      window.__zindleAttachAutoConfirm = ({ label, candidates }) => (label === '个人简历' ? candidates[0].id : null);
    }, stubOf([CV_ZH]));
    let { items } = await world.evaluate(() => window.__zindleAttachFill.run());
    assert.deepEqual(items.at(-1), { label: '个人简历', state: '不确定', reason: '不确定：页面没有显示已上传，请检查', needCheck: true });
    assert.equal(await page.evaluate(() => document.getElementById('quiet').files[0].name), '简历.pdf');

    // A page that takes the file and clears the input at once, so the same file can be chosen
    // again: nothing is left to read back.
    await page.evaluate(() => {
      const input = document.getElementById('quiet');
      input.value = '';
      input.addEventListener('change', () => { input.value = ''; });
    });
    ({ items } = await world.evaluate(() => window.__zindleAttachFill.run()));
    assert.deepEqual(items.at(-1).reason, '写入未生效（回读为空）');
    await context.close();
  });

  it('draws the card in light and dark colours, with or without a shadow root', async () => {
    for (const colorScheme of ['light', 'dark']) {
      for (const shadow of [true, false]) {
        const { context, page, world } = await openForm('/form', { colorScheme });
        if (!shadow) {
          await world.evaluate(() => {
            Element.prototype.attachShadow = () => { throw new Error('no shadow roots here'); };
            window.__testShadows.push(document);  // the card's elements then sit in the document
          });
          // Page styles that would otherwise restyle the card's buttons.
          await page.addStyleTag({ content: 'button { color: red; background: yellow; border: 3px solid red; font-size: 30px }' });
        }
        await world.evaluate((stub) => { window.__zindleAttachStub = stub; }, stubOf([PHOTO]));
        const running = world.evaluate(() => window.__zindleAttachFill.run());
        await waitForCard(page);
        const look = await world.evaluate(() => {
          const root = window.__testShadows.at(-1);
          const card = root.querySelector('.zn-att-card');
          const use = root.querySelector('.zn-att-use');
          const cs = getComputedStyle(card);
          return {
            background: cs.backgroundColor, radius: cs.borderRadius, width: card.getBoundingClientRect().width,
            position: getComputedStyle(document.querySelector('[role="dialog"]')).position,
            useBg: getComputedStyle(use).backgroundColor, useSize: getComputedStyle(use).fontSize,
            useRadius: getComputedStyle(use).borderRadius,
          };
        });
        const dark = colorScheme === 'dark';
        assert.equal(look.background, dark ? 'rgba(32, 34, 38, 0.78)' : 'rgba(255, 255, 255, 0.72)', `${colorScheme} ${shadow}`);
        assert.equal(look.useBg, dark ? 'rgb(138, 180, 248)' : 'rgb(26, 115, 232)', `${colorScheme} ${shadow}`);
        assert.equal(look.useSize, '13px');
        assert.equal(look.radius, '18px');
        assert.equal(look.useRadius, '999px');
        assert.equal(look.width, 360);
        assert.equal(look.position, 'fixed');
        if (dark && shadow) await page.screenshot({ path: '/tmp/zindle-fill-attach-card-dark.png' });
        await click(page, world, '.zn-att-use');
        const { items } = await running;
        assert.equal(items[0].state, '已填', `${colorScheme} ${shadow}`);
        await context.close();
      }
    }
  });

  it('installs once in a page and keeps its callbacks when the bundle runs again', async () => {
    const { context, page, world } = await openWorldPage(browser, { scripts: ['fill-bundle'] });
    await page.goto(server.url('/form'));
    const kept = await world.evaluate((source) => {
      const before = [window.__zindleAttachFill, window.__zindleAttachMeta, window.__zindleAttachData];
      (0, eval)(source);
      const after = [window.__zindleAttachFill, window.__zindleAttachMeta, window.__zindleAttachData];
      return before.every((v, i) => Boolean(v) && v === after[i]);
    }, readPageScript('fill-attach'));
    assert.equal(kept, true);
    await context.close();
  });
});
