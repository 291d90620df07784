// The executor's side of the AI plan: the native round trip, the plan round and what a plan
// adds to the review.
import { test, mock, beforeEach } from 'node:test';
import assert from 'node:assert/strict';

// A page as far as the request code touches one: hook frames go into `frames`.
const frames = [];
globalThis.window = globalThis;
globalThis.location = { host: 'jobs.example:8080' };
globalThis.document = {
  documentElement: { appendChild: (f) => frames.push(f) },
  createElement: () => {
    const frame = { attrs: {}, style: {}, removed: false };
    frame.setAttribute = (k, v) => { frame.attrs[k] = v; };
    frame.remove = () => { frame.removed = true; };
    return frame;
  },
};
await import('../../../../src/page/fill-core/index.js');
await import('../../../../src/page/fill-ai/index.js');
const {
  aiCall, aiDone, requestPlan, aiHeadline, supplementFailedNote, takeSupplement, repointDialogItems, addSupplementInfo,
  MAX_PAYLOAD_CHARS,
} = await import('../../../../src/page/fill-exec/ai-request.js');

const FIELDS = [
  { id: 'w1', label: '姓名', section: '基本信息', kind: 'text', entryIndex: 0 },
  { id: 'w2', label: '学校名称', section: '教育经历', kind: 'text', entryIndex: 0 },
];
const PROFILE = { name: '王五', education: [{ school: '某大学' }] };
const GOOD = JSON.stringify({ lists: [], expand: [], fields: [{ ref: 'f1', op: 'fill', src: 'name' }, { ref: 'f2', op: 'fill', src: 'education[0].school' }] });
const BAD = JSON.stringify({ lists: [], expand: [], fields: [{ ref: 'f1', op: 'fill', src: 'phone' }, { ref: 'f2', op: 'fill', src: 'education[3].school' }] });
const usage = { in: 100, out: 20, hit: 10 };

// Answers every request from a queue of replies; `sent` records what the page asked.
function stub(...replies) {
  const sent = [];
  window.__zindleAiStub = (payload) => {
    sent.push(payload);
    return payload.op === 'cache-put' ? { ok: true } : replies.shift();
  };
  return sent;
}

beforeEach(() => {
  delete window.__zindleAiStub;
  window.__zindleAiOn = true;
  frames.length = 0;
});

test('a request travels in the fragment of a hook frame and is answered by id', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const payload = { op: 'plan', note: '中文 & #' };
  const first = aiCall(payload);
  const second = aiCall({ op: 'plan' });
  assert.equal(frames.length, 2);
  const url = frames[0].src;
  assert.match(url, /^\/__desktop_hook__\?action=ai-plan&id=\d+#/);
  assert.deepEqual(JSON.parse(decodeURIComponent(url.split('#')[1])), payload);
  assert.equal(frames[0].attrs['data-zindle-ui'], '1');
  const id = Number(/id=(\d+)/.exec(url)[1]);
  aiDone(id + 99, { ok: true, text: 'stray' });
  aiDone(id, { ok: true, text: 'x' });
  aiDone(String(id + 1), undefined);
  assert.deepEqual(await first, { ok: true, text: 'x' });
  assert.deepEqual(await second, { ok: false, msg: 'empty' });
  t.mock.timers.tick(3000);
  assert.ok(frames.every((f) => f.removed));

  const silent = aiCall({ op: 'plan' });
  const silentId = Number(/id=(\d+)/.exec(frames[2].src)[1]);
  t.mock.timers.tick(89999);
  let settled = false;
  silent.then(() => { settled = true; });
  await Promise.resolve();
  assert.equal(settled, false);
  t.mock.timers.tick(1);
  assert.deepEqual(await silent, { ok: false, msg: 'ai-timeout' });
  aiDone(silentId, { ok: true });  // too late: ignored
});

test('without AI switched on nothing is asked', async () => {
  window.__zindleAiOn = false;
  const { plan, info } = await requestPlan(FIELDS, { buttons: [] }, PROFILE);
  assert.equal(plan, null);
  assert.equal(info.state, 'off');
  assert.equal(frames.length, 0);
  assert.equal(aiHeadline(info), 'AI 未启用，按规则填写。');
});

test('plan rounds: one fresh request for a stale cached plan, one repair for a bad fresh one, a store for every fresh plan', async () => {
  const cases = [
    {
      why: 'fresh and valid',
      replies: [{ ok: true, cached: false, text: GOOD, model: 'm1', usage, cost_cny: 0.01 }],
      ops: ['plan', 'cache-put'], state: 'ok', cached: false, calls: 1,
    },
    {
      why: 'cached and valid',
      replies: [{ ok: true, cached: true, text: GOOD, model: 'm1', usage: { in: 0, out: 0, hit: 0 }, cost_cny: 0 }],
      ops: ['plan'], state: 'ok', cached: true, calls: 1,
    },
    {
      why: 'cached but stale',
      replies: [{ ok: true, cached: true, text: BAD, usage: { in: 0, out: 0, hit: 0 } }, { ok: true, cached: false, text: GOOD, model: 'm2', usage }],
      ops: ['plan', 'plan:nocache', 'cache-put'], state: 'ok', cached: false, calls: 2,
    },
    {
      why: 'cached, stale, and the fresh call fails',
      replies: [{ ok: true, cached: true, text: BAD, usage: { in: 0, out: 0, hit: 0 } }, { ok: false, msg: '连不上服务器' }],
      ops: ['plan', 'plan:nocache'], state: 'invalid', cached: false, calls: 1,
    },
    {
      why: 'fresh, invalid, repaired',
      replies: [{ ok: true, cached: false, text: BAD, usage }, { ok: true, cached: false, text: GOOD, usage }],
      ops: ['plan', 'plan:repair', 'cache-put'], state: 'ok', cached: false, calls: 2,
    },
    {
      why: 'fresh, invalid, repair is no JSON',
      replies: [{ ok: true, cached: false, text: BAD, usage }, { ok: true, cached: false, text: 'sorry', usage }],
      ops: ['plan', 'plan:repair'], state: 'invalid', cached: false, calls: 2,
    },
    {
      why: 'refused',
      replies: [{ ok: false, msg: 'AI 调用太频繁，稍后再试' }],
      ops: ['plan'], state: 'failed', cached: false, calls: 0,
    },
  ];
  for (const c of cases) {
    const sent = stub(...c.replies);
    const { plan, info, refMap, outline } = await requestPlan(FIELDS, { buttons: [] }, PROFILE);
    const ops = sent.map((p) => p.op + (p.nocache ? ':nocache' : '') + (p.repair ? ':repair' : ''));
    assert.deepEqual(ops, c.ops, c.why);
    assert.deepEqual([info.state, info.cached, info.calls], [c.state, c.cached, c.calls], c.why);
    assert.equal(plan !== null, c.state === 'ok', c.why);
    assert.deepEqual(refMap.f2, { fieldId: 'w2' }, c.why);
    for (const p of sent) {
      assert.deepEqual([p.host, p.outline, p.schema.lists.education.count], ['jobs.example:8080', outline, 1], c.why);
      assert.ok(!JSON.stringify(p).includes('王五') && !JSON.stringify(p).includes('某大学'), c.why);
    }
    if (c.state === 'invalid') assert.match(info.reason, /^f1: src 不在档案结构里 phone；f2: src 不在档案结构里 education\[3\]\.school$/, c.why);
    if (c.state === 'failed') assert.equal(aiHeadline(info), 'AI 计划不可用（AI 调用太频繁，稍后再试），已按规则填写。');
    const put = sent.find((p) => p.op === 'cache-put');
    if (put) assert.deepEqual([put.plan, put.fp], [plan, sent[0].fp], c.why);
  }
  const sent = stub({ ok: true, cached: false, text: BAD, usage }, { ok: true, text: GOOD, usage });
  await requestPlan(FIELDS, { buttons: [] }, PROFILE);
  assert.deepEqual(sent[1].repair, { prev: BAD, errors: ['f1: src 不在档案结构里 phone', 'f2: src 不在档案结构里 education[3].school'] });
});

test('an outline or a request over the desktop side\'s limits is never sent', async () => {
  const many = (n) => Array.from({ length: n }, (_, i) => ({ id: `w${i}`, label: `字段${i}`, section: '', kind: 'text', entryIndex: 0 }));
  const adds = (n) => Array.from({ length: n }, (_, i) => ({ wid: `b${i}`, kind: 'add', text: '添加', sec: `栏目${i}` }));
  const cases = [
    { why: '600 fields and 100 buttons', fields: many(600), buttons: adds(100), sent: 2 },
    { why: '601 fields', fields: many(601), buttons: [], sent: 0 },
    { why: '101 buttons', fields: FIELDS, buttons: adds(101), sent: 0 },
  ];
  for (const c of cases) {
    const sent = stub({ ok: true, cached: false, text: GOOD, usage });
    const { info } = await requestPlan(c.fields, { buttons: c.buttons }, PROFILE);
    assert.equal(sent.length, c.sent, c.why);
    if (!c.sent) assert.equal(aiHeadline(info), 'AI 计划不可用（outline-too-big），已按规则填写。', c.why);
  }

  // Long labels make a request of any size: one character over the limit, nothing leaves the page.
  delete window.__zindleAiStub;
  const sized = (chars) => ({ op: 'plan', pad: 'x'.repeat(chars - encodeURIComponent(JSON.stringify({ op: 'plan', pad: '' })).length) });
  const within = aiCall(sized(MAX_PAYLOAD_CHARS));
  assert.equal(frames.length, 1);
  assert.equal(frames[0].src.split('#')[1].length, MAX_PAYLOAD_CHARS);
  aiDone(Number(/id=(\d+)/.exec(frames[0].src)[1]), { ok: true });
  await within;
  assert.deepEqual(await aiCall(sized(MAX_PAYLOAD_CHARS + 1)), { ok: false, msg: 'payload-too-big' });
  assert.equal(frames.length, 1);
});

test('the headline line and the notes of a fill with AI', () => {
  const info = { state: 'ok', cached: true, calls: 2, in: 1200, out: 340, cost: 0.00456, reason: '' };
  assert.equal(aiHeadline(info), 'AI 计划（缓存命中）：2 次调用，1200+340 token，约 ¥0.005。');
  assert.equal(aiHeadline({ ...info, cached: false }, 3), 'AI 计划：2 次调用，1200+340 token，约 ¥0.005；3 项与规则冲突已标「不确定」。');
  assert.equal(aiHeadline({ state: 'invalid', reason: '' }), 'AI 计划不可用（invalid），已按规则填写。');
  assert.equal(supplementFailedNote(''), '添加后出现的新字段，AI 补充计划失败，按规则填写');
  assert.equal(supplementFailedNote('x'.repeat(70)), `添加后出现的新字段，AI 补充计划失败（${'x'.repeat(60)}），按规则填写`);
  const total = addSupplementInfo({ calls: 1, in: 10, out: 2, hit: 0, cost: 0.1, model: 'a' }, { calls: 1, in: 5, out: 1, hit: 1, cost: 0.05, model: 'b' });
  assert.deepEqual(total, { calls: 2, in: 15, out: 3, hit: 1, cost: 0.15000000000000002, model: 'b' });
});

test('a supplementary plan fills gaps, pointed at the entry the field belongs to', () => {
  const fields = [
    { id: 'd1', label: '学校', section: '教育经历', entryIndex: 0, regionEntry: 2 },
    { id: 'r1', label: '公司', section: '实习经历', entryIndex: 1 },
    { id: 'u1', label: '公司', section: '', entryIndex: 1 },
    { id: 'x', label: '姓名', section: '' },
  ];
  const refMap = { f1: { fieldId: 'd1' }, f2: { fieldId: 'r1' }, f3: { fieldId: 'u1' }, f4: { fieldId: 'x' }, f5: { fieldId: 'gone' } };
  const had = new Map([['x', { ref: 'old', op: 'fill', src: 'name' }]]);
  const plan = {
    fields: [
      { ref: 'f1', op: 'fill', src: 'education[0].school' },
      { ref: 'f2', op: 'fill', src: 'internships[0].company' },
      { ref: 'f3', op: 'fill', src: 'internships[0].company' },
      { ref: 'f4', op: 'fill', src: 'english_name' },
      { ref: 'f5', op: 'skip' },
    ],
  };
  const items = takeSupplement(had, plan, refMap, fields);
  assert.deepEqual([...items].map(([id, item]) => [id, item.src]), [
    ['x', 'name'], ['d1', 'education[2].school'], ['r1', 'internships[1].company'], ['u1', 'internships[0].company'],
  ]);
  const repointed = repointDialogItems(items, ['d1', 'r1'], 'education', 4);
  assert.deepEqual([repointed.get('d1').src, repointed.get('r1').src], ['education[4].school', 'internships[1].company']);
});
