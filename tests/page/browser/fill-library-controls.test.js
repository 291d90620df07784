// Controls of two more component libraries (View UI Plus on Vue 3, Semi Design on React), read and
// driven in the fill's world on their application forms: a radio group whose items carry the
// group's class name, drop-downs that keep their value in a hidden input or sit in a table with
// roles, cards titled in a card head (a saved entry's card heads itself alone), cards in the
// order their section asks, a label for an id the page repeats, cascaders whose pop-up lies
// inside the control or in one list box, a date range kept in one box, and a date picker that
// shows no prompt but whose label names a date.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fixturePages, runOnField, planAndRun, model } from './fill-steps.js';
import { valueAt, isBlank } from './form-score.js';
import { CAMPUS_PROFILE } from '../fixtures/campus-profile.js';

// The user's clicks before the fill looks at the page, by the text clicked.
async function clickAll(page, texts) {
  for (const text of texts) {
    await page.getByText(text, { exact: true }).first().click();
    await page.waitForTimeout(400);
  }
}

const SCANS = [
  // [form, clicks, fields that must be scanned as [label, section, kind, entryIndex]]
  ['form-viewui-1', ['添加教育经历'], [
    ['性别', '基本信息', 'radio', 0], ['政治面貌', '基本信息', 'select_popup', 0],
    // "请从最高学历开始填写": the first card is the master's (the profile's second entry).
    ['学校名称', '教育经历', 'select_popup', 1], ['学校名称', '教育经历', 'select_popup', 0],
    ['称谓', '家庭成员', 'select_popup', 0], ['称谓', '家庭成员', 'select_popup', 1],
  ]],
  ['form-semi-1', [], [['性别', '基本信息', 'radio', 0]]],
  ['form-semi-1', ['家庭与意向', '+ 添加家庭成员', '+ 添加家庭成员'], [
    ['关系', '家庭成员', 'select_popup', 0], ['姓名', '家庭成员', 'text', 0], ['政治面貌', '家庭成员', 'select_popup', 0],
    ['关系', '家庭成员', 'select_popup', 1], ['联系电话', '家庭成员', 'text', 1],
  ]],
  // The side sheet's inputs repeat the page's ids ("name"): each takes its own label.
  ['form-semi-1', ['实践经历', '+ 添加项目经历'], [['项目名称', '项目经历', 'text', 0], ['项目角色', '项目经历', 'text', 0]]],
];

const ONGOING = { ...CAMPUS_PROFILE, education: [{ ...CAMPUS_PROFILE.education[0], end: '至今' }, CAMPUS_PROFILE.education[1]] };

const RUNS = [
  // [form, clicks, label, action, profile, model path, value the model holds after]
  ['form-viewui-1', [], '籍贯', { op: 'select', value: '江苏苏州', source_ref: 'native_place' }, CAMPUS_PROFILE,
    'native_place', ['江苏省', '苏州市']],
  ['form-semi-1', [], '籍贯', { op: 'select', value: '江苏苏州', source_ref: 'native_place' }, CAMPUS_PROFILE,
    'native_place', ['320000', '320500']],
  ['form-semi-1', [], '现居城市', { op: 'select', value: '上海', source_ref: 'city' }, CAMPUS_PROFILE,
    'live_city', ['310000', '310100']],
  // One box holds both ends: both are chosen, or none is left.
  ['form-semi-1', ['教育背景', '+ 添加教育经历'], '在校时间', { op: 'select', value: '2019-09', source_ref: 'education[0].start' },
    CAMPUS_PROFILE, 'education.0.range', ['2019-09', '2023-06']],
  ['form-semi-1', ['教育背景', '+ 添加教育经历'], '在校时间', { op: 'select', value: '2019-09', source_ref: 'education[0].start' },
    ONGOING, 'education.0.range', null],
];

const SAVED_CARDS = [
  // [form, clicks to the add button, the add button's text, the name box, the saving button's text]
  ['form-viewui-1', [], '添加项目经历', '.ivu-drawer input', '保存'],
  ['form-antd-1', ['实习经历'], '+ 添加项目经历', '#project_name', '保 存'],
];

describe('controls of libraries no other form uses', () => {
  const { open } = fixturePages();

  for (const [form, clicks, wanted] of SCANS) {
    it(`${form} after ${clicks.join(' → ') || 'loading'}: ${wanted.map((w) => w[0]).join(', ')}`, async () => {
      const { page, world } = await open(`/${form}/`);
      await page.waitForLoadState('load');
      await page.waitForTimeout(500);
      await clickAll(page, clicks);
      const fields = await world.evaluate((profile) => {
        __zindleExec.setEntryProfile(profile);
        return __zindleExec.scan().fields.map((f) => [f.label, f.section, f.kind, f.entryIndex]);
      }, CAMPUS_PROFILE);
      const missing = wanted.filter((w) => !fields.some((f) => JSON.stringify(f) === JSON.stringify(w)));
      assert.deepEqual(missing, [], JSON.stringify(fields));
    });
  }

  // A saved entry's card is titled with the entry's name: the list's add button below it stays
  // in the list's section.
  for (const [form, clicks, add, nameBox, save] of SAVED_CARDS) {
    it(`${form}: a saved project card heads only itself`, async () => {
      const { page, world } = await open(`/${form}/`);
      await page.waitForLoadState('load');
      await page.waitForTimeout(500);
      await clickAll(page, [...clicks, add]);
      await page.locator(nameBox).first().fill('分布式日志检索系统');
      await clickAll(page, [save]);
      await page.getByText('分布式日志检索系统').first().waitFor();
      const sec = await world.evaluate(() => __zindleExec.scan().page.addButtons.projects?.sec);
      assert.equal(sec, '项目经历');
    });
  }

  // A date picker without a prompt, labelled "可到岗日期", takes the whole date from the plan.
  it('form-viewui-1: the plan fills a date labelled as a date to the day', async () => {
    const { page, world } = await open('/form-viewui-1/');
    await page.waitForLoadState('load');
    await page.waitForTimeout(500);
    const ran = await planAndRun(world, CAMPUS_PROFILE);
    assert.deepEqual(ran.filter(([label]) => label === '可到岗日期').map(([, ok]) => ok), [true]);
    assert.equal((await model(page)).availability, '2026-07-01');
  });

  for (const [form, clicks, label, action, profile, path, after] of RUNS) {
    it(`${form}: ${label} ← ${action.value}${profile === ONGOING ? ' (an ongoing end)' : ''}`, async () => {
      const { page, world } = await open(`/${form}/`);
      await page.waitForLoadState('load');
      await page.waitForTimeout(500);
      await clickAll(page, clicks);
      const r = await runOnField(world, label, action, profile);
      const got = valueAt(await model(page), path);
      if (after === null) {
        assert.equal(r.ok, false);
        assert.ok(isBlank(got), `left ${JSON.stringify(got)}`);
      } else {
        assert.deepEqual([r.ok, got], [true, after], r.reason);
      }
    });
  }
});
