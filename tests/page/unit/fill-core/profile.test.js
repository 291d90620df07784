import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  present, resolveRef, leafKey, isDateValue, deriveProfile, derivedLow,
} from '../../../../src/page/fill-core/profile.js';

test('presence', () => {
  const yes = ['a', ' x ', 0, 1.5, false, true];
  const no = [null, undefined, '', '  \n', '【填：手机号】', '  【填写学校', {}, [], ['a'], { a: 1 }, () => 1];
  for (const v of yes) assert.equal(present(v), true, String(v));
  for (const v of no) assert.equal(present(v), false, String(v));
});

test('references resolve to profile values, or to undefined', () => {
  const profile = {
    phone: '13800000000',
    hint: '【填：手机号】',
    education: [{ school: '甲大学', end: '2021-06' }, { school: '乙大学' }],
    custom: [{ name: '驾照', value: '' }, ['x'], { name: '', value: 'y' }, { name: '视力', value: '5.0' }, { name: '身高', value: 180 }],
    'kebab-key': { a: [1, 2] },
    nested: { deep: { x: 'v' } },
  };
  const cases = [
    ['phone', '13800000000'],
    ['education[1].school', '乙大学'],
    ['education[0].end', '2021-06'],
    ['nested.deep.x', 'v'],
    ['kebab-key.a[1]', 2],
    ['education', profile.education],
    ['custom[0].value', '5.0'],
    ['custom[1].value', 180],
    ['custom[2].value', undefined],
    ['education[5].school', undefined],
    ['hint', undefined],
    ['education..school', undefined],
    ['.phone', undefined],
    ['education[0]school', undefined],
    ['education[x].school', undefined],
    ['phone[0]', undefined],
    ['education.school', undefined],
    ['nested.missing.x', undefined],
    ['constructor', undefined],
    ['__proto__', undefined],
    ['education[0].constructor', undefined],
    ['', undefined],
  ];
  for (const [ref, want] of cases) assert.deepEqual(resolveRef(profile, ref), want, ref);
  for (const p of [null, undefined, 'x', []]) assert.equal(resolveRef(p, 'phone'), undefined);
  for (const ref of [null, undefined, 3, ['phone']]) assert.equal(resolveRef(profile, ref), undefined);
});

test('leaf keys', () => {
  const cases = [['phone', 'phone'], ['education[1].school', 'school'], ['custom[0].value', 'value'], ['a.b[2]', 'b'], [null, '']];
  for (const [ref, want] of cases) assert.equal(leafKey(ref), want, String(ref));
});

test('date values', () => {
  const yes = ['2020-09', '2020.9', '2020年9月1日', ' 2020 / 9', '2020-09-01至今'];
  const no = ['2020', '至今', '09-2020', '2020年', '', null, 202009, '２０２０-09'];
  for (const v of yes) assert.equal(isDateValue(v), true, v);
  for (const v of no) assert.equal(isDateValue(v), false, String(v));
});

test('graduation comes from the latest-ending education entry', () => {
  const edu = (...entries) => ({ education: entries.map(([start, end]) => ({ start, end })) });
  const cases = [
    [edu(['2017-09', '2021-06'], ['2021-09', '2024-06']), '2024-06'],
    [edu(['2021-09', ' 2024年6月 '], ['2017-09', '2021-06']), '2024年6月'],
    [edu(['2017-09', '2021-06-30'], ['2017-09', '2021-06-01']), '2021-06-30'],
    // On an equal end the later entry wins.
    [edu(['2017-09', '2021.6'], ['2018-09', '2021-06']), '2021-06'],
    // The highest degree still running: its date is not in the profile.
    [edu(['2017-09', '2021-06'], ['2021-09', '2024-06'], ['2024-09', '']), undefined],
    [edu(['2017-09', '2021-06'], ['2021-09', '2024-06'], ['2024-09', '至今']), undefined],
    [edu(['2017-09', '2021-06'], ['2024-09', undefined]), undefined],
    // An entry without a start date cannot be the latest-started one.
    [edu(['2017-09', '2021-06'], [undefined, '']), '2021-06'],
    [edu(['2017-09', '2021']), undefined],
    [{ education: 'x' }, undefined],
    [{ education: [null, 'x', { end: '2020-07' }] }, '2020-07'],
  ];
  for (const [p, want] of cases) assert.equal(deriveProfile(p).graduation, want, JSON.stringify(p));
  const given = { graduation: '2025-06', education: [{ end: '2021-06' }] };
  assert.equal(deriveProfile(given), given);
  assert.equal(deriveProfile({ graduation: '【填：毕业时间】', education: [{ end: '2021-06' }] }).graduation, '2021-06');
});

test('nationality comes only from a mainland identity number', () => {
  const cases = [
    ['310101199001011234', '中国'],
    [' 11010119900101123x ', '中国'],
    ['810000199001011234', '中国'],
    ['910101199001011234', undefined],
    ['010101199001011234', undefined],
    ['310101900101123', undefined],
    ['31010119900101123', undefined],
    [310101199001011234, undefined],
  ];
  for (const [idcard, want] of cases) assert.equal(deriveProfile({ idcard }).nationality, want, String(idcard));
  assert.equal(deriveProfile({ idcard: '310101199001011234', nationality: '中国香港' }).nationality, '中国香港');
});

test('derived keys are marked out of sight and the input is never changed', () => {
  const input = { idcard: '310101199001011234', education: [{ start: '2020-09', end: '2024-06' }], school: 'x' };
  const snapshot = JSON.stringify(input);
  const d = deriveProfile(input);
  assert.notEqual(d, input);
  assert.equal(JSON.stringify(input), snapshot);
  assert.deepEqual(Object.keys(d), ['idcard', 'education', 'school', 'graduation', 'nationality']);
  assert.ok(!JSON.stringify(d).includes('__zindle'));
  assert.deepEqual(d.__zindleDerived, { graduation: true, nationality: true });
  for (const [ref, want] of [['graduation', true], ['nationality', true], ['school', false], ['education[0].end', false]]) {
    assert.equal(derivedLow(ref, d), want, ref);
  }
  assert.equal(derivedLow('graduation', input), false);

  // Deriving again keeps the mark and the values.
  const again = deriveProfile(d);
  assert.deepEqual({ ...again }, { ...d });
  assert.deepEqual(again.__zindleDerived, d.__zindleDerived);

  const plain = { name: '张三' };
  assert.equal(deriveProfile(plain), plain);
  for (const v of [null, undefined, 'x', 3, []]) assert.equal(deriveProfile(v), v);
});
