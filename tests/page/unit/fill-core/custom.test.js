import { test } from 'node:test';
import assert from 'node:assert/strict';
import { customNorm, customMatch, customEntries } from '../../../../src/page/fill-core/custom.js';

test('custom names normalise to one form', () => {
  const cases = [
    ['请输入您的驾照：', '驾照'],
    ['请输入驾驶证：', '驾驶证'],
    ['身高（必填）', '身高'],
    ['身高( 必填 )', '身高'],
    ['你的 GitHub', 'github'],
    ['ＰＯＲＴＦＯＬＩＯ＊', 'portfolio'],
    ['我的作品的链接', '我作品链接'],
    [null, ''],
  ];
  for (const [raw, want] of cases) assert.equal(customNorm(raw), want, raw);
});

test('only effective entries are numbered', () => {
  const profile = { custom: [{ name: '驾照', value: '' }, { name: '驾照', value: 'C1' }, ['x'], { name: '【填：问题】', value: 'y' }, { name: '视力', value: '5.0' }] };
  assert.deepEqual(customEntries(profile).map((e) => e.value), ['C1', '5.0']);
  assert.deepEqual(customMatch({ label: '驾照' }, profile), { ref: 'custom[0].value', confidence: 'high', name: '驾照' });
  assert.equal(customMatch({ label: '视力' }, profile).ref, 'custom[1].value');
  for (const p of [{}, { custom: 'x' }, null]) assert.deepEqual(customEntries(p), []);
});

test('custom entries match by equal name, then by synonym', () => {
  const profile = { custom: [{ name: '驾照', value: 'C1' }, { name: '驾驶证', value: 'C2' }, { name: '论文题目', value: 'T' }] };
  const cases = [
    [{ label: '请输入驾驶证：' }, { ref: 'custom[1].value', confidence: 'high', name: '驾驶证' }],
    [{ label: '驾驶执照' }, { ref: 'custom[0].value', confidence: 'low', name: '驾照' }],
    [{ label: '', placeholder: '请填写毕业论文' }, { ref: 'custom[2].value', confidence: 'low', name: '论文题目' }],
    // Containing each other is not enough, and groups never mix.
    [{ label: '驾照类型' }, null],
    [{ label: '论文' }, null],
    [{ label: '个人主页' }, null],
    [{ label: '请输入' }, null],
    [{ label: '' }, null],
    [{ label: '为什么需要驾照' }, null],
  ];
  for (const [f, want] of cases) assert.deepEqual(customMatch({ kind: 'text', ...f }, profile), want, f.label);
  assert.equal(customMatch({ label: '驾照' }, { custom: [{ name: '驾驶证', value: 'C2' }] }).confidence, 'low');
});
