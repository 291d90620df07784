import { test } from 'node:test';
import assert from 'node:assert/strict';
import { annotateFields, isDateish } from '../../../../src/page/fill-core/annotate.js';
import { classifyField } from '../../../../src/page/fill-core/classify.js';

const field = (label, section, extra = {}) => ({ id: `${section}:${label}`, label, placeholder: '', section, kind: 'text', ...extra });
const groups = (out) => out.map((f) => (f.dateGroup ? [f.dateGroup.idx, f.dateGroup.role, f.entryIndex, f.dateFmt] : null));

// `entries` repeats of a school field followed by `per` date inputs with one label.
function rangeForm(section, entries, per, label = '就读时间', extra = {}) {
  const out = [];
  for (let e = 0; e < entries; e++) {
    out.push(field('学校', section));
    for (let i = 0; i < per; i++) out.push(field(label, section, { kind: 'select_popup', ...extra }));
  }
  return out;
}

test('range sections: inputs per entry decide the roles and formats', () => {
  const four = annotateFields(rangeForm('教育经历', 2, 4)).filter((f) => f.dateGroup);
  assert.deepEqual(groups(four), [
    [0, 'start_year', 0, 'YYYY'], [0, 'start_month', 0, 'MM'], [0, 'end_year', 0, 'YYYY'], [0, 'end_month', 0, 'MM'],
    [1, 'start_year', 1, 'YYYY'], [1, 'start_month', 1, 'MM'], [1, 'end_year', 1, 'YYYY'], [1, 'end_month', 1, 'MM'],
  ]);
  assert.equal(classifyField(four[7]).ref, 'education[1].end');
  assert.equal(classifyField(four[4]).ref, 'education[1].start');

  const six = annotateFields(rangeForm('实习经历', 1, 6)).filter((f) => f.dateGroup);
  assert.deepEqual(six.map((f) => [f.dateGroup.role, f.dateFmt]), [
    ['start_year', 'YYYY'], ['start_month', 'MM'], ['start_day', 'D'],
    ['end_year', 'YYYY'], ['end_month', 'MM'], ['end_day', 'D'],
  ]);

  const two = annotateFields(rangeForm('项目经历', 3, 2, '起止时间', { kind: 'date' })).filter((f) => f.dateGroup);
  assert.deepEqual(groups(two), [
    [0, 'start', 0, 'YYYY-MM'], [0, 'end', 0, 'YYYY-MM'], [1, 'start', 1, 'YYYY-MM'],
    [1, 'end', 1, 'YYYY-MM'], [2, 'start', 2, 'YYYY-MM'], [2, 'end', 2, 'YYYY-MM'],
  ]);
});

test('other sections split one date into year, month and day', () => {
  const form = [field('奖项名称', '获奖情况')];
  for (let i = 0; i < 3; i++) form.push(field('获奖时间', '获奖情况', { kind: 'native_select' }));
  assert.deepEqual(groups(annotateFields(form)).slice(1), [[0, 'year', 0, 'YYYY'], [0, 'month', 0, 'MM'], [0, 'day', 0, 'D']]);
  // A range pattern does not apply outside the range lists.
  const four = [field('奖项名称', '获奖情况')];
  for (let i = 0; i < 4; i++) four.push(field('获奖时间', '获奖情况', { kind: 'native_select' }));
  assert.deepEqual(groups(annotateFields(four)), [null, null, null, null, null]);
});

test('groups that fit no pattern, and fields outside any section, stay as they are', () => {
  const cases = [
    rangeForm('教育经历', 2, 3),
    rangeForm('教育经历', 1, 5),
    // One date per entry: the label already says which one.
    [field('开始时间', '教育经历', { kind: 'date' }), field('结束时间', '教育经历', { kind: 'date' })],
    rangeForm('', 1, 4),
    // Same label four times, but the labels are not date-like.
    rangeForm('教育经历', 1, 4, '备注'),
  ];
  for (const form of cases) {
    const out = annotateFields(form);
    assert.ok(out.every((f, i) => f === form[i]), JSON.stringify(form.map((f) => f.label)));
  }
});

test('the year, month and day selects after one label are one date: the start\'s or the end\'s in an entry', () => {
  const row = (label, section, entry, parts) => parts.map((p) => field(label, section, { kind: 'native_select', entryIndex: entry, splitPart: p }));
  const form = [
    field('学校名称', '教育经历'), ...row('入学时间', '教育经历', 0, [0, 1]), ...row('毕业时间', '教育经历', 0, [0, 1]),
    field('学校名称', '教育经历', { entryIndex: 1 }), ...row('入学时间', '教育经历', 1, [0, 1]), ...row('毕业时间', '教育经历', 1, [0, 1]),
    ...row('出生年月', '基本信息', 0, [0, 1, 2]),
  ];
  const out = annotateFields(form);
  assert.deepEqual(groups(out), [
    null, [0, 'start_year', 0, 'YYYY'], [0, 'start_month', 0, 'MM'], [0, 'end_year', 0, 'YYYY'], [0, 'end_month', 0, 'MM'],
    null, [1, 'start_year', 1, 'YYYY'], [1, 'start_month', 1, 'MM'], [1, 'end_year', 1, 'YYYY'], [1, 'end_month', 1, 'MM'],
    [0, 'year', 0, 'YYYY'], [0, 'month', 0, 'MM'], [0, 'day', 0, 'D'],
  ]);
  assert.deepEqual([out[4], out[9]].map((f) => classifyField(f).ref), ['education[0].end', 'education[1].end']);
  // A row in an entry whose label names neither end is left alone.
  assert.equal(annotateFields(row('在校时长', '教育经历', 0, [0, 1]))[0].dateGroup, undefined);
});

test('a dialog for a later entry numbers its dates from that entry', () => {
  const form = [field('学校', '教育经历', { regionEntry: 2, entryIndex: 2 })];
  for (let i = 0; i < 4; i++) form.push(field('就读时间', '教育经历', { kind: 'select_popup', regionEntry: 2, entryIndex: 2 }));
  const out = annotateFields(form);
  assert.deepEqual(groups(out).slice(1).map((g) => g.slice(0, 3)), [
    [2, 'start_year', 2], [2, 'start_month', 2], [2, 'end_year', 2], [2, 'end_month', 2],
  ]);
  assert.equal(classifyField(out[4]).ref, 'education[2].end');
});

test('a numbered entry section numbers its range from its own entry', () => {
  // As the scan numbers "教育经历 1" / "教育经历 2": a range's two inputs counted on from the section's entry.
  const form = [];
  for (const [k, sec] of ['教育经历 1', '教育经历 2'].entries()) {
    form.push(field('学校', sec, { entryIndex: k }), field('就读时间', sec, { kind: 'date', entryIndex: k }),
      field('就读时间', sec, { kind: 'date', entryIndex: k + 1 }));
  }
  const out = annotateFields(form);
  assert.deepEqual(groups(out).filter(Boolean).map((g) => g.slice(0, 3)), [
    [0, 'start', 0], [0, 'end', 0], [1, 'start', 1], [1, 'end', 1],
  ]);
  assert.equal(classifyField(out[5]).ref, 'education[1].end');
});

test('date-like fields', () => {
  const yes = [
    { kind: 'date', label: '' },
    { label: '入学年月' },
    { label: 'Start' },
    { label: '', placeholder: '请选择日期' },
    { label: 'Valid from' },
    { label: '', options: ['2019年', '2020年', '2021年'] },
    { label: '', options: ['1', '2', '12月', ' '] },
  ];
  const no = [
    { label: '姓名' },
    { label: '', options: ['2019年', '2020年'] },
    { label: '', options: ['2019', '2020', '本科'] },
    { label: '', options: ['1800', '1801', '1802'] },
    { label: 'Tomorrow never' },
  ];
  for (const f of yes) assert.equal(isDateish(f), true, JSON.stringify(f));
  for (const f of no) assert.equal(isDateish(f), false, JSON.stringify(f));
});

test('a name set by choosing its code is marked linked', () => {
  const form = [
    field('学校名称', '教育经历'), field('学校代码', '教育经历'),
    field('专业名称', '教育经历'),
    field('单位名称', ''), field('单位ID', ''),
    field('证书名称', '证书'), field('编号', '证书'),
    field('学院名称', '其他'), field('学院编号', '教育经历'),
  ];
  const out = annotateFields(form);
  assert.deepEqual(out.map((f) => !!f.linkedName), [true, false, false, true, false, false, false, false, false]);
  assert.equal(out[1], form[1]);
  assert.notEqual(out[0], form[0]);
  assert.equal(form[0].linkedName, undefined);
});

test('internal fields take no part in the layout', () => {
  const form = rangeForm('教育经历', 1, 2, '起止时间', { kind: 'date' });
  form.splice(2, 0, field('起止时间', '教育经历', { kind: 'date', hidden: true }));
  const out = annotateFields(form);
  assert.deepEqual(out.map((f) => f.dateGroup?.role ?? null), [null, 'start', null, 'end']);
});

test('a bare score label right after the English level is that level\'s score, elsewhere nothing', () => {
  const F = (label, section = '教育经历') => ({ id: label, label, placeholder: '', section, kind: 'text' });
  const fields = [F('外语水平'), F('成绩'), F('学校'), F('成绩'), F('英语等级', '其他'), F('分数', '其他')];
  const refs = annotateFields(fields).map((f) => classifyField(f).ref);
  assert.deepEqual(refs, ['english_level', 'english_score', 'education[0].school', null, 'english_level', 'english_score']);
});
