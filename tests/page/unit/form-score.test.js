import { test } from 'node:test';
import assert from 'node:assert/strict';
import { scoreField, keptUntouched, extraEntries, labelMatches } from '../browser/form-score.js';

test('a value field is right, wrong or missed against its expectation and its value before the fill', () => {
  const before = { city: [], range: null, school: '', picked: '本科', rows: [{ end: '' }] };
  const cases = [
    [{ path: 'city', expect: ['浙江省', '杭州市'] }, { city: ['浙江省', '杭州市'] }, 'right'],
    [{ path: 'school', expect: '复旦大学' }, { school: ' 复旦大学 ' }, 'right'],
    [{ path: 'school', expect: { anyOf: ['浙江省杭州市', '浙江杭州'] } }, { school: '浙江杭州' }, 'right'],
    [{ path: 'rows.0.end', expect: '2026-06' }, { rows: [{ end: '2026-06' }] }, 'right'],
    [{ path: 'school', expect: '复旦大学' }, { school: '浙江大学' }, 'wrong'],
    [{ path: 'city', expect: ['浙江省', '杭州市'] }, { city: ['浙江省'] }, 'wrong'],
    [{ path: 'range', expect: ['2023-09', '2026-06'] }, { range: [null, null] }, 'missed'],
    [{ path: 'picked', expect: '硕士' }, { picked: '本科' }, 'missed'],
    [{ path: 'rows.1.end', expect: '2023-06' }, { rows: [{ end: '' }] }, 'missed'],
    [{ path: 'rows.0.ongoing', expect: true }, { rows: [{ ongoing: false }] }, 'missed'],
  ];
  for (const [field, after, state] of cases) {
    assert.equal(scoreField(field, before, after).state, state, `${field.path} → ${JSON.stringify(after)}`);
  }
});

test('untouched fields and the entries a fill adds are judged against the model before the fill', () => {
  const spec = {
    fields: [{ path: 'jobs.0.company' }, { path: 'jobs.1.company' }, { path: 'family.0.name' }],
    untouched: [{ path: 'family.2.name' }, { path: 'captcha' }],
  };
  const before = { jobs: [], family: [{}, {}, {}, {}], captcha: '' };
  const after = { jobs: [{}, {}, {}], family: [{}, {}, {}, {}], captcha: '1234' };
  assert.deepEqual(extraEntries(spec, before, after), [{ list: 'jobs', expected: 2, got: 3 }]);
  assert.equal(keptUntouched({ path: 'captcha' }, before, after), false);
  assert.equal(keptUntouched({ path: 'family.3' }, before, after), true);
});

test('a scanned label names the expected one when equal or holding each of its words', () => {
  const cases = [
    ['毕业院校', '毕业院校：', true],
    ['学校', '教育经历 学校', true],
    ['GPA（绩点）', '绩点 GPA', true],
    ['六级分数', '分数', false],
    ['学校', '', false],
  ];
  for (const [expected, scanned, named] of cases) assert.equal(labelMatches(expected, scanned), named, `${expected} / ${scanned}`);
});
