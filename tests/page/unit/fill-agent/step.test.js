// Model steps: the request that leaves the page, the parsing of the answer, and the hybrid
// decision that asks only when the rules are stuck, within its budget.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildStepRequest, parseStepResponse } from '../../../../src/page/fill-agent/step.js';
import { makeHybridDecide, newStats } from '../../../../src/page/fill-agent/hybrid.js';

const opts = (...texts) => texts.map((text, i) => ({ id: `o${i + 1}`, text }));

test('a step request is masked, bounded and names the kind; an identity task gets none', () => {
  const long = '长'.repeat(100);
  const task = {
    key: 'expected_city', label: `期望城市 ${long}`, sec: '求职意向', ph: '联系 13812345678', kind: 'multi_select',
    value: Array.from({ length: 30 }, (_, i) => `城${i}`), max: 3,
  };
  const obs = {
    inputValue: 'lin@example.com', shown: '上海', tags: ['上海'], options: Array.from({ length: 60 }, (_, i) => ({ id: `o${i + 1}`, text: `城${i}` })),
    panelYear: null,
  };
  const history = Array.from({ length: 12 }, (_, i) => ({ action: { op: 'click_option', id: `o${i}`, text: `城${i}` }, ok: i % 2 === 0, reason: i % 2 ? 'option-not-found' : '' }));
  const req = buildStepRequest(task, obs, history, { items: ['上海'] });
  assert.equal([...req.field.label].length, 60);
  assert.equal(req.field.kind, 'multi_select');
  assert.equal(req.field.ph, '联系 ‹隐›');
  assert.deepEqual([req.goal.value, req.goal.items.length, req.goal.max, req.goal.done, req.goal.part], [null, 20, 3, ['上海'], null]);
  assert.deepEqual([req.obs.input, req.obs.options.length, req.obs.changed, req.obs.panel_year], ['‹隐›', 50, '出现 50 个候选', null]);
  assert.equal(req.history.length, 8);
  assert.deepEqual(req.history.at(-1), { op: 'click_option', ok: false, text: '城11', id: 'o11', reason: 'option-not-found' });
  assert.ok(Buffer.byteLength(JSON.stringify(req)) < 16384);

  const part = buildStepRequest({ key: 'birth', kind: 'date_part', value: '3', part: 'm' }, {}, [], {});
  assert.deepEqual([part.field.kind, part.goal.part, part.goal.value, part.goal.items], ['date_part', 'm', '3', null]);
  assert.equal(buildStepRequest({ key: 'x', kind: 'date_panel', value: '2001-03' }).field.kind, 'date');
  assert.equal(buildStepRequest({ key: 'phone', kind: 'select', value: '13812345678' }, obs), null);
  assert.equal(buildStepRequest({ key: 'city', label: '紧急联系人', kind: 'select', value: '北京' }, obs), null);
});

test('step answers: the native reply, a fenced text, an id that must be observed, members kept per op', () => {
  const obs = { options: opts('北京', '上海') };
  const cases = [
    [{ ok: true, text: '{"op":"open"}' }, { op: 'open' }],
    [{ ok: true, text: '好的：\n```json\n{"op":"click_option","id":"o2","text":"乱写","semantic":true}\n```\n以上。' },
      { op: 'click_option', id: 'o2', text: '上海', semantic: true }],
    [{ action: { op: 'click_option', id: 1 } }, null],
    [{ action: { op: 'click_option', id: 'o9' } }, null],
    [{ action: { op: ' type ', text: '北京', id: 'o1', dir: 'prev' } }, { op: 'type', text: '北京' }],
    [{ action: { op: 'type', text: '' } }, null],
    [{ action: { op: 'click_pager', dir: 'back' } }, null],
    [{ action: { op: 'click_pager', dir: 'next' } }, { op: 'click_pager', dir: 'next' }],
    [{ action: { op: 'read_panel' } }, null],
    [{ action: { op: 'give_up', reason: 'x'.repeat(100), semantic: 'yes' } }, { op: 'give_up', reason: 'x'.repeat(80) }],
    [{ ok: true, text: 'no json here' }, null],
    [{ ok: true, text: '{"op": "open",}' }, null],
    ['{"op":"blur"}', { op: 'blur' }],
    [null, null],
  ];
  for (const [reply, want] of cases) assert.deepEqual(parseStepResponse(reply, obs), want, JSON.stringify(reply));
});

// A step function that answers from a list and records the requests.
function scripted(answers) {
  const requests = [];
  const step = async (req) => {
    requests.push(req);
    const a = answers.length > 1 ? answers.shift() : answers[0];
    return typeof a === 'function' ? a(req) : a;
  };
  return { step, requests };
}

const task = { key: 'expected_salary', label: '期望月薪', kind: 'range_select', value: '18000' };
const obs = { options: opts('面谈', '其他'), tags: [], inputValue: '', shown: '', panelYear: null };
const stuck = () => ({ op: 'click_option', text: '', reason: 'no-bucket', origin: 'rule' });
const sure = () => ({ op: 'open', origin: 'rule' });
const reply = (action, extra = {}) => ({ ok: true, text: JSON.stringify(action), usage: { in: 100, out: 10 }, cost_cny: 0.002, ...extra });

test('the hybrid asks only when the rules are stuck, and takes a model give-up as advice', async () => {
  const { step, requests } = scripted([reply({ op: 'click_option', id: 'o1', semantic: true })]);
  const decide = makeHybridDecide(step);
  assert.deepEqual(await decide({ obs, task, history: [], rule: sure }), { op: 'open', origin: 'rule' });
  assert.equal(requests.length, 0, 'a sure rule step asks nothing');
  const picked = await decide({ obs, task, history: [{ action: { op: 'open' }, ok: true }], rule: stuck });
  assert.deepEqual(picked, { op: 'click_option', id: 'o1', text: '面谈', semantic: true, origin: 'model' });
  const after = await decide({ obs, task, history: [{ action: { op: 'open' }, ok: false, reason: 'x' }], rule: sure });
  assert.equal(after.origin, 'model', 'after a failed step even a sure rule step is checked with the model');
  assert.deepEqual([decide.stats.calls, decide.stats.tokensIn, decide.stats.tokensOut, decide.stats.cost.toFixed(3), decide.budget.left],
    [2, 200, 20, '0.004', 148]);

  const advice = makeHybridDecide(scripted([reply({ op: 'give_up' })]).step);
  assert.deepEqual(await advice({ obs, task, history: [], rule: stuck }), stuck());
  const always = makeHybridDecide(scripted([reply({ op: 'blur' }), reply({ op: 'give_up' })]).step, { mode: 'always' });
  assert.deepEqual(await always({ obs, task, history: [], rule: sure }), { op: 'blur', origin: 'model' });
  assert.deepEqual(await always({ obs, task, history: [], rule: sure }), sure(), 'asked first, the model still only advises a give-up');
  const identity = scripted([reply({ op: 'blur' })]);
  assert.deepEqual(await makeHybridDecide(identity.step)({ obs, task: { ...task, key: 'phone' }, history: [], rule: stuck }), stuck());
  assert.equal(identity.requests.length, 0, 'an identity task is never asked about');
});

test('four questions per field, a budget for the whole fill, a time-out per question', async () => {
  const { step, requests } = scripted([reply({ op: 'blur' })]);
  const budget = { left: 6 };
  const decide = makeHybridDecide(step, { budget });
  const other = { ...task, key: 'rank_pct' };
  for (let i = 0; i < 5; i++) await decide({ obs, task, history: [], rule: stuck });
  assert.equal(requests.length, 4, 'a fifth question for the same field is not sent');
  for (let i = 0; i < 3; i++) await decide({ obs, task: other, history: [], rule: stuck });
  assert.deepEqual([requests.length, budget.left, decide.stats.disabled], [6, 0, 'budget']);

  const slow = makeHybridDecide(() => new Promise(() => {}), { timeoutMs: 30 });
  assert.deepEqual(await slow({ obs, task, history: [], rule: stuck }), stuck());
  assert.deepEqual([slow.stats.errors, slow.stats.calls, slow.stats.disabled], [1, 1, '']);
  const broken = makeHybridDecide(async () => { throw new Error('boom'); });
  assert.deepEqual(await broken({ obs, task, history: [], rule: stuck }), stuck());
  const nonsense = makeHybridDecide(async () => reply({ op: 'dance' }));
  await nonsense({ obs, task, history: [], rule: stuck });
  assert.equal(nonsense.stats.errors, 1);
});

test('a quota-like failure switches model steps off for every later field; other failures do not', async () => {
  const cases = [
    ['AI 填写次数用完了或太频繁，稍后再试', 'AI 填写次数用完了或太频繁，稍后再试'],
    ['服务器 HTTP 429', '服务器 HTTP 429'],
    ['step-rate', 'step-rate'],
    ['额度已用完', '额度已用完'],
    ['model is off today', 'model is off today'],
    ['offline', ''],
    ['服务器 HTTP 500', ''],
  ];
  for (const [msg, disabled] of cases) {
    const stats = newStats();
    const { step, requests } = scripted([{ ok: false, msg }]);
    const decide = makeHybridDecide(step, { stats });
    await decide({ obs, task, history: [], rule: stuck });
    await decide({ obs, task: { ...task, key: 'rank' }, history: [], rule: stuck });
    assert.equal(stats.disabled, disabled, msg);
    assert.equal(requests.length, disabled ? 1 : 2, msg);
  }
});
