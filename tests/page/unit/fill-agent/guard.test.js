// The guard and the identity filter: what the agent may type and click, whoever decided it, and
// what never leaves the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  guardAction, approveOptionClick, allowedTypeTexts,
} from '../../../../src/page/fill-agent/guard.js';
import { isIdentityTask, maskPII } from '../../../../src/page/fill-agent/identity.js';

const opts = (...texts) => texts.map((text, i) => ({ id: `o${i + 1}`, text }));
const verdict = (v) => (v.ok ? `ok${v.low ? ' low' : ''}${v.semantic ? ' semantic' : ''}${v.nav ? ' nav' : ''}` : v.reason);

test('typed texts come from the value: its items, its date numbers and shorter search terms', () => {
  assert.deepEqual(allowedTypeTexts({ kind: 'suggest', value: '浙江大学' }), ['浙江大学', '浙江']);
  assert.deepEqual(allowedTypeTexts({ kind: 'multi_suggest', value: ['上海市', '杭州'] }), ['上海市', '杭州', '上海']);
  assert.deepEqual(allowedTypeTexts({ kind: 'select', value: '某某科技有限公司' }), ['某某科技有限公司', '某某科技']);
  assert.deepEqual(allowedTypeTexts({ kind: 'date_panel', value: '1998-03' }), ['1998-03', '1998', '3']);
  assert.deepEqual(allowedTypeTexts({ kind: 'select', value: '县' }), ['县'], 'too short to shorten');
});

test('click approval by task kind', () => {
  const cases = [
    [{ kind: 'range_select', value: '18000' }, '15-20K', opts('10-15K', '15-20K'), 'ok low'],
    [{ kind: 'range_select', value: '30K' }, '30K-50K', opts('20K-30K', '30K-50K'), 'pick-mismatch'],
    [{ kind: 'range_select', value: '30K' }, '20K-30K', opts('20K-30K', '30K-50K'), 'ok low'],
    [{ kind: 'range_select', value: '5' }, '5', opts('5', '7'), 'ok'],
    [{ kind: 'select', value: '本科' }, '本科', opts('本科'), 'ok'],
    [{ kind: 'select', value: '北京' }, '北京市', opts('北京市'), 'ok low'],
    [{ kind: 'select', value: '北京' }, '北京市海淀区', opts('北京市海淀区'), 'pick-mismatch'],
    [{ kind: 'date_split', value: '2001-03-15' }, '3月', opts('3月'), 'ok'],
    [{ kind: 'date_split', value: '2001-03-15' }, '三月', opts('三月'), 'ok low'],
    [{ kind: 'date_split', value: '2001-03-15' }, '1999', opts('1999'), 'date-part-mismatch'],
    [{ kind: 'date_part', part: 'm', value: '3' }, '03', opts('03'), 'ok'],
    [{ kind: 'date_part', part: 'm', value: '3' }, 'Mar', opts('Mar'), 'ok low'],
    [{ kind: 'date_part', part: 'y', value: '2001' }, '2002年', opts('2002年'), 'date-mismatch'],
    [{ kind: 'date_panel', value: '1998-03' }, '1998', opts('1998'), 'ok'],
    [{ kind: 'date_panel', value: '1998-03' }, '2024 年', opts('2024 年'), 'date-mismatch'],
    [{ kind: 'date_panel', value: '1998-03' }, '三月', opts('三月'), 'ok low'],
    [{ kind: 'date_panel', value: '1998-03' }, '四月', opts('四月'), 'date-mismatch'],
    [{ kind: 'date_panel', value: '1998-08-16' }, '8', opts(...Array.from({ length: 31 }, (_, i) => String(i + 1))), 'day-grid'],
    [{ kind: 'suggest', value: '浙江大学' }, '浙江大学（Zhejiang University）', opts('浙江大学（Zhejiang University）'), 'ok low'],
    [{ kind: 'suggest', value: '浙江大学' }, '浙江大学城市学院', opts('浙江大学城市学院'), 'suggest-mismatch'],
    [{ kind: 'suggest', value: 'Peking University' }, 'Peking Union Medical College', opts('Peking Union Medical College'), 'suggest-mismatch'],
    [{ kind: 'multi_select', value: ['上海', '杭州'] }, '杭州', opts('杭州'), 'ok'],
    [{ kind: 'multi_select', value: ['上海', '杭州'] }, '南京', opts('南京'), 'suggest-mismatch'],
  ];
  for (const [task, text, options, want] of cases) {
    assert.equal(verdict(approveOptionClick(task, { op: 'click_option', text }, { options })), want, `${task.kind} ${text}`);
  }
});

test('the guard: nothing submit-like, known ops only, derived texts, observed candidates, a semantic claim only where it is safe', () => {
  const city = { kind: 'select', key: 'expected_city', label: '期望城市', value: '北京' };
  const obs = { options: opts('北京市', '确定', '首都', '北京经济技术开发区'), panelYear: null };
  const cases = [
    [null, city, 'bad-action'],
    [{ op: 42 }, city, 'bad-action'],
    [{ op: 'click_option', text: '确定' }, city, 'blocked-submit-like'],
    [{ op: 'type', text: '北京', label: '提交申请' }, city, 'blocked-submit-like'],
    [{ op: 'give_up', reason: '申请不了' }, city, 'ok'],
    [{ op: 'press_enter' }, city, 'unknown-op:press_enter'],
    [{ op: 'type', text: '北京' }, city, 'ok'],
    [{ op: 'type', text: '上海' }, city, 'type-text-not-allowed'],
    [{ op: 'click_option', text: '天津' }, city, 'not-a-candidate'],
    [{ op: 'click_option', text: '北京市' }, city, 'ok low'],
    [{ op: 'click_option', text: '首都' }, city, 'pick-mismatch'],
    [{ op: 'click_option', text: '首都', semantic: true }, city, 'ok low semantic'],
    [{ op: 'click_option', text: '北京经济技术开发区', semantic: true }, city, 'pick-mismatch'],
    [{ op: 'click_option', text: '首都', semantic: true }, { ...city, label: '家庭住址' }, 'pick-mismatch'],
    [{ op: 'click_option', text: '首都', semantic: true }, { ...city, kind: 'date_part', part: 'y' }, 'date-mismatch'],
    [{ op: 'click_pager', dir: 'up' }, city, 'bad-pager-dir'],
    [{ op: 'click_pager', dir: 'prev' }, city, 'ok'],
    [{ op: 'readback' }, city, 'ok'],
  ];
  for (const [action, task, want] of cases) assert.equal(verdict(guardAction(action, task, obs)), want, JSON.stringify(action));

  const range = { kind: 'range_select', value: '18000' };
  const buckets = { options: opts('10-15K', '15-20K', '面谈') };
  assert.equal(verdict(guardAction({ op: 'click_option', text: '面谈', semantic: true }, range, buckets)), 'pick-mismatch',
    'a range the bucket choice finds is never overruled by a claim');
  assert.equal(verdict(guardAction({ op: 'click_option', text: '面谈', semantic: true }, range, { options: opts('面谈', '其他') })),
    'ok low semantic');

  const cities = { kind: 'multi_select', key: 'expected_city', label: '期望城市', value: ['上海', '杭州'] };
  const chosen = { options: opts('上海', '浙江杭州'), tags: ['上海'] };
  assert.equal(verdict(guardAction({ op: 'click_option', text: '上海' }, cities, chosen)), 'already-chosen',
    'a second click would take a chosen item off');
  assert.equal(verdict(guardAction({ op: 'click_option', text: '上海', semantic: true }, cities, chosen)), 'already-chosen');
  assert.equal(verdict(guardAction({ op: 'click_option', text: '浙江杭州', semantic: true }, cities, chosen)), 'ok low semantic');

  const panel = { kind: 'date_panel', value: '1998-03' };
  const shown = { options: opts('2024 年', '一月'), panelYear: 2024 };
  assert.equal(verdict(guardAction({ op: 'click_option', text: '2024 年', nav: true }, panel, shown)), 'ok nav',
    'the header year opens the year list');
  assert.equal(verdict(guardAction({ op: 'click_option', text: '2024 年' }, panel, shown)), 'date-mismatch');
});

test('identity and contact tasks, and those about other people', () => {
  const cases = [
    [{ key: 'phone', label: '联系方式' }, true],
    [{ key: 'PHONE', label: '' }, true],
    [{ key: 'education[0].school', label: '学校' }, false],
    [{ key: 'emergency.name', label: '联系人' }, true],
    [{ key: 'references[1].employer', label: '单位' }, true],
    [{ key: 'family[0].relation', label: '关系' }, true],
    [{ key: 'expected_city', label: '紧急联系人所在城市' }, true],
    [{ key: 'expected_city', label: '期望工作地点' }, false],
    [{ key: 'custom', label: 'QQ号' }, true],
    [{ key: 'hukou', label: '家庭所在地' }, true],
    [{ key: 'idcard[0]', label: '' }, true],
    [null, true],
  ];
  for (const [task, want] of cases) assert.equal(isIdentityTask(task), want, JSON.stringify(task));
});

test('masking hides mobile numbers, identity numbers and e-mail addresses, and nothing else', () => {
  const cases = [
    ['电话 13812345678。', '电话 ‹隐›。'],
    ['+8613812345678', '‹隐›'],
    ['(+86) 138-1234-5678', '(+86) ‹隐›'],
    ['138 1234 5678', '‹隐›'],
    ['订单 213812345678', '订单 213812345678'],
    ['110101199003071234', '‹隐›'],
    ['11010119900307123X号', '‹隐›号'],
    ['a110101199003071234', 'a110101199003071234'],
    ['邮箱 lin.sample@example.com 谢谢', '邮箱 ‹隐› 谢谢'],
    ['5-8K / 前10%', '5-8K / 前10%'],
  ];
  for (const [text, want] of cases) assert.equal(maskPII(text), want, text);
});
