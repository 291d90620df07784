// The fill's two profiles and the headline of a paused fill.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as profile from '../../../../src/page/fill-core/profile.js';
import { fillProfiles, pauseLine } from '../../../../src/page/fill-exec/fill.js';

globalThis.window = { __zindleCore: { deriveProfile: profile.deriveProfile } };

test('planning joins lists of texts, the raw profile keeps them; both are derived', () => {
  const { raw, planning } = fillProfiles({
    expected_city: ['杭州', '上海'], skills: [], tags: ['a', 1], idcard: '110101199003071234',
    education: [{ school: '甲', end: '2024-06' }],
  });
  assert.deepEqual(raw.expected_city, ['杭州', '上海']);
  assert.equal(planning.expected_city, '杭州、上海');
  assert.deepEqual([planning.skills, planning.tags], [[], ['a', 1]], 'only non-empty lists of texts are joined');
  assert.deepEqual([raw.graduation, planning.graduation, raw.nationality], ['2024-06', '2024-06', '中国']);
  assert.deepEqual(fillProfiles(null).raw, {});
});

test('a paused fill names its cause', () => {
  assert.equal(pauseLine('window-not-front'), '已暂停：窗口没在最前。请保持本窗口在最前后再点一次。');
  assert.equal(pauseLine('tab-not-active'), '已暂停：目标标签不是当前标签。请保持本窗口在最前后再点一次。');
  assert.equal(pauseLine('focus-lost during typing'), '已暂停：中途切换了窗口。请保持本窗口在最前后再点一次。');
  assert.equal(pauseLine('unsupported'), '已暂停：unsupported。请保持本窗口在最前后再点一次。');
});
