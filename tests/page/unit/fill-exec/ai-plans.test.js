// The AI plan source of a fill: the form's plan, its merge on every scan, supplementary plans for
// fields that appear later, and the headline.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';

globalThis.window = globalThis;
globalThis.location = { host: 'jobs.example' };
await import('../../../../src/page/fill-core/index.js');
await import('../../../../src/page/fill-ai/index.js');
const { makeAiPlans } = await import('../../../../src/page/fill-exec/ai-plans.js');

const F = (id, label, section = '', extra = {}) => ({ id, label, placeholder: '', section, kind: 'text', entryIndex: 0, required: false, ...extra });
const PLANNING = {
  name: '赵六', hobby: '游泳', skills: 'Go 语言',
  education: [{ school: '一中', major: '物理' }, { school: '二中', major: '化学' }],
};
const FIRST = {
  fields: [F('n', '姓名'), F('h', '爱好'), F('s0', '学校名称', '教育经历')],
  page: {
    entries: { education: 1 },
    addButtons: {},
    buttons: [{ wid: 'add-edu', kind: 'add', text: '添加', sec: '教育经历', afterId: 's0' }],
  },
};
const PLAN = {
  lists: [{ list: 'education', add: 'b1' }],
  expand: [],
  fields: [{ ref: 'f1', op: 'fill', src: 'name' }, { ref: 'f2', op: 'fill', src: 'hobby' }, { ref: 'f3', op: 'fill', src: 'education[0].school' }],
};
const usage = { in: 1000, out: 200, hit: 0 };

// Answers plan requests in turn from `answers` (each a function of the request or a reply).
function stub(...answers) {
  const asked = [];
  window.__zindleAiStub = (p) => {
    if (p.op === 'cache-put') return { ok: true };
    asked.push(p);
    const a = answers.shift();
    return typeof a === 'function' ? a(p) : a;
  };
  return asked;
}

beforeEach(() => {
  delete window.__zindleAiStub;
  window.__zindleAiOn = true;
});

test('with AI off the rules plan alone and the headline says so', async () => {
  window.__zindleAiOn = false;
  const source = makeAiPlans(PLANNING);
  await source.start(FIRST);
  assert.deepEqual(source.plan(FIRST), __zindleCore.buildPlan(FIRST.fields, PLANNING, FIRST.page));
  assert.equal(source.headline(), 'AI 未启用，按规则填写。');
  assert.equal(await source.afterAdds(FIRST, new Set(), new Set()), null);
});

test('a failed plan request leaves the rules and names the reason', async () => {
  stub({ ok: false, msg: '请先在主窗口登录 Zindle' });
  const source = makeAiPlans(PLANNING);
  await source.start(FIRST);
  assert.equal(source.info.state, 'failed');
  assert.deepEqual(source.plan(FIRST), __zindleCore.buildPlan(FIRST.fields, PLANNING, FIRST.page));
  assert.equal(source.headline(), 'AI 计划不可用（请先在主窗口登录 Zindle），已按规则填写。');
});

test('the plan merges on every scan, adds its entries and counts its conflicts', async () => {
  const conflicting = { ...PLAN, fields: [{ ref: 'f1', op: 'fill', src: 'hobby' }, ...PLAN.fields.slice(1)] };
  stub({ ok: true, cached: false, text: JSON.stringify(conflicting), model: 'm', usage, cost_cny: 0.0123 });
  const source = makeAiPlans(PLANNING);
  await source.start(FIRST);
  const plan = source.plan(FIRST);
  assert.deepEqual(plan.actions.map((a) => [a.op, a.source_ref]), [
    ['add_entry', 'education[1]'], ['fill', 'hobby'], ['fill', 'education[0].school'],
  ]);
  assert.equal(plan.status.find((r) => r.id === 'n').reason, '规则（name）与 AI（hobby）不一致，未填');
  assert.equal(source.headline(), 'AI 计划：1 次调用，1000+200 token，约 ¥0.012；1 项与规则冲突已标「不确定」。');
  // The add names only its button; it gets the section from the page's own texts.
  const add = source.prepareAdd(plan.actions[0]);
  assert.deepEqual(add.target, { wid: 'add-edu', text: '添加', sec: '教育经历' });
  assert.equal(source.plan(FIRST, { noAdds: true }).actions.some((a) => a.op === 'add_entry'), false);
});

test('fields of added entries take the mapped items, new ones a supplementary plan, a failure a note', async () => {
  const first = { ...FIRST, fields: [...FIRST.fields, F('m0', '专业名称', '教育经历')] };
  const afterAdd = {
    fields: [...first.fields, F('s1', '学校名称', '教育经历', { entryIndex: 1 }), F('m1', '专业名称', '教育经历', { entryIndex: 1 }), F('x', '内部', '', { hidden: true })],
    page: FIRST.page,
  };
  const firstIds = new Set(first.fields.map((f) => f.id));
  const asked = stub(
    { ok: true, cached: true, text: JSON.stringify(PLAN), model: 'm', usage: { in: 0, out: 0, hit: 0 }, cost_cny: 0 },
    // The model sees the new field alone and puts it into the first entry.
    (p) => ({ ok: true, cached: false, text: JSON.stringify({ lists: [], expand: [], fields: [{ ref: 'f1', op: 'fill', src: 'education[0].major' }] }), model: 'm2', usage, cost_cny: 0.01 }),
  );
  const source = makeAiPlans(PLANNING);
  await source.start(first);
  source.rescanned(afterAdd);
  assert.equal(await source.afterAdds(afterAdd, firstIds, new Set()), null);
  assert.deepEqual(asked[1].outline.fields.map((f) => f.label), ['专业名称']);
  assert.deepEqual(asked[1].outline.buttons, []);
  const plan = source.plan(afterAdd, { noAdds: true });
  const refs = Object.fromEntries(plan.actions.map((a) => [a.fieldId, [a.source_ref, a.value, a.via]]));
  assert.deepEqual([refs.s1, refs.m1], [['education[1].school', '二中', 'ai'], ['education[1].major', '化学', 'ai']]);
  assert.deepEqual([source.info.calls, source.info.model, source.info.cached], [2, 'm2', true]);

  const failing = makeAiPlans(PLANNING);
  stub({ ok: true, cached: true, text: JSON.stringify(PLAN), usage }, { ok: false, msg: 'ai-timeout' });
  await failing.start(first);
  failing.rescanned(afterAdd);
  assert.deepEqual(await failing.afterAdds(afterAdd, firstIds, new Set(['m1'])), null);
  const later = { ...afterAdd, fields: [...afterAdd.fields, F('k1', '个人技能')] };
  const noted = await failing.afterAdds(later, firstIds, new Set());
  assert.deepEqual(noted, { ids: ['m1', 'k1'], note: '添加后出现的新字段，AI 补充计划失败（ai-timeout），按规则填写' });
  // Such fields are planned as the rules alone plan them, a loose match included; with a plan
  // that merely left a field out, that match would stay unfilled.
  const ruled = failing.plan(later, { noAdds: true });
  const loose = ruled.actions.find((a) => a.fieldId === 'k1');
  assert.deepEqual([loose?.value, loose?.confidence], ['Go 语言', 'medium']);
});

test('a dialog\'s fields are planned afresh and pointed at the dialog\'s entry', async () => {
  const dialogFields = [F('ds', '学校名称', '教育经历', { regionEntry: 1, entryIndex: 1 }), F('dm', '专业', '教育经历', { regionEntry: 1, entryIndex: 1 })];
  const inDialog = { fields: [...FIRST.fields, ...dialogFields], page: FIRST.page };
  stub(
    { ok: true, cached: false, text: JSON.stringify(PLAN), usage },
    { ok: true, cached: false, text: JSON.stringify({ lists: [], expand: [], fields: [{ ref: 'f2', op: 'fill', src: 'education[0].major' }] }), usage },
  );
  const source = makeAiPlans(PLANNING);
  await source.start(FIRST);
  source.prepareAdd({ op: 'add_entry', source_ref: 'education[1]', list: 'education', target: { wid: 'add-edu', text: '添加' } });
  assert.equal(await source.forDialog(inDialog, dialogFields, 1), null);
  const plan = source.plan(inDialog, { noAdds: true });
  const byField = Object.fromEntries(plan.actions.map((a) => [a.fieldId, a.source_ref]));
  assert.deepEqual([byField.ds, byField.dm], ['education[1].school', 'education[1].major']);
});
