import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { answerNative } from './harness.js';
import { fixturePages, scanPage, runOnField, model, counts, brief, trustedInput } from './fill-steps.js';

// Small pages for the scan's layout rules.
const CASES = `<!doctype html><meta charset="utf-8"><body>
<div class="section-title">实习经历-1</div>
<div class="row"><label>公司名称<input name="c1"></label></div>
<div class="section-title">实习经历-2</div>
<div class="row"><label>公司名称<input name="c2"></label></div>
<h3>教育经历</h3>
<div class="edu"><div class="row"><span class="label">学校名称</span><input class="school"></div></div>
<h3>项目经历</h3>
<div class="row"><span class="label">项目名称</span><input name="p"></div>
<span class="add">+ 添加</span>
<div class="module"><div class="card-title">获奖情况 <i class="icon-add" style="display:inline-block;width:12px;height:12px"></i></div>
  <ul><li class="award-card">一等奖学金</li><li class="award-card">优秀毕业生</li></ul></div>
<div class="module"><div class="card-title">证书 <i class="icon-add" style="display:inline-block;width:12px;height:12px"></i></div>
  <ul><li><input name="cert"></li></ul></div>
<div class="row"><span class="label">请选择</span><input placeholder="民族" class="x"></div>
<div class="row"><span class="label">日期</span><input readonly class="date-picker-input"></div>
<div class="row"><span class="label">类别</span><input readonly></div>
<script>
  // The site clones an entry block with every attribute, handles included.
  window.cloneEdu = () => { const e = document.querySelector('.edu'); e.after(e.cloneNode(true)); };
</script></body>`;

describe('fill engine on plain HTML forms', () => {
  const pages = fixturePages();
  before(() => pages.server().route('/cases', CASES));
  const open = (path = '/plain/') => pages.open(path);

  it('reads labels by for, wrapping label, sibling div, placeholder, aria-labelledby and table cells; skips search and password boxes', async () => {
    const { world } = await open();
    const { fields, page } = await scanPage(world);
    assert.deepEqual(brief(fields).map((f) => f.slice(0, 3)), [
      ['姓名', '基本信息', 'text'], ['手机号码', '基本信息', 'text'], ['邮箱', '基本信息', 'text'],
      ['微信号', '基本信息', 'text'], ['QQ号', '基本信息', 'text'], ['学历', '基本信息', 'native_select'],
      ['出生日期', '基本信息', 'date'], ['毕业时间', '基本信息', 'date'], ['学校名称', '教育经历', 'text'],
      ['专业', '教育经历', 'text'], ['身份证号', '其他信息', 'text'], ['期望城市', '其他信息', 'text'],
      ['为什么选择本公司？', '其他信息', 'textarea'], ['手机号', '其他信息', 'text'], ['验证码', '其他信息', 'text'],
    ]);
    assert.deepEqual(fields[5].options, ['请选择', '博士研究生', '硕士研究生', '本科']);
    assert.deepEqual(fields.slice(6, 8).map((f) => f.dateFormat), ['YYYY-MM-DD', 'YYYY-MM']);
    assert.deepEqual(page.buttons.map((b) => [b.kind, b.text, b.sec, b.afterId]), [['expand', '展开更多', '其他信息', fields[12].id]]);
  });

  it('scans numbered sections, add buttons with their card counts, cloned handles and picker-like inputs', async () => {
    const { page, world } = await open('/cases');
    const first = await scanPage(world);
    const byLabel = (fs, label) => fs.filter((f) => f.label === label);
    assert.deepEqual(byLabel(first.fields, '公司名称').map((f) => [f.section, f.entryIndex]), [['实习经历-1', 0], ['实习经历-2', 1]]);
    // The one entry shown before the button is its area.
    const project = byLabel(first.fields, '项目名称')[0].id;
    assert.deepEqual(first.page.addButtons.projects, {
      wid: first.page.addButtons.projects.wid, text: '+ 添加', sec: '项目经历', afterId: project, cards: 1, area: [project], order: null,
    });
    // Two cards beside the icon: a count of 2; the inline-edit list of certificates is not counted.
    assert.equal(first.page.entries.awards, 2);
    assert.equal(first.page.addButtons.awards.icon, true);
    assert.equal(first.page.addButtons.certificates, undefined);
    assert.deepEqual(first.fields.slice(-3).map((f) => [f.label, f.kind]), [['民族', 'text'], ['日期', 'date'], ['类别', 'select_popup']]);

    await page.evaluate(() => window.cloneEdu());
    const second = await scanPage(world);
    const schools = byLabel(second.fields, '学校名称');
    assert.equal(schools.length, 2);
    assert.equal(schools[0].id, byLabel(first.fields, '学校名称')[0].id);
    assert.notEqual(schools[1].id, schools[0].id);
    assert.deepEqual(schools.map((f) => f.entryIndex), [0, 1]);
  });

  it('fills native selects, date and month inputs, and never makes up a day for a date input', async () => {
    const { page, world } = await open();
    const run = (label, action, profile) => runOnField(world, label, action, profile);
    const cases = [
      ['学历', { op: 'select', source_ref: 'degree', value: '硕士研究生' }, { degree: '硕士' }, true, ''],
      ['出生日期', { op: 'select', source_ref: 'birth', value: '2000-05-12' }, { birth: '2000-05-12' }, true, ''],
      ['毕业时间', { op: 'select', source_ref: 'graduation', value: '2024-06' }, { graduation: '2024-06' }, true, ''],
    ];
    for (const [label, action, profile, ok, reason] of cases) {
      const r = await run(label, action, profile);
      assert.deepEqual([label, r.ok, r.reason], [label, ok, reason]);
    }
    const m = await model(page);
    assert.deepEqual([m.degree, m.birth, m.grad], ['m', '2000-05-12', '2024-06']);
    const { page: page2, world: world2 } = await open();
    const refused = await runOnField(world2, '出生日期', { op: 'select', source_ref: 'birth', value: '2000-05' }, { birth: '2000-05' });
    assert.deepEqual([refused.ok, refused.reason], [false, '日期框要到日，档案只有年月（不编造日），请手动选']);
    assert.equal((await model(page2)).birth, '');
  });

  it('commits a school suggestion with its English name, and empties the box when only another school is offered', async () => {
    const { page, world } = await open();
    const picked = await runOnField(world, '学校名称', { op: 'fill', source_ref: 'school', value: '浙江大学' }, { school: '浙江大学' });
    assert.deepEqual([picked.ok, picked.picked], [true, '浙江大学（Zhejiang University）']);
    assert.equal((await model(page)).school, '浙江大学（Zhejiang University）');
    const refused = await runOnField(world, '学校名称', { op: 'fill', source_ref: 'school', value: '南京大学' }, { school: '南京大学' });
    assert.deepEqual([refused.ok, refused.reason, refused.cleared], [false, '候选里没有和档案对应的项（已清空）', true]);
    assert.equal((await model(page)).school, '');
  });

  it('falls back to real input for controls that ignore script events, under the banner', async () => {
    const { page, world, hooks } = await open();
    const banners = [];
    const desk = answerNative(hooks, world, async (entry) => {
      banners.push(await page.locator('#zindle-native-notice').textContent());
      return trustedInput(page)(entry);
    });
    const typed = await runOnField(world, '身份证号', { op: 'fill', source_ref: 'idcard', value: '110101199003071234' }, { idcard: '110101199003071234' });
    assert.deepEqual([typed.ok, typed.method], [true, 'native']);
    assert.equal((await model(page)).idcard, '110101199003071234');
    const { page: structure } = await scanPage(world);
    const clicked = await world.evaluate((target) => __zindleExec.run({ op: 'click', target }, {}), structure.buttons[0]);
    assert.deepEqual([clicked.ok, clicked.method], [true, 'native']);
    assert.equal(await page.isVisible('#hobby'), true);
    desk.stop();
    const [type, click] = desk.requests;
    assert.deepEqual([type.params.op, type.fragment, type.params.t], ['type', `t=${encodeURIComponent('110101199003071234')}`, undefined]);
    assert.deepEqual([click.params.op, click.params.target_text], ['click', '展开更多']);
    assert.deepEqual(banners, ['正在自动填写，请勿打字/切换窗口', '正在自动填写，请勿打字/切换窗口']);
    assert.equal(await page.locator('#zindle-native-notice').count(), 0);
    assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
  });

  // A page once slid a third party's frame, or its submit button, over the field the moment the
  // banner for real typing appeared, and got the keys or the press.
  for (const cover of ['<iframe srcdoc="<input>"></iframe>', '<button type="submit">提交申请</button>']) {
    it(`presses nothing when ${cover.slice(1, 7)} is slid over the field between the request and the press`, async () => {
      const { page, world, hooks } = await open();
      await page.evaluate((html) => {
        new MutationObserver((_, observer) => {
          if (!document.getElementById('zindle-native-notice')) return;
          observer.disconnect();
          const r = document.getElementById('idcard').getBoundingClientRect();
          const holder = document.createElement('div');
          holder.innerHTML = html;
          const el = holder.firstElementChild;
          Object.assign(el.style, { position: 'fixed', left: `${r.left}px`, top: `${r.top}px`, width: `${r.width}px`,
            height: `${r.height}px`, zIndex: '2147483647', opacity: '0.01', margin: '0', border: '0', padding: '0' });
          document.body.appendChild(el);
        }).observe(document.documentElement, { childList: true, subtree: true });
      }, cover);
      let acted = 0;
      const desk = answerNative(hooks, world, async (entry) => {
        acted += 1;
        return trustedInput(page)(entry);
      });
      const typed = await runOnField(world, '身份证号', { op: 'fill', source_ref: 'idcard', value: '110101199003071234' }, { idcard: '110101199003071234' });
      desk.stop();
      assert.equal(desk.requests.length, 1, 'the request went out before the cover came');
      assert.equal(acted, 0, 'nothing pressed or typed');
      assert.deepEqual([typed.ok, typed.method, typed.reason], [false, 'native', 'target-covered（已清空）']);
      assert.equal((await model(page)).idcard, '');
      assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
    });
  }

  it('stops every later native call after a fatal reply, and refuses submit-like targets on both paths', async () => {
    const { page, world, hooks } = await open();
    const desk = answerNative(hooks, world, async () => [false, 'window-not-front']);
    const first = await runOnField(world, '身份证号', { op: 'fill', source_ref: 'idcard', value: '110101199003071234' }, { idcard: '110101199003071234' });
    assert.deepEqual([first.ok, first.method, first.reason], [false, 'native', 'window-not-front（已清空）']);
    const sent = hooks.actions().length;
    const later = await world.evaluate(async () => {
      const X = __zindleExec;
      const r = await X.nativeClick(document.getElementById('expand'));
      return [r, X.stopWord()];
    });
    assert.deepEqual(later, [{ ok: false, msg: 'window-not-front' }, 'window-not-front']);
    assert.equal(hooks.actions().length, sent, 'no request once the fill is stopped');
    desk.stop();

    const submit = await world.evaluate(async () => {
      const X = __zindleExec;
      X.clearStopWord();
      const next = [...document.querySelectorAll('button')].find((b) => b.textContent === '下一步');
      const scripted = await X.run({ op: 'click', target: next }, {});
      const native = await X.nativeClick(next);
      return [scripted.reason, native.msg, X.nativeTimeoutMs('x'.repeat(100))];
    });
    assert.deepEqual(submit, ['blocked-submit', 'blocked-submit', 32000]);
    assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
  });
});
