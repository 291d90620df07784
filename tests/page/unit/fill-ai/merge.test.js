import { test } from 'node:test';
import assert from 'node:assert/strict';
import { field } from './setup.js';
import {
  itemsById, extendItems, mergePlan, reliableSections,
} from '../../../../src/page/fill-ai/merge.js';
import { costCny } from '../../../../src/page/fill-ai/cost.js';

const PROFILE = {
  name: '韩梅', phone: '13612345678', email: 'hm@example.com', degree: '硕士', hobby: '跑步', major: '数学',
  education: [
    { school: '甲大学', degree: '本科', start: '2016-09', end: '2020-06' },
    { school: '乙大学', degree: '硕士', start: '2020-09', end: '2023-06' },
    { school: '丙大学', degree: '博士', start: '2023-09', end: '2027-06' },
  ],
  awards: [{ name: '一等奖' }, { name: '二等奖' }],
  custom: [{ name: '驾驶证', value: 'C1' }],
};

// Merges one field per row with the given item (or none): [state, reason, action value].
function mergeRows(rows) {
  const fields = rows.map(([f]) => f);
  const items = new Map(rows.filter(([, item]) => item).map(([f, item]) => [f.id, item]));
  const merged = mergePlan(fields, PROFILE, { lists: [], expand: [], fields: [] }, items, {});
  return {
    merged,
    byId: (id) => {
      const st = merged.status.find((s) => s.id === id);
      const action = merged.actions.find((a) => a.fieldId === id);
      return [st?.state, st?.reason, action?.value ?? null];
    },
  };
}

test('rules and plan meet per field: fixed keys are the rules\', conflicts stay empty and uncertain', () => {
  const rows = [
    // [field, item, state, reason, value]
    [field('a', '姓名'), { ref: 'f', op: 'fill', src: 'hobby' }, '不确定', '规则（name）与 AI（hobby）不一致，未填', null],
    [field('b', '手机号码'), { ref: 'f', op: 'skip' }, '待执行', '', '13612345678'],
    [field('c', '个人爱好'), null, '不确定', '只有规则模糊匹配（hobby），AI 没给映射，未填', null],
    [field('d', '爱好'), null, '待执行', '', '跑步'],
    [field('e', '爱好'), { ref: 'f', op: 'ask_user' }, '不确定', '规则建议 hobby，AI 认为不该填，未填', null],
    [field('f', '推荐码', { required: true }), { ref: 'f', op: 'skip' }, '需补充', '档案里没有对应项', null],
    [field('g', '自我介绍'), { ref: 'f', op: 'ask_user' }, '未填', '待用户填写', null],
    [field('h', '请选择'), { ref: 'f', op: 'skip' }, '不确定', '标签只有「请选择」之类，看不出是什么字段，请自己选', null],
    [field('i', '毕业学校', { section: '教育经历' }), { ref: 'f', op: 'fill', src: 'education[0].school' }, '待执行', '', '甲大学'],
    [field('j', '专业'), { ref: 'f', op: 'fill', src: 'hobby' }, '不确定', '与规则冲突：规则认为是 major，未填', null],
    [field('k', '紧急联系人电话'), { ref: 'f', op: 'fill', src: 'phone' }, '不确定', '与规则冲突：别人的信息≠本人，未填', null],
    [field('l', '驾照'), { ref: 'f', op: 'fill', src: 'custom[0].value' }, '待执行', '按自定义条目「驾驶证」同义匹配，请核对', 'C1'],
    [field('m', '为什么选择我们'), { ref: 'f', op: 'fill', src: 'hobby' }, '未填', '待用户填写', null],
  ];
  const { merged, byId } = mergeRows(rows);
  for (const [f, , state, reason, value] of rows) {
    assert.deepEqual(byId(f.id), [state, reason, value], f.label);
  }
  assert.deepEqual(merged.stats, { ai: 2, rule: 2, conflicts: 4, ask: 1, skip: 2 });
  const aiAction = merged.actions.find((a) => a.fieldId === 'i');
  assert.equal(aiAction.via, 'ai');
  assert.equal(merged.actions.find((a) => a.fieldId === 'l').confidence, 'low');
});

test('one list value goes into one field: a second mapping of it is refused', () => {
  const rows = [
    [field('a', '学校名称', { section: '学习经历' }), { ref: 'f1', op: 'fill', src: 'education[0].school' }],
    [field('b', '学校名称', { section: '学习经历', entryIndex: 1 }), { ref: 'f2', op: 'fill', src: 'education[0].school' }],
    [field('c', '学校', { section: '其他学校' }), { ref: 'f3', op: 'fill', src: 'education[0].school', fmt: 'YYYY' }],
  ];
  const { byId } = mergeRows(rows);
  assert.deepEqual(byId('a'), ['待执行', '', '甲大学']);
  assert.deepEqual(byId('b'), ['不确定', '与规则冲突：同一档案项已映射到另一个字段，未填', null]);
  assert.notEqual(byId('c')[1], '与规则冲突：同一档案项已映射到另一个字段，未填');
});

test('entries are added for what the profile has beyond the page, only when the page count is known', () => {
  const fields = [
    field('s0', '学校名称', { section: '教育经历' }),
    field('m0', '专业', { section: '教育经历' }),
  ];
  const refMap = {
    f1: { fieldId: 's0' },
    f2: { fieldId: 'm0' },
    b1: { target: { wid: 'add-edu', text: '添加' }, kind: 'add', sec: '教育经历', afterId: 'm0', icon: false },
    b2: { target: { wid: 'add-award', text: '添加获奖' }, kind: 'add', sec: '', afterId: null, icon: false },
    b3: { target: { wid: 'add-intern', text: '添加' }, kind: 'add', sec: '工作经历', afterId: null, icon: false },
    b4: { target: { wid: 'more', text: '展开' }, kind: 'expand', sec: '', afterId: null, icon: false },
  };
  const plan = {
    lists: [{ list: 'education', add: 'b1' }, { list: 'awards', add: 'b2' }, { list: 'internships', add: 'b3' }, { list: 'custom', add: 'b2' }],
    expand: ['b4', 'b9'],
    fields: [{ ref: 'f1', op: 'fill', src: 'education[0].school' }],
  };
  const items = itemsById(plan, refMap);
  // The first entry's own major: the person's major is the highest degree's, not the first's.
  const education = PROFILE.education.map((e, i) => (i === 0 ? { ...e, major: '数学' } : e));
  const profile = { ...PROFILE, education, internships: [{ company: 'x' }, { company: 'y' }] };
  const merged = mergePlan(fields, profile, plan, items, refMap);
  const brief = (a) => [a.op, a.source_ref ?? null, a.target?.wid ?? a.fieldId];
  assert.deepEqual(merged.actions.map(brief), [
    ['click', null, 'more'],
    ['add_entry', 'education[1]', 'add-edu'],
    ['add_entry', 'education[2]', 'add-edu'],
    ['fill', 'education[0].school', 's0'],
    ['fill', 'education[0].major', 'm0'],  // no item: the rules' exact match stands
  ]);
  assert.equal(merged.actions[0].after, 500);
  assert.equal(merged.actions[1].list, 'education');

  // An icon button counts the cards the executor saw.
  refMap.b2.icon = true;
  const icons = mergePlan(fields, profile, plan, items, refMap, { pageEntries: { awards: 1 } });
  assert.deepEqual(icons.actions.filter((a) => a.list === 'awards').map((a) => a.source_ref), ['awards[1]']);
  assert.deepEqual(mergePlan(fields, profile, plan, items, refMap, { noAdds: true }).actions.map(brief), [
    ['click', null, 'more'], ['fill', 'education[0].school', 's0'], ['fill', 'education[0].major', 'm0'],
  ]);
});

test('items of mapped list fields carry over to the fields of added entries', () => {
  const before = [field('s0', '学校名称', { section: '教育经历' }), field('n', '姓名')];
  const items = itemsById({
    fields: [{ ref: 'f1', op: 'fill', src: 'education[0].school' }, { ref: 'f2', op: 'fill', src: 'name' }, { ref: 'f9', op: 'skip' }],
  }, { f1: { fieldId: 's0' }, f2: { fieldId: 'n' } });
  assert.deepEqual([...items.keys()], ['s0', 'n']);
  const after = [
    ...before,
    field('s1', '学校名称', { section: '教育经历', entryIndex: 1 }),
    field('s2', '学校名称', { section: '教育经历', entryIndex: undefined }),
    field('x', '学校名称', { section: '实习经历', entryIndex: 1 }),
    field('n2', '姓名', { entryIndex: 1 }),
  ];
  const extended = extendItems(items, after);
  assert.deepEqual(extended.get('s1'), { ref: 'f1', op: 'fill', src: 'education[1].school', templated: true });
  assert.equal(extended.get('s2').src, 'education[0].school');
  assert.equal(extended.has('x'), false);
  assert.equal(extended.has('n2'), false);
  assert.equal(extended.get('s0'), items.get('s0'));
  assert.equal(items.has('s1'), false);
});

test('entry numbers are trusted only in titled sections whose labels occur equally often', () => {
  const fields = [
    field('a', '学校', { section: '教育经历' }), field('b', '学校', { section: '教育经历' }),
    field('c', '时间', { section: '实习' }), field('d', '时间', { section: '实习' }), field('e', '公司', { section: '实习' }),
    field('f', '姓名'),
    field('g', '学校', { section: '教育经历', hidden: true }),
  ];
  assert.deepEqual([...reliableSections(fields)], ['教育经历']);
});

test('cost of a usage record', () => {
  assert.equal(costCny({ in: 1_000_000, hit: 0, out: 0 }, false), 0.3 * 7.1);
  assert.equal(costCny({ in: 1_000_000, hit: 0, out: 0 }, true), 0.3 * 7.1 / 2);
  assert.equal(costCny({ in: 10, hit: 20, out: 0 }, false), (20 * 0.006 / 1e6) * 7.1);
  assert.equal(costCny({ in: 0, hit: 0, out: 1e6 }, false, { in_miss: 0, in_hit: 0, out: 2, usd_cny: 1 }), 2);
});
