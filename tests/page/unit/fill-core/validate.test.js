import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  isSubmitLike, isDropdownLike, validateAction, readBackMatches, formatCheck,
} from '../../../../src/page/fill-core/validate.js';

test('submit-like buttons: the type wins, entry actions pass, submit words block', () => {
  const cases = [
    [{ text: '提交申请' }, true],
    [{ text: '保存并 下一步' }, true],
    [{ text: '确认投递' }, true],
    [{ text: '申请' }, true],
    [{ text: '申请记录' }, false],
    [{ text: 'Next' }, true],
    [{ text: 'Next Step' }, true],
    [{ text: 'Confirm & Send' }, true],
    [{ text: 'Apply now' }, true],
    [{ text: '立即报名' }, true],
    [{ text: '+ 添加' }, false],
    [{ text: '保存本条' }, false],
    [{ text: '删除' }, false],
    [{ text: '取消' }, false],
    [{ text: '添加', type: 'SUBMIT' }, true],
    [{ text: '', cls: 'btn btn-apply' }, true],
    [{ text: '', id: 'submit_btn' }, true],
    [{ text: '', id: 'applyNow' }, false],
    [{ text: '保存', ariaLabel: 'form submit' }, true],
    [{ text: '保存' }, false],
    [null, false],
  ];
  for (const [button, want] of cases) assert.equal(isSubmitLike(button), want, JSON.stringify(button));
});

test('drop-down-like fields by kind or by page hints', () => {
  const cases = [
    [{ kind: 'select_popup' }, true],
    [{ kind: 'cascader' }, true],
    [{ kind: 'native_select' }, true],
    [{ kind: 'text', cls: 'ant-select-selection-search' }, true],
    [{ role: 'combobox' }, true],
    [{ ariaAutocomplete: 'list' }, true],
    [{ ariaAutocomplete: 'both' }, true],
    [{ cls: 'el-date-picker el-select' }, false],
    [{ cls: 'calendar-input', role: 'combobox' }, false],
    [{ kind: 'text', cls: 'playlist-name' }, false],
    [{ kind: 'text', cls: 'form-input' }, false],
    [null, false],
  ];
  for (const [field, want] of cases) assert.equal(isDropdownLike(field), want, JSON.stringify(field));
});

const PROFILE = {
  name: '张三', english_level: 'CET6', degree: '硕士', birth: '2000-01-02', phone: '【填：手机号】',
  education: [{ school: '甲大学' }, { school: '乙大学' }, { school: '丙大学' }],
  idcard: '330102200001021234',
};

test('validateAction refuses steps that are unsafe or not from the profile', () => {
  const text = { kind: 'text', label: '姓名' };
  const cases = [
    // [why, action, reason]
    ['no action', null, 'bad-action'],
    ['no op', { source_ref: 'name' }, 'bad-action'],
    ['submit target', { op: 'click', target: { text: '下一步' } }, 'blocked-submit'],
    ['open question', { op: 'fill', field: { kind: 'textarea', label: '你为什么选择我们' }, source_ref: 'name', value: '张三' }, 'free-text-never-filled'],
    ['Enter in a combobox', { op: 'key', key: 'Enter', field: { cls: 'x', role: 'combobox' } }, 'enter-on-dropdown-forbidden'],
    ['typing into a drop-down', { op: 'fill', field: { kind: 'select_popup' }, source_ref: 'name', value: '张三' }, 'fill-on-dropdown-forbidden'],
    ['no reference', { op: 'fill', field: text, value: '张三' }, 'missing-source_ref'],
    ['adding an entry the profile lacks', { op: 'add_entry', source_ref: 'education[3]' }, 'source_ref-not-found'],
    ['adding a non-entry', { op: 'add_entry', source_ref: 'name' }, 'source_ref-not-found'],
    ['a hint is no value', { op: 'fill', field: text, source_ref: 'phone', value: '【填：手机号】' }, 'source_ref-not-found'],
    ['a day the profile lacks', { op: 'fill', field: text, source_ref: 'education[0].school', value: '甲', transform: 'date:DD' }, 'transform-failed'],
    ['one character off', { op: 'fill', field: text, source_ref: 'name', value: '张三丰' }, 'value-not-from-source'],
    ['unformatted date', { op: 'fill', field: text, source_ref: 'birth', value: '2000-01-02', transform: 'date:YYYY' }, 'value-not-from-source'],
    ['another level', { op: 'select', source_ref: 'english_level', value: '大学英语四级' }, 'value-not-from-source'],
    ['a doctorate for a master\'s', { op: 'select', source_ref: 'degree', value: '博士研究生' }, 'value-not-from-source'],
    ['a map the value does not key', { op: 'select', source_ref: 'degree', value: '本科', optionMap: { 本科: '本科' } }, 'value-not-from-source'],
  ];
  for (const [why, action, reason] of cases) assert.deepEqual(validateAction(action, PROFILE), { ok: false, reason }, why);
});

test('validateAction lets mapped profile values and non-value steps pass', () => {
  const cases = [
    ['an Enter on a date picker', { op: 'key', key: 'Enter', field: { cls: 'ant-picker ant-select' } }],
    ['a click', { op: 'click', target: { text: '展开更多' } }],
    ['opening an open question\'s control', { op: 'open', field: { kind: 'text', label: '为什么选择我们' } }],
    ['a present entry', { op: 'add_entry', source_ref: 'education[2]', target: { text: '+ 添加' } }],
    ['exact text', { op: 'fill', field: { kind: 'text' }, source_ref: 'name', value: '张三' }],
    ['formatted date', { op: 'fill', field: { kind: 'text' }, source_ref: 'birth', value: '2000年1月', transform: 'date:YYYY年M月' }],
    ['synonym option', { op: 'select', source_ref: 'english_level', value: '大学英语六级' }],
    ['re-validated option text', { op: 'select', source_ref: 'degree', value: '研究生' }],
    ['AI option map', { op: 'select', source_ref: 'english_level', value: 'Level 6', optionMap: { CET6: 'Level 6' } }],
    ['year from a year list', { op: 'select', source_ref: 'birth', value: '2000年', transform: 'date:YYYY-MM-DD' }],
    ['derived value', { op: 'select', source_ref: 'nationality', value: '中国' }],
  ];
  for (const [why, action] of cases) assert.deepEqual(validateAction(action, PROFILE), { ok: true }, why);
});

test('readBackMatches compares by kind', () => {
  const cases = [
    [' 张三 ', '张三', undefined, true],
    ['张 三', '张三', undefined, true],
    ['张三', '张三丰', undefined, false],
    // The day is not compared.
    ['2020-09-01', '2020年9月', undefined, true],
    ['2020-09-01', '2020-10-01', undefined, false],
    ['2020.9', '2020-09', 'date', true],
    ['2020', '2020', 'date', true],
    ['2020-09', '', 'date', false],
    ['138 0013 8000', '138-0013-8000', undefined, true],
    ['+86 13800138000', '+86（138）00138000', 'phone', true],
    ['13800138000', '13800138001', undefined, false],
    ['硕士', '学历：硕士 ▾', 'select', true],
    ['硕士', '本科', 'display', false],
    ['硕士', '学历：硕士', undefined, false],
  ];
  for (const [expected, actual, kind, want] of cases) {
    assert.equal(readBackMatches(expected, actual, kind), want, `${expected} | ${actual} | ${kind}`);
  }
});

test('formatCheck rejects read-backs that do not look like the field\'s value', () => {
  const F = (label, extra = {}) => ({ label, placeholder: '', kind: 'text', ...extra });
  const cases = [
    // [field, ref, read-back, options, reason]
    [F('手机号'), 'phone', '', null, ''],
    [F('手机号'), 'phone', '+86 13800138000', null, ''],
    [F('手机号'), 'phone', '138-0013-8000', null, ''],
    [F('手机号'), 'phone', '13800', null, '手机号格式不对'],
    [F('区号'), 'phone_cc', '中国大陆 +86', null, ''],
    [F('区号'), 'phone_cc', '+852', null, ''],
    [F('国家/地区'), 'nation', '中国', null, ''],
    [F('区号'), 'phone_cc', '13800138000', null, '区号格式不对'],
    [F('邮箱'), 'email', 'zs@example.com', null, ''],
    [F('邮箱'), 'email', 'zs@example', null, '邮箱格式不对'],
    [F('身份证'), 'idcard', '33010220000102123X', null, ''],
    [F('证件号'), 'idcard', 'E1234567', null, ''],
    [F('身份证'), 'idcard', '3301', null, '证件号格式不对'],
    [F('身份证'), 'idcard', '张三', null, '证件号格式不对'],
    [F('学历'), 'degree', '硕士研究生', null, ''],
    [F('学历'), 'degree', 'Master', null, ''],
    [F('学历'), 'degree', '高中', null, '学历不是学历词表里的值'],
    [F('出生日期', { kind: 'date' }), 'birth', '2000-01-02', null, ''],
    [F('出生日期'), 'birth', '2000年1月', null, ''],
    [F('出生日期'), 'birth', '2000年1月2日', null, ''],
    [F('出生日期'), 'birth', '2000 / 1 / 2', null, ''],
    [F('月份'), 'education[0].start', '9月', null, ''],
    [F('月份'), 'education[0].end', 'Sep', null, ''],
    [F('出生日期'), 'birth', '2000年1月2号', null, '日期格式不对'],
    [F('开始时间'), 'education[0].start', '至今', null, '日期格式不对'],
    [F('学历', { kind: 'native_select' }), 'degree', '硕士', ['本科', '硕士'], ''],
    [F('城市', { kind: 'select_popup' }), 'city', '浙江 杭州市', ['杭州市'], ''],
    [F('城市', { kind: 'select_popup' }), 'city', '宁波', ['杭州市', ''], '回读值不在选项里'],
  ];
  for (const [field, ref, readBack, options, reason] of cases) {
    assert.equal(formatCheck(field, ref, readBack, options), reason, `${field.label} ${ref} ${readBack}`);
  }
});
