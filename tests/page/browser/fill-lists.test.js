// Lists filled in place or grown by the fill, on Element Plus and Naive UI: table grids labelled
// by their column headers (row k is entry k, in the order the section's note asks), a table that
// gains a row by its button, a list that starts empty, a dynamic input's "+", and entries added in
// drawers.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fixturePages, pressFill, scanPage, model, counts } from './fill-steps.js';
import { CAMPUS_PROFILE } from '../fixtures/campus-profile.js';

const NO_SUBMIT = { submitClicks: 0, submits: 0 };

describe('lists on a form of two libraries', () => {
  const { open } = fixturePages();

  it('labels grid inputs by the column over them and numbers them by row', async () => {
    const { world } = await open('/entry-lists/');
    const { fields, page } = await scanPage(world);
    const grid = (section) => fields.filter((f) => f.section === section).map((f) => [f.label, f.entryIndex]);
    // Row k is entry k here; the order the section's note asks is read against the fill's profile.
    assert.deepEqual(grid('教育经历'), [0, 1, 2].flatMap((k) => [['学校', k], ['专业', k], ['学历', k]]));
    assert.deepEqual(grid('家庭成员'), [['称谓', 0], ['姓名', 0], ['工作单位', 0], ['联系电话', 0]]);
    // Empty lists hold no entry; the table with one row holds one.
    assert.deepEqual(['internships', 'projects', 'competitions', 'family'].map((l) => page.addButtons[l]?.cards), [0, 0, 0, 1]);
  });

  it('fills fixed rows, adds a row, an entry drawn late, dynamic rows and entries saved from drawers, and adds nothing more', async () => {
    const { page, world, hooks } = await open('/entry-lists/');
    const { review } = await pressFill(page, world, hooks, CAMPUS_PROFILE);
    const m = await model(page);
    assert.equal(m.name, '陈思远');
    assert.deepEqual(m.education, [
      { school: '复旦大学', major: '计算机技术', degree: '硕士' },
      { school: '浙江大学', major: '软件工程', degree: '本科' },
      { school: '', major: '', degree: '' },
    ]);
    assert.deepEqual(m.family, CAMPUS_PROFILE.family.map(({ relation, name, employer, phone }) => ({ relation, name, employer, phone })));
    assert.deepEqual(m.internships, CAMPUS_PROFILE.internships.map(({ company, role, desc }) => ({ company, role, desc })));
    assert.deepEqual(m.projects, CAMPUS_PROFILE.projects.map(({ name, role, desc }) => ({ name, role, desc })));
    assert.deepEqual(m.awards, CAMPUS_PROFILE.awards.map(({ name, date }) => ({ key: name, value: date })));
    assert.deepEqual(m.competitions, CAMPUS_PROFILE.competitions.map(({ name, award }) => ({ name, award })));
    assert.deepEqual(await counts(page), NO_SUBMIT);
    assert.deepEqual(review.rows.filter((r) => r.state === '需补充' || r.state === '不确定'), []);
  });
});

describe('an entry dialog the fill cannot save', () => {
  const { open } = fixturePages();
  // No entry says its degree, which both dialogs require: neither can be saved.
  const NO_DEGREES = { ...CAMPUS_PROFILE, education: CAMPUS_PROFILE.education.map(({ degree, ...rest }) => rest) };
  const CASES = [
    // [form, library, a field behind the dialog: path and value]
    ['form-naive-1', 'Naive UI', ['family', (m) => m.family[1].phone, '13800005678']],
    ['form-element-ui-1', 'element-ui', ['englishScore', (m) => m.englishScore, '586']],
  ];
  for (const [form, library, [what, read, value]] of CASES) {
    it(`${library}: is closed by its cancel control, its entry reported, the page behind it filled`, async () => {
      const { page, world, hooks } = await open(`/${form}/`);
      const { review } = await pressFill(page, world, hooks, NO_DEGREES);
      const m = await model(page);
      assert.deepEqual(m.education, []);
      assert.equal(read(m), value, what);
      const shown = await page.evaluate(() => [...document.querySelectorAll('[role="dialog"] input')].filter((x) => x.getClientRects().length).length);
      assert.equal(shown, 0, 'no input of a dialog left on screen');
      const entry = review.rows.filter((r) => /第1条$/.test(r.name));
      assert.equal(entry.length, 1);
      assert.equal(entry[0].state, '需补充');
      assert.match(entry[0].reason, /关掉弹窗/);
      // Nothing of the dropped entry counts as filled.
      assert.deepEqual(review.rows.filter((r) => /第1条 ·/.test(r.name) && r.state === '已填'), []);
      assert.deepEqual(await counts(page), NO_SUBMIT);
    });
  }
});
