import { test } from 'node:test';
import assert from 'node:assert/strict';
import { entryOrderOf, entryPermutation } from '../../../../src/page/fill-core/order.js';

test('a section title or note names the order of its entries, or none', () => {
  const cases = [
    ['教育经历（从大学填起）', 'asc'],
    ['请按时间先后顺序填写', 'asc'],
    ['工作经历 请由近及远填写', 'desc'],
    ['请从最高学历填起', 'desc'],
    ['教育经历', null],
    ['', null],
    // Both directions named: nothing to go by.
    ['由近及远或由远及近均可', null],
  ];
  for (const [text, want] of cases) assert.equal(entryOrderOf(text), want, text);
});

test('each place of a list takes the profile entry its order asks, by the entries\' dates', () => {
  const profile = {
    education: [
      { school: 'B', start: '2019-09', end: '2023-06' },
      { school: 'M', start: '2023-09', end: '2026-06' },
      { school: 'H', start: '2016-09', end: '2019-06' },
    ],
    awards: [{ name: 'x', date: '2023-06' }, { name: 'y', date: '2022-10' }],
    family: [{ name: 'a' }, { name: 'b' }],
  };
  const cases = [
    ['education', null, [0, 1, 2]],
    ['education', 'asc', [2, 0, 1]],
    ['education', 'desc', [1, 0, 2]],
    ['awards', 'asc', [1, 0]],
    // Undated entries cannot be put in an asked order.
    ['family', 'asc', null],
    ['family', null, [0, 1]],
    ['projects', 'desc', []],
  ];
  for (const [list, order, want] of cases) assert.deepEqual(entryPermutation(profile, list, order), want, `${list} ${order}`);
});
