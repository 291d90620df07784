import { test } from 'node:test';
import assert from 'node:assert/strict';
import { highestSections, highestEntryIndex, highestRef, saysHighest } from '../../../../src/page/fill-core/highest.js';
import { buildPlan } from '../../../../src/page/fill-core/plan.js';

const F = (section, label, extra = {}) => ({ id: `${section}-${label}`, label, placeholder: '', section, kind: 'text', entryIndex: 0, ...extra });
const BLOCK = ['最高学历', '毕业院校', '专业', '毕业时间'];
const block = (section) => BLOCK.map((l) => F(section, l));
const BACHELOR = { school: '甲大学', major: '软件工程', degree: '本科', start: '2019-09', end: '2023-06' };
const MASTER = { school: '乙大学', major: '计算机技术', degree: '硕士', start: '2023-09', end: '2026-06' };

test('which education sections are one highest-degree block', () => {
  const cases = [
    // [why, fields, sections holding an add button, expected sections]
    ['a lone block', block('教育背景'), [], ['教育背景']],
    ['beside a list with an add button', [...block('教育背景'), F('教育经历', '学校名称')], ['教育经历'], ['教育背景']],
    ['a block with its own add button is a list', block('教育背景'), ['教育背景'], []],
    ['beside an add button, a block that says 最高 and names no school', [F('教育背景', '最高学历'), F('教育背景', '毕业年份')], ['教育背景'], ['教育背景']],
    ['beside an add button, 最高学历 with a school is an entry', [F('教育背景', '最高学历'), F('教育背景', '学校名称')], ['教育背景'], []],
    ['a date split into year and month boxes is one field', [...block('教育背景'), F('教育背景', '毕业时间', { splitPart: 1 })], [], ['教育背景']],
    ['a label twice is a list', [...block('教育背景'), F('教育背景', '毕业院校', { entryIndex: 1 })], [], []],
    ['an entry dialog', block('教育背景').map((f) => ({ ...f, regionEntry: 0 })), [], []],
    ['a numbered title', block('教育经历1'), [], []],
    ['a stage in the title', block('本科教育'), [], []],
    ['a stage in a label', [F('教育背景', '本科院校'), F('教育背景', '专业')], [], []],
    ['two lone blocks, none says highest', [F('教育背景', '学校'), F('学历信息', '学校')], [], []],
    ['two lone blocks, one says highest', [...block('教育背景'), F('学历信息', '学校')], [], ['教育背景']],
    ['no education section', [F('基本信息', '姓名')], [], []],
  ];
  for (const [why, fields, adds, want] of cases) {
    assert.deepEqual([...highestSections(fields, new Set(adds))], want, why);
  }
});

test('a label that says 最高 asks for the highest degree wherever it stands', () => {
  const cases = [
    // [field, expected]
    [F('教育背景', '最高学历'), true],
    [F('教育经历', '最高学位'), true],
    [F('教育经历', '学历'), false],
    [F('教育经历', '本科最高绩点'), false],
    [F('基本信息', '最高学历'), false],
  ];
  for (const [field, want] of cases) assert.equal(saysHighest(field), want, field.label);
});

test('the highest degree\'s entry and the reference a block field takes', () => {
  const own = { school: '乙大学', degree: '硕士', major: '计算机技术', education: [BACHELOR, MASTER] };
  const bare = { education: [BACHELOR, MASTER] };
  const cases = [
    // [why, profile, ref, expected ref]
    ['own school', own, 'education[0].school', 'school'],
    ['own major', own, 'education[0].major', 'major'],
    ['no own key: the entry the own school names', own, 'education[0].start', 'education[1].start'],
    ['no own keys: the highest-ranked degree', bare, 'education[0].school', 'education[1].school'],
    ['graduation from the highest entry', bare, 'education[0].end', 'education[1].end'],
    ['highest listed first', { education: [MASTER, BACHELOR] }, 'education[0].degree', 'education[0].degree'],
    ['no degree to rank', { education: [{ school: '甲大学' }, { school: '乙大学' }] }, 'education[0].school', null],
    ['not an education entry', own, 'name', 'name'],
  ];
  for (const [why, profile, ref, want] of cases) assert.equal(highestRef(ref, profile), want, why);
  assert.equal(highestEntryIndex({ education: [{ degree: '博士研究生' }, { degree: '硕士研究生' }] }), 0);
});

test('a highest-degree block is planned from the highest degree, year and month of 毕业时间 included', () => {
  const years = ['2023', '2026'];
  const months = ['06', '09'];
  const fields = [
    F('教育背景', '毕业院校', { highest: true }),
    F('教育背景', '专业', { highest: true }),
    F('教育背景', '毕业时间', { id: 'y', kind: 'native_select', options: years, highest: true }),
    F('教育背景', '毕业时间', { id: 'm', kind: 'native_select', options: months, highest: true }),
    F('教育经历', '学校名称'),
  ];
  const { actions } = buildPlan(fields, { education: [BACHELOR, MASTER] }, {});
  const value = (id) => actions.find((a) => a.fieldId === id)?.value;
  assert.deepEqual(
    ['教育背景-毕业院校', '教育背景-专业', 'y', 'm', '教育经历-学校名称'].map(value),
    ['乙大学', '计算机技术', '2026', '06', '甲大学'],
  );
});
