import { test } from 'node:test';
import assert from 'node:assert/strict';
import { relationRef } from '../../../../src/page/fill-core/relations.js';
import { buildPlan } from '../../../../src/page/fill-core/plan.js';

const FAMILY = [
  { relation: '父亲', name: '陈建国', employer: '汽轮机厂' },
  { relation: '母亲', name: '王丽华', employer: '第二中学' },
];

test('a label that names a family member takes that member\'s entry', () => {
  const cases = [
    // [label, ref, profile, expected]
    ['母亲姓名', 'family[0].name', { family: FAMILY }, 'family[1].name'],
    ['父亲工作单位', 'family[1].employer', { family: FAMILY }, 'family[0].employer'],
    ['妈妈的电话', 'family[0].phone', { family: FAMILY }, 'family[1].phone'],
    ['配偶姓名', 'family[0].name', { family: FAMILY }, null],
    ['姓名', 'family[1].name', { family: FAMILY }, 'family[1].name'],
    ['母亲姓名', 'emergency[0].name', { family: FAMILY }, 'emergency[0].name'],
  ];
  for (const [label, ref, profile, want] of cases) assert.equal(relationRef(ref, label, profile), want, label);
});

test('father and mother side by side, each labelled by relation, are planned from their own entries', () => {
  const F = (id, label, entryIndex = 0) => ({ id, label, placeholder: '', section: '家庭成员', kind: 'text', entryIndex });
  const fields = [F('f', '父亲姓名'), F('fw', '工作单位'), F('m', '母亲姓名'), F('mw', '工作单位', 1), F('s', '配偶姓名')];
  const plan = buildPlan(fields, { family: FAMILY }, {});
  const value = (id) => plan.actions.find((a) => a.fieldId === id)?.value;
  assert.deepEqual(['f', 'fw', 'm', 'mw', 's'].map(value), ['陈建国', '汽轮机厂', '王丽华', '第二中学', undefined]);
  assert.equal(plan.status.find((s) => s.id === 's').state, '不确定');
});
