import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deriveProfile, withoutHints } from '../../../../src/page/fill-entry/derive.js';

test('hints are dropped from object members at every level but kept inside lists', () => {
  const profile = {
    name: '【填：姓名】',
    phone: '138',
    education: [{ school: '【填：学校】', degree: '本科' }],
    tags: ['【填：标签】', 'x'],
  };
  assert.deepEqual(withoutHints(profile), {
    phone: '138', education: [{ degree: '本科' }], tags: ['【填：标签】', 'x'],
  });
});

test('education gives the top level the highest degree\'s block, the first among equals', () => {
  const cases = [
    [[{ degree: '硕士', school: 'A' }, { degree: '博士', school: 'B' }], { degree: '博士', school: 'B' }],
    [[{ degree: ' 本科 ', school: 'A' }, { degree: '学士', school: 'B' }], { degree: ' 本科 ', school: 'A' }],
    [[{ degree: '其他', school: 'A' }, { degree: '大专', school: 'B' }], { degree: '大专', school: 'B' }],
    [['not a block', { degree: '硕士', school: 'B', major: 'M', gpa: '3.8' }],
      { degree: '硕士', school: 'B', major: 'M', gpa: '3.8' }],
  ];
  for (const [education, expected] of cases) {
    const { education: _, ...top } = deriveProfile({ education });
    assert.deepEqual(top, expected, JSON.stringify(education));
  }
  // What the profile already has at the top level stays.
  assert.equal(deriveProfile({ school: 'Mine', education: [{ school: 'B', degree: '博士' }] }).school, 'Mine');
});

test('English level, the internship summary, and anything but an object', () => {
  const p = deriveProfile({
    english: [{ score: 600 }, { type: 'CET-6', score: 560 }, { type: 'IELTS' }],
    internships: [{ company: '甲', role: '乙' }, { company: '丙' }, { role: '' }, 'x'],
  });
  assert.equal(p.english_level, 'CET-6');
  assert.equal(p.english_score, 560);
  assert.equal(p.internship, '甲 · 乙；丙');
  assert.equal(deriveProfile({ internship: 'own', internships: [{ company: '甲' }] }).internship, 'own');
  for (const value of [null, [], 'text', 3]) assert.deepEqual(deriveProfile(value), {});
});
