import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { answerNative } from './harness.js';
import { fixturePages, scanPage, runOnField, planAndRun, model, counts, brief, openPopups, trustedInput } from './fill-steps.js';

const PROFILE = {
  name: '张三', phone: '13812345678', gender: '男', birth: '2000-05-12', city: '浙江省/杭州市', degree: '硕士',
  school: '复旦大学', graduation: '2024-06',
  internships: [{ company: '某科技公司', start: '2023-07-01', end: '2023-09-30' }],
  education: [
    { school: '浙江大学', major: '计算机科学与技术', degree: '本科', start: '2016-09', end: '2020-06' },
    { school: '复旦大学', major: '软件工程', degree: '硕士', start: '2020-09', end: '2023-06' },
  ],
};

describe('fill engine on an Element Plus form', () => {
  const pages = fixturePages();
  const open = () => pages.open('/element-plus/');

  it('scans labels, sections, kinds, required marks and the add button, and keeps handles across re-renders', async () => {
    const { page, world } = await open();
    const { fields, page: structure } = await scanPage(world);
    assert.deepEqual(brief(fields), [
      ['姓名', '基本信息', 'text', 0, true],
      ['手机号码', '基本信息', 'text', 0, true],
      ['出生日期', '基本信息', 'date', 0, true],
      ['现居城市', '基本信息', 'cascader', 0, false],
      ['最高学历', '基本信息', 'select_popup', 0, true],
      ['毕业院校', '基本信息', 'select_popup', 0, false],
      ['毕业时间', '基本信息', 'date', 0, true],
      ['公司名称', '实习经历', 'text', 0, false],
      ['实习时间', '实习经历', 'date', 0, false],
      ['实习时间', '实习经历', 'date', 1, false],
      ['联系人姓名', '紧急联系人', 'text', 0, false],
      ['联系人电话', '紧急联系人', 'text', 0, false],
      ['你为什么想加入我们？', '其他', 'textarea', 0, false],
      ['性别', '基本信息', 'radio', 0, true],
    ]);
    const dates = fields.filter((f) => f.kind === 'date').map((f) => [f.dateFormat, f.typeable, f.splitDate]);
    assert.deepEqual(dates, [['YYYY-MM-DD', true, false], ['YYYY-MM', false, false], ['YYYY-MM-DD', false, false], ['YYYY-MM-DD', false, false]]);
    assert.deepEqual(fields.at(-1).options, ['男', '女']);
    assert.deepEqual(structure.entries, { internships: 1, emergency: 1, education: 0 });
    // The entry already saved shows as a card beside the dialog's add button.
    assert.deepEqual([structure.addButtons.education.text, structure.addButtons.education.cards], ['+ 添加', 1]);
    assert.equal(structure.addButtons.education.afterId, fields[9].id);

    // Validation messages re-render every item; the handles still find their inputs.
    await page.focus('#app input');
    await page.locator('#app input').first().blur();
    await page.waitForSelector('.el-form-item__error');
    const again = await scanPage(world);
    assert.deepEqual(again.fields.map((f) => f.id), fields.map((f) => f.id));
    const found = await world.evaluate((ids) => ids.map((id) => __zindleExec.find(id)?.tagName), fields.map((f) => f.id));
    assert.deepEqual(found, [...Array(12).fill('INPUT'), 'TEXTAREA', 'DIV']);
  });

  it('fills every planned field into the form model: text, filterable select, cascader, typed date, month panel, suggestions, radio', async () => {
    const { page, world, hooks } = await open();
    // The planner asks day ranges for year and month only (no day is made up), which a day
    // range cannot take: the range has its own test below.
    const results = await planAndRun(world, { ...PROFILE, internships: [{ company: '某科技公司' }] }, { retries: true });
    assert.deepEqual(results.filter((r) => !r[1]), [], 'every planned step succeeds');
    assert.ok(results.retried.length <= 1, JSON.stringify(results.retried));
    assert.deepEqual(results.map((r) => r[2]), Array(results.length).fill('js'));
    assert.deepEqual(hooks.actions(), []);
    const m = await model(page);
    assert.deepEqual([m.name, m.phone, m.gender, m.birth, m.city, m.degree, m.school, m.graduation, m.internship.company],
      ['张三', '13812345678', '男', '2000-05-12', ['浙江省', '杭州市'], '硕士研究生', '复旦大学', '2024-06', '某科技公司']);
    assert.equal(await openPopups(page), 0);
    assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
  });

  it('picks a day range in one opening, and only the start when the end is ongoing', async () => {
    const { page, world } = await open();
    const range = { op: 'select', source_ref: 'internships[0].start', value: '2023-07-01' };
    const r = await runOnField(world, '实习时间', range, PROFILE);
    assert.deepEqual([r.ok, r.reason], [true, '']);
    assert.deepEqual((await model(page)).internship.range, ['2023-07-01', '2023-09-30']);

    const ongoing = { ...PROFILE, internships: [{ company: 'x', start: '2024-03-04', end: '至今' }] };
    const { page: page2, world: world2 } = await open();
    const r2 = await runOnField(world2, '实习时间', { ...range, value: '2024-03-04' }, ongoing);
    // Half a range is no value for this library: nothing more is chosen, and what the read-back
    // cannot find is reported and left empty for the user.
    assert.equal(r2.ok, false);
    assert.match(r2.reason, /^日期回读对不上（显示「.*」，已清空）$/);
    assert.equal((await model(page2)).internship.range, null);
    assert.equal(await page2.inputValue('input[placeholder="结束日期"]'), '');
    assert.deepEqual(await counts(page2), { submitClicks: 0, submits: 0 });
  });

  it('a radio group without the wanted option is left as it was, its radios\' values untouched', async () => {
    const { page, world } = await open();
    const r = await runOnField(world, '性别', { op: 'select', source_ref: 'gender', value: '保密' }, { gender: '保密' });
    assert.deepEqual([r.ok, r.reason], [false, 'option-not-found']);
    assert.deepEqual(await page.$$eval('.el-radio input[type=radio]', (els) => els.map((e) => [e.value, e.checked])),
      [['男', false], ['女', false]]);
    assert.equal((await model(page)).gender || '', '');
  });

  it('never makes up a day: a year-and-month value on a day picker fails and leaves it empty', async () => {
    const { page, world } = await open();
    const r = await runOnField(world, '出生日期', { op: 'select', source_ref: 'birth', value: '2000-05', transform: 'date:YYYY-MM' }, { birth: '2000-05' });
    assert.deepEqual([r.ok, r.reason], [false, '面板要选到日，档案只有年月（不编造日）（已清空）']);
    assert.equal((await model(page)).birth || '', '');
    assert.equal(await page.inputValue('input[placeholder="请选择日期"]'), '');
  });

  it('adds an entry in a dialog, marks it for its profile entry and fills its month range', async () => {
    const { page, world } = await open();
    const { page: structure } = await scanPage(world);
    const add = await world.evaluate(([target, profile]) => __zindleExec.run({ op: 'add_entry', source_ref: 'education[1]', target }, profile)
      .then((r) => ({ ...r, dlg: r.dlg && r.dlg.getAttribute('role') })), [structure.addButtons.education, PROFILE]);
    assert.deepEqual([add.ok, add.modal, add.dlg, add.added], [true, true, 'dialog', 5]);
    const { fields } = await scanPage(world);
    const inDialog = fields.filter((f) => f.regionEntry !== undefined);
    assert.deepEqual(inDialog.map((f) => [f.label, f.section, f.entryIndex]), [
      ['学校名称', '教育经历', 1], ['专业', '教育经历', 1], ['学历', '教育经历', 1],
      ['就读时间', '教育经历', 1], ['就读时间', '教育经历', 1], ['至今', '教育经历', 1],
    ]);
    const plan = await world.evaluate(([fields, profile]) => __zindleCore.buildPlan(fields, profile, { entries: {}, addButtons: {}, buttons: [] })
      .actions.filter((a) => a.field.regionEntry !== undefined).map((a) => [a.source_ref, a.value]), [fields, PROFILE]);
    assert.deepEqual(plan, [['education[1].school', '复旦大学'], ['education[1].major', '软件工程'], ['education[1].degree', '硕士'], ['education[1].start', '2020-09'], ['education[1].end', '2023-06']]);
    const results = await world.evaluate(async ([fields, profile]) => {
      const plan = __zindleCore.buildPlan(fields, profile, { entries: {}, addButtons: {}, buttons: [] });
      const out = [];
      for (const a of plan.actions.filter((x) => x.field.regionEntry !== undefined)) {
        const r = await __zindleExec.run(a, profile);
        out.push([r.ok, Boolean(r.already)]);
      }
      return out;
    }, [fields, PROFILE]);
    // The end was chosen together with the start and is found already shown.
    assert.deepEqual(results, [[true, false], [true, false], [true, false], [true, false], [true, true]]);
    // A check box is ticked by a click step verified by its state.
    const box = inDialog.find((f) => f.kind === 'checkbox');
    const ticked = await world.evaluate((id) => __zindleExec.run({ op: 'click', fieldId: id }, {})
      .then((r) => [r.ok, r.method, __zindleExec.find(id).checked]), box.id);
    assert.deepEqual(ticked, [true, 'js', true]);
    const { draft, dialogOpen } = await model(page);
    // Start and end in one opening; the dialog's own save stays with the orchestration.
    assert.deepEqual([draft.school, draft.major, draft.degree, draft.range, draft.ongoing, dialogOpen],
      ['复旦大学', '软件工程', '硕士研究生', ['2020-09', '2023-06'], true, true]);
    assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
  });

  it('commits a suggestion only when it names the same school, and empties the box otherwise', async () => {
    const { page, world } = await open();
    const commit = (value) => world.evaluate(async (value) => {
      const X = __zindleExec;
      const input = document.querySelector('input[placeholder="请输入学校名称"]');
      const before = new Set(X.listOptions(input));
      X.setText(input, value);
      const r = await X.commitText(input, value, before, 2000);
      return { ...r, value: input.value };
    }, value);
    const picked = await commit('浙江大学');
    assert.deepEqual([picked.ok, picked.picked, picked.value], [true, '浙江大学（Zhejiang University）', '浙江大学（Zhejiang University）']);
    assert.equal((await model(page)).school, '浙江大学（Zhejiang University）');
    const refused = await commit('南京大学');
    assert.deepEqual([refused.ok, refused.reason, refused.value], [false, '候选里没有和档案对应的项（已清空）', '']);
    assert.equal((await model(page)).school, '');
  });

  it('cleans up after a select that finds no option, natively either: filter emptied, pop-up closed, nothing chosen', async () => {
    const { page, world, hooks } = await open();
    const desk = answerNative(hooks, world, trustedInput(page));
    const r = await runOnField(world, '最高学历', { op: 'select', source_ref: 'degree', value: '高中' }, { degree: '高中' });
    desk.stop();
    assert.deepEqual([r.ok, r.reason], [false, 'option-not-found']);
    // Opened by a real click and filtered by real typing before giving up; never Enter.
    assert.deepEqual(desk.requests.map((e) => e.params.op), ['click', 'type']);
    assert.equal(desk.requests[1].params.t, undefined, 'typed text travels in the fragment only');
    assert.equal((await model(page)).degree, '');
    assert.equal(await page.inputValue('.el-select__input'), '');
    await page.waitForTimeout(300);
    assert.equal(await openPopups(page), 0);
    assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
  });
});
