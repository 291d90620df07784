import { test } from 'node:test';
import assert from 'node:assert/strict';
import { COLORS, reviewSummary } from '../../../../src/page/fill-core/review.js';

const row = (id, state, extra = {}) => ({ id, label: id, section: '', ref: 'name', state, reason: '', ...extra });

test('rows are decided by their step results', () => {
  const rows = [
    row('a', '待执行'),
    row('b', '待执行', { reason: '按同义说法匹配选项，请核对', confidence: 'low' }),
    row('c', '待执行', { confidence: 'low' }),
    row('d', '待执行', { reason: 'x' }),
    row('e', '待执行'),
    row('f', '待执行'),
    row('g', '不确定', { reason: '只靠 placeholder/属性匹配（格式会回读核对），请核对' }),
    row('h', '不确定', { reason: '同一档案项已填到同分区的另一个字段，未填' }),
    row('i', '需补充', { reason: '档案缺：wechat' }),
    row('j', '未填', { reason: '待用户填写' }),
  ];
  const results = [
    { fieldId: 'a', op: 'fill', ok: true, method: 'js' },
    { fieldId: 'b', op: 'select', ok: true, method: 'js' },
    { fieldId: 'c', op: 'fill', ok: true, method: 'native' },
    { fieldId: 'd', op: 'fill', ok: false, method: 'js', reason: 'readback-mismatch' },
    { op: 'add_entry', ok: true },
    { fieldId: 'f', op: 'fill', ok: false, reason: 'x' },
    { fieldId: 'f', op: 'fill', ok: true, method: 'js' },
    { fieldId: 'g', op: 'fill', ok: true, method: 'js' },
  ];
  const s = reviewSummary(rows, results);
  assert.deepEqual(s.items.map((it) => [it.id, it.state, it.reason, it.needCheck]), [
    ['a', '已填', '', false],
    ['b', '已填', '按同义说法匹配选项，请核对', true],
    ['c', '已填', '原生输入；低把握，请核对', true],
    ['d', '不确定', '填写后回读不一致（readback-mismatch）', false],
    ['e', '不确定', '未执行', false],
    // The later result of a field (the check pass) replaces the earlier one.
    ['f', '已填', '', false],
    ['g', '不确定', '只靠 placeholder/属性匹配（格式会回读核对），请核对', false],
    ['h', '不确定', '同一档案项已填到同分区的另一个字段，未填', false],
    ['i', '需补充', '档案缺：wechat', false],
    ['j', '未填', '待用户填写', false],
  ]);
  assert.deepEqual(s.items.map((it) => it.color), [
    '#1e8e3e', '#1e8e3e', '#1e8e3e', '#f29900', '#f29900', '#1e8e3e', '#f29900', '#f29900', '#d93025', '#9aa0a6',
  ]);
  assert.deepEqual(s.counts, { 已填: 4, 未填: 1, 需补充: 1, 不确定: 4 });
  assert.equal(s.headline,
    '已填 4 · 需补充 1 · 不确定 4 · 未填 1。已自动填写，请逐项检查后再提交；标★（橙色）的是把握较低的，共 2 项。提交请您自己点。');
  assert.equal(s.submitManual, true);
  assert.equal(s.colors, COLORS);
  assert.equal(rows[0].state, '待执行');
});

test('a summary without rows counts zero everywhere, in the legend order', () => {
  const s = reviewSummary([], undefined);
  assert.deepEqual(Object.entries(s.counts), [['已填', 0], ['未填', 0], ['需补充', 0], ['不确定', 0]]);
  assert.equal(s.headline, '已填 0 · 需补充 0 · 不确定 0 · 未填 0。已自动填写，请逐项检查后再提交；标★（橙色）的是把握较低的。提交请您自己点。');
});

