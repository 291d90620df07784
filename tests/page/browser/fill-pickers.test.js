// Pickers as other libraries build them, in whole fills pressed like a user in Debian's chromium:
// region cascaders that end at province then city, month ranges and year pickers inside entries,
// and drop-downs that show their value in a label element rather than an input.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { REPO_ROOT } from './harness.js';
import { fixturePages, pressFill, modelAfterRerender, model, counts, runOnField } from './fill-steps.js';
import { scoreField } from './form-score.js';
import { CAMPUS_PROFILE } from '../fixtures/campus-profile.js';

const expectations = async (form) => (await import(
  pathToFileURL(path.join(REPO_ROOT, 'tests/page/fixtures', form, 'expect.js')))).default;

// [form, paths of its expectations]: regions spelt with and without suffixes (area codes, a
// municipality whose only child is 市辖区, a place over two plain selects), selects and a day
// picker that show their value in a label element, a year-only picker, month pickers in a dialog
// whose calendar is made only when first opened.
const FORM_CASES = [
  ['form-element-ui-1', ['hukou', 'education.0.start', 'education.0.end']],
  ['form-tdesign-1', ['native_place', 'hukou', 'city', 'birth']],
  ['form-naive-1', ['native_place', 'hukou', 'birth', 'nation', 'political']],
  ['form-antdv-1', ['nativePlace', 'hukou']],
  ['form-plain-2', ['hukou.province', 'hukou.city']],
  ['form-element-plus-1', ['hukou', 'gradYear']],
];

describe('pickers of several libraries in a whole fill', () => {
  const pages = fixturePages();

  for (const [form, paths] of FORM_CASES) {
    it(`${form}: ${paths.join(', ')}`, async () => {
      const expected = await expectations(form);
      const { page, hooks, world } = await pages.open(`/${form}/`);
      await page.waitForLoadState('load');
      const before = await model(page);
      await pressFill(page, world, hooks, CAMPUS_PROFILE);
      const after = await modelAfterRerender(page);
      const got = paths.map((p) => {
        const field = expected.fields.find((f) => f.path === p);
        return [p, scoreField(field, before, after)];
      });
      assert.deepEqual(got.filter(([, s]) => s.state !== 'right'), []);
      assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
    });
  }

  it('a typed month the picker has not taken is not reported filled (element-ui dialog)', async () => {
    const { page, world } = await pages.open('/form-element-ui-1/');
    await page.waitForLoadState('load');
    await page.getByText('新增教育经历').click();
    await page.waitForTimeout(700);
    // No trusted input answers here: the typed text the box still shows must not count.
    const r = await runOnField(world, '入学时间', { op: 'fill', source_ref: 'education[0].start', value: '2019-09' }, CAMPUS_PROFILE);
    assert.equal(r.ok, false);
  });

  const monthOf = (date) => date.slice(0, 7);
  for (const lib of ['tdesign', 'naive']) {
    it(`month ranges and graduation years inside entries (${lib})`, async () => {
      const { page, hooks, world } = await pages.open(`/range-entries/?lib=${lib}`);
      const { review } = await pressFill(page, world, hooks, CAMPUS_PROFILE);
      const { education } = await modelAfterRerender(page);
      assert.deepEqual(education.map((e) => [e.school, e.range, e.year]), CAMPUS_PROFILE.education
        .map((e) => [e.school, [monthOf(e.start), monthOf(e.end)], e.end.slice(0, 4)]));
      assert.deepEqual(review.rows.filter((r) => r.state !== '已填'), []);
    });
  }
});
