// Forms split into tabs and collapsed panels, filled from the button: every pane is opened and
// filled, a pane's fields take their section from the tab's or the panel's title, the step
// buttons stay untouched, and the tab the user had open shows again at the end.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fixturePages, pressFill, modelAfterRerender, counts, scanPage } from './fill-steps.js';
import { CAMPUS_PROFILE } from '../fixtures/campus-profile.js';

const NO_SUBMIT = { submitClicks: 0, submits: 0 };
const FILLED = {
  name: '陈思远',
  phone: '13912345678',
  email: 'chensiyuan@example.com',
  // Only the tab's title says these are somebody else's.
  contactName: '王丽华',
  contactPhone: '13800005678',
  hobby: '羽毛球、摄影',
  evaluation: '做事踏实，喜欢把复杂问题拆成可以验证的小步。',
  tab: 'basic',
};

const stateOf = (review, name) => review.rows.filter((r) => r.name === name).map((r) => r.state);

describe('sections the user must open', () => {
  const { open } = fixturePages();

  for (const library of ['arco', 'naive']) {
    it(`${library}: every tab pane and the collapsed panel in it are filled, in their own sections`, async () => {
      const { page, world, hooks } = await open(`/sections-${library}/`);
      const { review } = await pressFill(page, world, hooks, CAMPUS_PROFILE);
      assert.deepEqual(await modelAfterRerender(page), FILLED);
      assert.deepEqual(await counts(page), NO_SUBMIT);
      assert.deepEqual(stateOf(review, '紧急联系人 · 姓名'), ['已填']);
      assert.deepEqual(stateOf(review, '补充信息 · 兴趣爱好'), ['已填']);
    });
  }

  it('a focused tab\'s screen-reader announcement is no part of its pane\'s title (antd)', async () => {
    const { page, world } = await open('/form-antd-1/');
    await page.waitForLoadState('load');
    // Opened from the keyboard, the tab holds the focus and announces its place.
    await page.getByRole('tab', { name: '其他' }).focus();
    await page.keyboard.press('Enter');
    await page.waitForTimeout(500);
    const { fields } = await scanPage(world);
    assert.deepEqual(fields.filter((f) => f.label === '英语等级').map((f) => f.section), ['其他']);
  });
});
