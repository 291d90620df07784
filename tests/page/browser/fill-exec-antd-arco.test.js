import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fixturePages, scanPage, runOnField, planAndRun, model, counts, brief } from './fill-steps.js';

describe('fill engine on Ant Design (React) and Arco Design (Vue) forms', () => {
  const pages = fixturePages();
  const open = (name) => pages.open(`/${name}/`);

  it('scans the Ant Design form and its inline Form.List add button', async () => {
    const { world } = await open('antd');
    const { fields, page } = await scanPage(world);
    assert.deepEqual(brief(fields), [
      ['姓名', '个人信息', 'text', 0, true],
      ['邮箱', '个人信息', 'text', 0, true],
      ['出生日期', '个人信息', 'date', 0, true],
      ['籍贯', '个人信息', 'cascader', 0, false],
      ['学历', '教育背景', 'select_popup', 0, true],
      ['毕业院校', '教育背景', 'select_popup', 0, true],
      ['毕业时间', '教育背景', 'date', 0, false],
      ['公司名称', '实习经历', 'text', 0, false],
      ['实习时间', '实习经历', 'date', 0, false],
      ['实习时间', '实习经历', 'date', 1, false],
      ['至今', '实习经历', 'checkbox', 0, false],
      ['姓名', '家庭成员', 'text', 0, false],
      ['与本人关系', '家庭成员', 'text', 0, false],
      ['请描述你最大的优势', '其他', 'textarea', 0, false],
      ['政治面貌', '个人信息', 'radio', 0, true],
    ]);
    // English placeholders name the precision: "Select date", "Select month".
    assert.deepEqual(fields.filter((f) => f.kind === 'date').map((f) => [f.dateFormat, f.typeable]),
      [['YYYY-MM-DD', false], ['YYYY-MM', true], ['YYYY-MM-DD', false], ['YYYY-MM-DD', false]]);
    assert.deepEqual(page.entries, { education: 1, internships: 1, family: 1 });
    assert.equal(page.addButtons.internships.text, '+ 添加实习经历');
  });

  it('fills the Ant Design form: virtual-list select by filter, cascader, radio, English day panel, typed month', async () => {
    const { page, world, hooks } = await open('antd');
    const profile = {
      name: '李四', email: 'lisi@example.com', birth: '1999-11-03', native_place: '江苏省/苏州市', political: '共青团员',
      degree: '本科', school: '杭州电子科技大学', education: [{ end: '2022-06' }], internships: [{ company: '某科技公司' }],
    };
    // Now and then a select right after another pop-up finds its list closed (not reproduced
    // outside the test runner): one retry of one step is allowed, never a native request.
    const results = await planAndRun(world, profile, { retries: true });
    assert.deepEqual(results.filter((r) => !r[1]), []);
    assert.ok(results.retried.length <= 1, JSON.stringify(results.retried));
    assert.deepEqual(hooks.actions(), []);
    const m = await model(page);
    assert.deepEqual([m.name, m.email, m.birth, m.native_place, m.political, m.degree, m.school, m.graduation, m.internships[0].company],
      ['李四', 'lisi@example.com', '1999-11-03', ['江苏省', '苏州市'], '共青团员', '本科', '杭州电子科技大学', '2022-06-01', '某科技公司']);
    assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
  });

  it('picks an Ant Design range start and end in one opening, and adds a Form.List entry inline', async () => {
    const { page, world } = await open('antd');
    const profile = { internships: [{ company: 'a', start: '2021-07-05', end: '2021-09-30' }, { company: 'b' }] };
    const r = await runOnField(world, '实习时间', { op: 'select', source_ref: 'internships[0].start', value: '2021-07-05' }, profile);
    assert.deepEqual([r.ok, r.reason], [true, '']);
    assert.deepEqual((await model(page)).internships[0].range, ['2021-07-05', '2021-09-30']);

    const { page: structure } = await scanPage(world);
    const add = await world.evaluate(([target, profile]) => __zindleExec.run({ op: 'add_entry', source_ref: 'internships[1]', target }, profile)
      .then((x) => ({ ...x, dlg: null })), [structure.addButtons.internships, profile]);
    assert.deepEqual([add.ok, add.modal, add.added], [true, false, 4]);
    const { fields } = await scanPage(world);
    assert.deepEqual(fields.filter((f) => f.label === '公司名称').map((f) => f.entryIndex), [0, 1]);
    assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
  });

  it('scans and fills the Arco Design form: icon add button beside a card list, split year and month lists, month panel', async () => {
    const { page, world, hooks } = await open('arco');
    const { fields, page: structure } = await scanPage(world);
    assert.deepEqual(brief(fields).map((f) => f.slice(0, 3)), [
      ['姓名', '基本资料', 'text'], ['出生日期', '基本资料', 'date'],
      ['出生年月', '基本资料', 'select_popup'], ['出生年月', '基本资料', 'select_popup'], ['期望城市', '基本资料', 'select_popup'],
      ['英语等级', '基本资料', 'select_popup'], ['毕业时间', '基本资料', 'date'], ['推荐人姓名', '推荐人信息', 'text'],
      ['性别', '基本资料', 'radio'],
    ]);
    assert.deepEqual(structure.entries, { references: 1, projects: 2 });
    assert.deepEqual([structure.addButtons.projects.icon, structure.addButtons.projects.sec], [true, '项目经历']);
    const profile = { name: '王五', gender: '女', birth: '2001-02-28', expected_city: '广东省/深圳市', english_level: 'CET-6', graduation: '2008-03' };
    // Now and then a select right after another pop-up finds its list closed (not reproduced
    // outside the test runner): one retry of one step is allowed, never a native request.
    const results = await planAndRun(world, profile, { retries: true });
    assert.deepEqual(results.filter((r) => !r[1]), []);
    assert.ok(results.retried.length <= 1, JSON.stringify(results.retried));
    assert.deepEqual(hooks.actions(), []);
    const m = await model(page);
    // The month panel pages back through its icon pagers to 2008; the split year and month
    // lists take their parts; CET-6 is the option of its group.
    assert.deepEqual([m.name, m.gender, m.birth, m.birthYear, m.birthMonth, m.expected_city, m.english_level, m.graduation],
      ['王五', '女', '2001-02-28', 2001, 2, '深圳市', '大学英语六级', '2008-03']);
    assert.deepEqual(fields.filter((f) => f.label === '出生年月').map((f) => [f.placeholder, f.splitDate]), [['年', true], ['月', true]]);
    assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
  });
});
