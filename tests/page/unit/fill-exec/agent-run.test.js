// The agent's lines of the review: its headline, the overflow note, and model steps that start
// off when the plan request met a quota.
import { test } from 'node:test';
import assert from 'node:assert/strict';

globalThis.window = globalThis;
await import('../../../../src/page/fill-agent/index.js');
const { makeAgent, agentHeadline, overflowNote, MISSES_REASON } = await import('../../../../src/page/fill-exec/agent-run.js');

test('the headline says what the model steps cost, and why they stopped', () => {
  const stats = (extra) => ({ calls: 0, cost: 0, disabled: '', ...extra });
  const cases = [
    [stats(), false, ''],
    [stats({ calls: 3, cost: 0.0061 }), false, '逐栏 AI：3 步，约 ¥0.006。'],
    [stats({ calls: 7, cost: 0.02, disabled: MISSES_REASON }), true, '逐栏 AI：7 步，约 ¥0.020。逐栏 AI 已停用（连续 3 栏无进展），其余按规则。'],
    [stats({ disabled: `额度${'满'.repeat(40)}` }), true, `逐栏 AI 已停用（额度${'满'.repeat(28)}），其余按规则。`],
  ];
  for (const [s, during, want] of cases) assert.equal(agentHeadline(s, during), want, JSON.stringify(s));
});

test('the overflow note names the values left out and the page\'s maximum', () => {
  assert.equal(overflowNote(['南京', '苏州'], 2), '档案还有 2 个未填（页面最多 2 个）：南京、苏州');
  assert.equal(overflowNote(['南京'], undefined), '档案还有 1 个未填（页面最多 ? 个）：南京');
});

test('model steps are there only with AI on, and start off after a quota-like plan failure', () => {
  const cases = [
    [false, { state: 'off' }, null],
    [true, { state: 'ok' }, ''],
    [true, { state: 'failed', reason: '服务器 HTTP 500' }, ''],
    [true, { state: 'failed', reason: 'AI 填写次数用完了或太频繁，稍后再试' }, 'AI 填写次数用完了或太频繁，稍后再试'],
    [true, { state: 'failed', reason: '请先在主窗口登录 Zindle' }, '请先在主窗口登录 Zindle'],
  ];
  for (const [on, ai, disabled] of cases) {
    window.__zindleAI = on ? {} : undefined;
    window.__zindleAiOn = on;
    const agent = makeAgent({ raw: {}, ai });
    assert.equal(agent.stats.disabled, disabled ?? '', JSON.stringify(ai));
    // A fill that started with model steps off says so in the plan's line, not again here.
    assert.equal(agent.headline(), '');
    assert.deepEqual(agent.info, {
      fields: 0, ok: 0, steps: 0, calls: 0, cost: 0, disabled: disabled ?? '', ms: 0, errors: 0,
    });
  }
});
