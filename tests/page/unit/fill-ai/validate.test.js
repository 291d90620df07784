import { test } from 'node:test';
import assert from 'node:assert/strict';
import './setup.js';
import {
  validatePlan, acceptPlan, repairMessage, listButtonConflict, srcOk,
} from '../../../../src/page/fill-ai/validate.js';

const OUTLINE = {
  fields: [
    { ref: 'f1', sec: '基本信息', label: '姓名', kind: 'text' },
    { ref: 'f2', sec: '基本信息', label: '学历', kind: 'radio', opts: ['博士', '硕士研究生', '本科'] },
    { ref: 'f3', sec: '教育经历', label: '入学时间', kind: 'date' },
    { ref: 'f4', sec: '教育经历', label: '毕业时间', kind: 'date', typeable: 1 },
    { ref: 'f5', sec: '', label: '简历', kind: 'file' },
    { ref: 'f6', sec: '', label: '为什么选择我们', kind: 'textarea', q: 1 },
    { ref: 'f7', sec: '教育经历', label: '学校', kind: 'text' },
    { ref: 'f8', sec: '', label: '同意', kind: 'checkbox' },
  ],
  buttons: [
    { ref: 'b1', kind: 'add', text: '添加', sec: '教育经历' },
    { ref: 'b2', kind: 'expand', text: '展开', sec: '' },
    { ref: 'b3', kind: 'add', text: '添加', sec: '工作经历' },
    { ref: 'b4', kind: 'add', text: '+ 新增', sec: '获奖情况' },
  ],
};
const SCHEMA = {
  fields: { name: 'text', degree: 'enum:degree' },
  lists: {
    education: { count: 2, keys: { school: 'text', start: 'date', end: 'date', degree: 'enum:degree' } },
    internships: { count: 1, keys: { company: 'text' } },
    awards: { count: 2, keys: { name: 'text' } },
    custom: { count: 1, keys: { value: 'text' } },
  },
  enums: { degree: ['博士', '硕士', '本科', '大专'] },
};

test('references must name what the profile structure has', () => {
  const cases = [
    ['name', true], ['degree', true], ['phone', false], ['education[1].school', true],
    ['education[2].school', false], ['education[0].major', false], ['custom[0].value', true],
    ['Education[0].school', false], ['education[0]', false], ['constructor', false], [7, false],
  ];
  for (const [src, ok] of cases) assert.equal(srcOk(src, SCHEMA), ok, String(src));
});

test('every fault of an answer is reported in the model\'s own terms and its item dropped', () => {
  const answer = {
    extra: 1,
    lists: [
      'education',
      { list: 'projects', add: null },
      { list: 'education', add: 'b1' },
      { list: 'education' },
      { list: 'internships', add: 'b2' },
      { list: 'awards', add: 'b1' },
      { list: 'internships', add: 'b3' },
    ],
    expand: ['b2', 'b1'],
    fields: [
      'f1',
      { ref: 'f9', op: 'fill' },
      { ref: 'f1', op: 'fill', src: 'name' },
      { ref: 'f1', op: 'skip' },
      { ref: 'f7', op: 'guess' },
      { ref: 'f7', op: 'fill', src: 'education[2].school' },
      { ref: 'f5', op: 'fill', src: 'name' },
      { ref: 'f8', op: 'select', src: 'name' },
      { ref: 'f6', op: 'fill', src: 'name' },
      { ref: 'f3', op: 'select', src: 'education[0].start', fmt: 'YY' },
      { ref: 'f2', op: 'select', src: 'degree', map: { 硕士: '研究生' } },
      { ref: 'f2', op: 'select', src: 'degree', map: { 研究生: '硕士研究生' } },
      { ref: 'f2', op: 'fill', src: 'degree', map: { 硕士: '硕士研究生' } },
      { ref: 'f4', op: 'select', src: 'education[0].end', fmt: 'YYYY-MM' },
      { ref: 'f3', op: 'fill', src: 'education[0].start', fmt: 'YYYY-MM' },
      { ref: 'f7', op: 'ask_user' },
    ],
  };
  const r = validatePlan(JSON.stringify(answer), OUTLINE, SCHEMA);
  assert.deepEqual(r.errors, [
    '未知键 extra',
    'lists 项不是对象',
    'lists: 档案里没有列表 projects',
    'lists: 列表重复 education',
    'lists: internships 的 add 不是大纲里的添加按钮 b2',
    'lists: 按钮 b1 配了两个列表',
    'expand: 不是大纲里的展开按钮 b1',
    'fields 项不是对象',
    '未知字段 f9',
    '字段重复 f1',
    'f7: 未知动作 guess',
    'f7: src 不在档案结构里 education[2].school',
    'f5: file 不能 fill',
    'f8: checkbox 不能 select',
    'f6: 开放题只能 ask_user',
    'f3: 未知日期格式 YY',
    'f2: map 的键要是 degree 的规范值、值要是本字段 opts 里的选项',
    'f2: map 的键要是 degree 的规范值、值要是本字段 opts 里的选项',
  ]);
  assert.deepEqual(r.plan, {
    lists: [{ list: 'education', add: 'b1' }, { list: 'awards', add: 'b4', inferred: true }],
    expand: ['b2'],
    fields: [
      { ref: 'f1', op: 'fill', src: 'name' },
      { ref: 'f2', op: 'select', src: 'degree', map: { 硕士: '硕士研究生' } },
      { ref: 'f4', op: 'fill', src: 'education[0].end', fmt: 'YYYY-MM' },
      { ref: 'f3', op: 'select', src: 'education[0].start', fmt: 'YYYY-MM' },
      { ref: 'f7', op: 'ask_user' },
    ],
  });
  assert.deepEqual(r.fixed, ['lists: 补 awards ↔ b4（分区里还没有字段）', 'f2: fill→select', 'f4: select→fill', 'f3: fill→select']);
  assert.deepEqual(r.dropped, ['lists: internships ↔ b3：工作经历≠实习经历']);
  assert.deepEqual([r.ok, r.fatal, r.total, r.invalid], [false, false, 16, 11]);
});

test('an answer that is no JSON object is fatal; a fenced one is read', () => {
  for (const [raw, error] of [['{"lists": [', '不是合法 JSON'], ['[]', '顶层必须是对象'], ['null', '顶层必须是对象'], [42, '顶层必须是对象']]) {
    const r = validatePlan(raw, OUTLINE, SCHEMA);
    assert.deepEqual([r.fatal, r.errors, r.plan, acceptPlan(r)], [true, [error], null, null], String(raw));
  }
  const fenced = validatePlan('```json\n{"lists":[],"expand":[],"fields":[{"ref":"f1","op":"fill","src":"name"}]}\n```', OUTLINE, SCHEMA);
  assert.equal(fenced.ok, true);
  assert.equal(acceptPlan(fenced), fenced.plan);
  assert.equal(validatePlan({ fields: [] }, OUTLINE, SCHEMA).ok, true);
});

test('a plan is accepted with at most a tenth of its items invalid, and at least one', () => {
  const outline = { fields: Array.from({ length: 20 }, (_, i) => ({ ref: `f${i + 1}`, sec: '', label: `l${i}`, kind: 'text' })), buttons: [] };
  const answer = (total, bad) => ({
    fields: Array.from({ length: total }, (_, i) => (i < bad ? { ref: `f${i + 1}`, op: 'fill', src: 'nope' } : { ref: `f${i + 1}`, op: 'skip' })),
  });
  for (const [total, bad, accepted] of [[20, 2, true], [20, 3, false], [5, 1, true], [5, 2, false], [10, 1, true], [0, 0, true]]) {
    const r = validatePlan(answer(total, bad), outline, SCHEMA);
    assert.equal(acceptPlan(r) !== null, accepted, `${bad} of ${total}`);
  }
  assert.equal(acceptPlan(null), null);
});

test('list pairings that contradict the button\'s place are conflicts', () => {
  const cases = [
    ['internships', { sec: '工作经历', text: '添加' }, '工作经历≠实习经历'],
    ['internships', { sec: '实习经历', text: '添加' }, ''],
    ['education', { sec: '实习经历', text: '添加' }, '按钮在「实习经历」，是 internships'],
    ['education', { sec: '', text: '添加获奖' }, '按钮在「添加获奖」，是 awards'],
    ['education', { sec: '其他', text: '添加语言能力' }, '语言分区≠education'],
    ['certificates', { sec: '外语证书', text: '+' }, ''],
    ['languages', { sec: '语言能力', text: '+' }, ''],
  ];
  for (const [list, button, reason] of cases) assert.equal(listButtonConflict(list, button), reason, `${list} ${button.sec}`);
});

test('the repair instruction lists at most thirty errors', () => {
  const errors = Array.from({ length: 31 }, (_, i) => `e${i}`);
  const text = repairMessage(errors);
  assert.ok(text.startsWith('上一次的输出没通过校验，问题如下：\n- e0\n- e1\n'));
  assert.ok(text.endsWith('\n- e29\n请按同样的格式输出修正后的完整 JSON。'));
  assert.ok(!text.includes('e30'));
});
