// Whole fills of the fixture forms, started as a user starts them: the bundle at document start in
// the engine's own world, the profile delivered 700 ms after load, a real press of the button.
// Every value is read back from the form's own model after the form was drawn afresh from it.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fixturePages, pressFill, model, modelAfterRerender, counts } from './fill-steps.js';
import { FILL_PROFILES } from './fill-profiles.js';

const NO_SUBMIT = { submitClicks: 0, submits: 0 };
const AI_OFF = 'AI 未启用，按规则填写。';

const stateOf = (review, name) => review.rows.filter((r) => r.name === name).map((r) => [r.state, r.reason]);
const closing = (c) => `已填 ${c.已填} 项，需补充 ${c.需补充}，不确定 ${c.不确定}——请在右侧核对，提交请自己点`;

describe('a whole fill from the button', () => {
  const { open } = fixturePages();

  it('Element Plus: two entries added through the reused dialog and saved, "至今" ticked, other people left to their list', async () => {
    const { page, world, hooks } = await open('/element-plus/');
    const profile = FILL_PROFILES['element-plus'];
    const { review, toast } = await pressFill(page, world, hooks, profile);
    const m = await modelAfterRerender(page);
    assert.deepEqual([m.name, m.phone, m.gender, m.birth, m.city, m.degree, m.school, m.graduation],
      ['张三', '13812345678', '男', '2000-05-12', ['浙江省', '杭州市'], '博士研究生', '复旦大学', '2024-06']);
    // A day range takes the profile's days; the card already shown is not added again.
    assert.deepEqual(m.internship, { company: '某科技公司', range: ['2023-07-01', '2023-09-30'] });
    assert.deepEqual(m.education.slice(1).map((e) => [e.school, e.major, e.degree, e.range, e.ongoing]), [
      ['复旦大学', '软件工程', '硕士研究生', ['2020-09', '2023-06'], false],
      // Half a range voids it in this library: the start alone is not kept, "至今" is ticked.
      ['复旦大学', '软件工程', '博士研究生', null, true],
    ]);
    assert.equal(m.education.length, 3);
    assert.deepEqual([m.emergency, m.motivation, m.dialogOpen], [{ name: '李四', phone: '13900001111' }, '', false]);
    assert.deepEqual(await counts(page), NO_SUBMIT);

    assert.ok(review.headline.startsWith(`${AI_OFF}已填 `), review.headline);
    assert.deepEqual(review.counts, { 已填: 22, 未填: 2, 需补充: 0, 不确定: 2 });
    assert.equal(toast, closing(review.counts));
    assert.deepEqual(stateOf(review, '教育经历 第2条 · 学校名称'), [['已填', '']]);
    assert.deepEqual(stateOf(review, '教育经历 第3条 · 学历'), [['已填', '']]);
    assert.deepEqual(stateOf(review, '第3条 · 至今'), [['已填', '结束时间：至今（勾选）']]);
    assert.deepEqual(stateOf(review, '其他 · 你为什么想加入我们？'), [['未填', '待用户填写']]);
    assert.deepEqual(stateOf(review, '紧急联系人 · 联系人姓名'), [['已填', '']]);
    assert.deepEqual(review.rows.slice(0, 2).map((r) => r.state), ['不确定', '不确定'], 'the uncertain rows come first');
  });

  it('Element Plus: a dialog that cannot be saved is closed by its cancel button, its entry and the later one left to the user', async () => {
    const { page, world, hooks } = await open('/element-plus/?strict=1');
    const profile = {
      education: [
        { school: '浙江大学', major: '计算机科学与技术' },
        { school: '复旦大学', major: '软件工程' },
        { school: '南京大学', major: '物理学' },
      ],
    };
    const { review } = await pressFill(page, world, hooks, profile);
    const m = await model(page);
    assert.deepEqual([m.education.length, m.dialogOpen], [1, false]);
    assert.deepEqual(stateOf(review, '教育经历 第2条'), [['需补充',
      '点了弹窗的「保存」后没关（可能有必填项没填），请补全后自己保存；已点「取消」关掉弹窗，这一条请自己添加']]);
    assert.deepEqual(stateOf(review, '教育经历 第3条'), [['需补充', '同一列表上一条的弹窗没能保存，这一条请自己添加']]);
    // What was typed into the dropped dialog is gone with it: nothing of entry 2 counts as filled.
    assert.deepEqual(stateOf(review, '教育经历 第2条 · 学校名称'), []);
    assert.deepEqual(await counts(page), NO_SUBMIT);
  });

  it('Ant Design: an entry added inline, its "至今" box ticked, family and open question left empty', async () => {
    const { page, world, hooks } = await open('/antd/');
    const profile = FILL_PROFILES.antd;
    const { review, toast, native } = await pressFill(page, world, hooks, profile);
    const m = await modelAfterRerender(page);
    assert.deepEqual([m.name, m.email, m.birth, m.native_place, m.political, m.degree, m.school, m.graduation],
      ['李四', 'lisi@example.com', '1999-11-03', ['江苏省', '苏州市'], '共青团员', '本科', '杭州电子科技大学', '2022-06-01']);
    assert.deepEqual(m.internships, [
      { company: '某科技公司', range: ['2021-07-05', '2021-09-30'] },
      { company: '另一家公司', ongoing: true },
    ]);
    assert.deepEqual([m.family, m.strength], [undefined, undefined]);
    assert.deepEqual(await counts(page), NO_SUBMIT);
    assert.deepEqual(native, [], 'the script path sufficed');

    assert.deepEqual(review.counts, { 已填: 13, 未填: 4, 需补充: 0, 不确定: 2 });
    assert.equal(toast, closing(review.counts));
    assert.deepEqual(stateOf(review, 'internships 第2条 · 至今'), [['已填', '结束时间：至今（勾选）']]);
    assert.deepEqual(stateOf(review, '家庭成员 · 姓名'), [['未填', '档案缺：family[0].name']]);
    assert.deepEqual(stateOf(review, '其他 · 请描述你最大的优势'), [['未填', '待用户填写']]);
  });

  it('Arco Design: an entry added beside its cards by the icon button, a referee from his own list', async () => {
    const { page, world, hooks } = await open('/arco/');
    const profile = FILL_PROFILES.arco;
    const { review, toast } = await pressFill(page, world, hooks, profile);
    const m = await modelAfterRerender(page);
    assert.deepEqual([m.name, m.gender, m.birth, m.birthYear, m.birthMonth, m.expected_city, m.english_level, m.graduation, m.referee],
      ['王五', '女', '2001-02-28', 2001, 2, '深圳市', '大学英语六级', '2008-03', '赵老师']);
    assert.deepEqual(m.projects.map((p) => p.name), ['校园二手平台', '课程管理系统', '智能排课助手']);
    assert.deepEqual(await counts(page), NO_SUBMIT);
    assert.deepEqual(review.counts, { 已填: 10, 未填: 0, 需补充: 0, 不确定: 0 });
    assert.equal(toast, closing(review.counts));
  });

  it('plain HTML: real input where the page wants it, a field the page empties filled again, the log-in box and a failing step left alone', async () => {
    const { page, world, hooks } = await open('/plain/');
    // A step that throws: the e-mail's neighbour breaks inside the engine, the fill goes on.
    await page.waitForLoadState('load');
    await world.evaluate(`{
      const core = window.__zindleCore;
      window.__zindleCore = { ...core, formatCheck(field, ref, ...rest) {
        if (ref === 'wechat') throw new Error('控件出错');
        return core.formatCheck(field, ref, ...rest);
      } };
    }`);
    const profile = FILL_PROFILES.plain;
    const { review, native } = await pressFill(page, world, hooks, profile);
    const m = await model(page);
    assert.deepEqual([m.name, m.phone, m.email, m.qq, m.degree, m.birth, m.grad, m.school, m.major, m.idcard, m.expected_city],
      ['赵六', '13700001111', 'zhao@example.com', '123456', 'm', '1998-04-09', '2024-06', '浙江大学（Zhejiang University）', '软件工程',
        '110101199003071234', '杭州']);
    assert.equal(m.emailCleared, true, 'the page emptied the e-mail once');
    assert.deepEqual([m.login, m.why], [['', ''], '']);
    assert.deepEqual(native.map((e) => e.params.op), ['type'], 'only the identity number needed real typing');
    assert.deepEqual(await counts(page), NO_SUBMIT);

    assert.deepEqual(stateOf(review, '其他信息 · 身份证号'), [['已填', '原生输入']]);
    assert.deepEqual(stateOf(review, '基本信息 · 邮箱'), [['已填', '']]);
    assert.deepEqual(stateOf(review, '基本信息 · 微信号'), [['不确定', '填写后回读不一致（执行异常：控件出错）']]);
    assert.deepEqual(stateOf(review, '其他信息 · 手机号'), [['未填', '登录框，已跳过']]);
    assert.deepEqual(review.counts, { 已填: 11, 未填: 3, 需补充: 0, 不确定: 1 });
  });

  it('plain HTML: "window-not-front" pauses the fill, no later field is tried and nothing emptied passes for filled', async () => {
    const { page, world, hooks } = await open('/plain/');
    const profile = { name: '赵六', email: 'zhao@example.com', degree: '硕士', idcard: '110101199003071234', expected_city: '杭州' };
    const { review, native } = await pressFill(page, world, hooks, profile, async () => [false, 'window-not-front']);
    assert.ok(review.headline.startsWith(`已暂停：窗口没在最前。请保持本窗口在最前后再点一次。${AI_OFF}`), review.headline);
    assert.equal(native.length, 1);
    assert.deepEqual(stateOf(review, '其他信息 · 期望城市'), [['不确定', '未执行']]);
    assert.deepEqual(stateOf(review, '基本信息 · 邮箱'), [['不确定', '填写后回读不一致（填完后值被页面清掉了（填写已暂停，没有重填））']]);
    const m = await model(page);
    assert.deepEqual([m.name, m.email, m.idcard, m.expected_city], ['赵六', '', '', '']);
  });
});
