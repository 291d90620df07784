// Whole fills of application forms from several libraries, each checked on the fields a general
// rule decides: the highest-degree block takes the highest degree (never the first entry), the
// wished-for cities go in order, a radio group has its form item's label, an address box gets the
// address, a score box gets the score of the level the person holds, wished-for cities are ticked
// in a check box group, an emergency contact under a family heading stays the emergency contact,
// a label naming a family member takes that member, month pickers in table cells take whole
// months, and entries added in drawers (in a collapsed panel, one after another) are saved.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { fixturePages, pressFill, model, modelAfterRerender, counts } from './fill-steps.js';
import { scoreField } from './form-score.js';
import { REPO_ROOT } from './harness.js';
import { CAMPUS_PROFILE } from '../fixtures/campus-profile.js';

const CASES = [
  // [form, library, paths that must come out right]
  ['form-plain-2', 'plain HTML', ['highest.degree', 'highest.school', 'highest.major', 'highest.year',
    'expected_city.0', 'expected_city.1']],
  ['form-antdv-1', 'ant-design-vue', ['degree', 'school', 'major', 'graduation', 'liveAddress', 'expectedCities',
    'projects.0.name', 'projects.1.range']],
  ['form-antd-1', 'antd', ['degree', 'school', 'major', 'education.0.start', 'education.1.end', 'projects.1.name']],
  ['form-plain-1', 'plain HTML', ['gender', 'address', 'english_level', 'english_score', 'expected_city',
    'emergency_name', 'emergency_phone']],
  ['form-element-plus-1', 'Element Plus', ['cet6Score', 'city1', 'city2', 'family.motherName']],
  ['form-element-ui-1', 'element-ui', ['englishLevel', 'englishScore']],
  ['form-tdesign-1', 'TDesign', ['gender', 'english_level', 'cet6_score', 'expected_city']],
  // 最高学历 beside an add button whose entries open in a drawer, each with a 学历 of its own.
  ['form-naive-1', 'Naive UI', ['degree', 'grad_year', 'education.0.degree', 'education.1.degree']],
];

const specOf = async (form) => (await import(pathToFileURL(path.join(REPO_ROOT, 'tests/page/fixtures', form, 'expect.js')))).default;

describe('rules that hold across libraries, on whole application forms', () => {
  const { open } = fixturePages();

  for (const [form, library, paths] of CASES) {
    it(`${form} (${library}): ${paths.join(', ')}`, async () => {
      const spec = await specOf(form);
      const { page, world, hooks } = await open(`/${form}/`);
      await page.waitForLoadState('load');
      const before = await model(page);
      await pressFill(page, world, hooks, CAMPUS_PROFILE);
      const after = await modelAfterRerender(page);
      const scored = spec.fields.map((f) => ({ path: f.path, expect: f.expect, ...scoreField(f, before, after) }));
      const mine = scored.filter((s) => paths.includes(s.path));
      assert.equal(mine.length, paths.length, 'every path is one of the form\'s fields');
      assert.deepEqual(mine.filter((s) => s.state !== 'right'), []);
      assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
    });
  }
});
