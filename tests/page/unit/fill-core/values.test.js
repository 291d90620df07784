import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  synNorm, synGroupOf, synSameGroup, canon, matchOption, hintMatch, uninformative,
} from '../../../../src/page/fill-core/values.js';
import {
  formatDate, dateNumEquiv, matchDateOption, mappedValue,
} from '../../../../src/page/fill-core/dates.js';

test('synNorm ignores width, case, blanks and joining marks', () => {
  for (const t of ['CET-6', 'ＣＥＴ６', 'cet 6', 'C.E.T_6', '（CET）6']) assert.equal(synNorm(t), 'cet6', t);
  assert.equal(synNorm(null), '');
});

test('synonym groups: each mode, and ambiguity leaves a text without a group', () => {
  const cases = [
    ['degree', '博士研究生', '博士'],
    ['degree', '硕士研究生', '硕士'],
    ['degree', '研究生', '硕士'],
    ['degree', 'Master of Science', '硕士'],
    ['degree', '大学本科', '本科'],
    ['degree', '高中', null],
    ['english_level', '大学英语六级', 'CET6'],
    ['english_level', '英语专业四级', 'TEM4'],
    ['english_level', '专业英语四级', 'TEM4'],
    ['english_level', 'CET-4', 'CET4'],
    // Two words of equal length from two groups: neither.
    ['english_level', '四级/六级', null],
    ['english_level', '', null],
    ['nationality', '中华人民共和国', '中国'],
    ['nationality', 'China', '中国'],
    // Exact mode: a region whose name begins like the country is not the country.
    ['nationality', '中国香港', null],
    ['nationality', '中国台湾', null],
    ['gender', '男', null],
  ];
  for (const [key, text, want] of cases) assert.equal(synGroupOf(key, text), want, `${key} ${text}`);
  assert.equal(synSameGroup('english_level', 'CET6', '大学英语六级'), true);
  assert.equal(synSameGroup('english_level', 'CET4', '大学英语六级'), false);
  assert.equal(synSameGroup('english_level', '托福', '雅思'), false);
  assert.equal(synSameGroup('education[0].degree', '硕士', '硕士研究生'), true);
});

test('canon gives the enumeration value a text means', () => {
  const cases = [
    ['degree', '硕士', '硕士'],
    ['degree', '硕士研究生', '硕士'],
    ['degree', '博士研究生', '博士'],
    ['education[1].degree', '学士', '本科'],
    ['english_level', 'CET-6', 'CET6'],
    ['english_level', '大学英语四级', 'CET4'],
    ['gender', 'male', '男'],
    ['gender', 'Female', '女'],
    ['political', '预备党员', '中共预备党员'],
    ['political', '党员', '中共党员'],
    ['marital', 'unmarried', 'unmarried'],
    ['school', '浙江大学', '浙江大学'],
  ];
  for (const [ref, value, want] of cases) assert.equal(canon(ref, value), want, `${ref} ${value}`);
});

test('matchOption: equal, synonym, enumeration word, single containment', () => {
  const pick = (ref, value, options) => matchOption(ref, value, options);
  const cases = [
    // [ref, value, options, option or null, low]
    ['degree', '硕士', ['博士研究生', '硕士研究生', '本科'], '硕士研究生', true],
    ['degree', '本科', [' 本科 ', '硕士'], ' 本科 ', false],
    ['english_level', 'CET-6', ['大学英语四级', '大学英语六级', '专业英语八级'], '大学英语六级', true],
    ['english_level', 'CET6', ['六级', '大学英语六级'], '大学英语六级', true],
    ['english_level', 'CET6', ['CET-6', '大学英语六级'], 'CET-6', true],
    ['gender', '男', ['女性', '男性'], '男性', false],
    ['gender', '男', ['Female', 'Male'], 'Male', false],
    ['gender', '女', ['Male', 'Female'], 'Female', false],
    ['political', '中共党员', ['中共预备党员', '党员'], '党员', false],
    ['school', '浙江大学', ['浙江大学（玉泉校区）', '清华大学'], '浙江大学（玉泉校区）', false],
    ['city', '杭州市', ['北京', '杭州'], '杭州', false],
  ];
  for (const [ref, value, options, option, low] of cases) {
    assert.deepEqual(pick(ref, value, options), { option, low }, `${ref} ${value}`);
  }
});

test('matchOption chooses nothing when it cannot be sure', () => {
  const cases = [
    // A master's never becomes a doctorate, and no later step may overturn that.
    ['degree', '硕士', ['博士研究生', '本科']],
    ['english_level', 'CET4', ['大学英语六级', '专业英语四级']],
    ['nationality', '中国', ['中国香港', '中国澳门', '其他']],
    // Contained in two options: uncertain.
    ['school', '浙江大学', ['浙江大学（玉泉）', '浙江大学（紫金港）']],
    ['school', '浙江大学', []],
    ['school', '', ['浙江大学']],
    ['marital', '已婚', ['Unmarried']],
  ];
  for (const [ref, value, options] of cases) assert.equal(matchOption(ref, value, options), null, `${ref} ${value}`);
});

test('hintMatch allows a differing option only when it means the value', () => {
  const cases = [
    ['degree', '硕士', '研究生', true],
    ['degree', '硕士', '博士研究生', false],
    ['degree', '本科', '学士学位', true],
    ['english_level', 'CET6', '大学英语六级', true],
    ['english_level', 'CET6', '大学英语四级', false],
    ['gender', '男', '男性', true],
    ['gender', '男', 'Female', false],
    ['political', '中共党员', '预备党员', false],
    ['school', '浙江大学', '浙江大学', false],
  ];
  for (const [ref, value, option, want] of cases) assert.equal(hintMatch(ref, value, option), want, `${value} ~ ${option}`);
});

test('formatDate covers every format and never makes up a day', () => {
  const formats = {
    YYYY: '2020', MM: '09', M: '9', 'M月': '9月', 'MM月': '09月', Mon: 'Sep', DD: '01', D: '1',
    'YYYY-MM': '2020-09', 'YYYY/M': '2020/9', 'YYYY/M月': '2020/9月', 'YYYY/MM': '2020/09',
    'YYYY.MM': '2020.09', 'YYYY年M月': '2020年9月', 'YYYY年MM月': '2020年09月',
    'YYYY-MM-DD': '2020-09-01', 'YYYY/MM/DD': '2020/09/01', 'YYYY/M/D': '2020/9/1',
    'YYYY.MM.DD': '2020.09.01', 'YYYY年M月D日': '2020年9月1日', 'YYYY年MM月DD日': '2020年09月01日',
  };
  for (const [fmt, want] of Object.entries(formats)) assert.equal(formatDate('2020-09-01', fmt), want, fmt);
  const cases = [
    ['2020-09', 'YYYY-MM-DD', null],
    ['2020-09', 'D', null],
    ['2020-09', 'YYYY年M月', '2020年9月'],
    ['2020年9月1日', 'D', '1'],
    ['2020.9', 'MM', '09'],
    ['2020-13', 'Mon', null],
    ['2020-09-01', 'QQ', null],
    ['2020', 'YYYY', null],
    ['至今', 'YYYY-MM', null],
    [null, 'YYYY', null],
  ];
  for (const [value, fmt, want] of cases) assert.equal(formatDate(value, fmt), want, `${value} ${fmt}`);
});

test('mappedValue formats a date transform and refuses unknown transforms', () => {
  assert.equal(mappedValue('2020-09-01', undefined), '2020-09-01');
  assert.equal(mappedValue(3.8, undefined), '3.8');
  assert.equal(mappedValue('2020-09-01', 'date:YYYY年M月'), '2020年9月');
  assert.equal(mappedValue('2020-09', 'date:DD'), null);
  assert.equal(mappedValue('2020-09', 'upper'), null);
  assert.equal(mappedValue('【填写你的学校】', undefined), null);
});

test('dateNumEquiv matches only a pure date part', () => {
  const cases = [
    [2020, 'year', '2020', true],
    [2020, 'year', ' 2020年 ', true],
    [1899, 'year', '1899', false],
    [2020, 'year', '2020-09', false],
    [9, 'month', '9', true],
    [9, 'month', '09月', true],
    [9, 'month', '九月', true],
    [10, 'month', '十月', true],
    [12, 'month', '十二月', true],
    [9, 'month', 'Sept', true],
    [9, 'month', 'september', true],
    [5, 'month', 'May', true],
    [9, 'month', '2020年9月', false],
    [9, 'month', '九', false],
    [1, 'day', '1', true],
    [1, 'day', '01日', true],
    [15, 'day', '15号', true],
    [15, 'day', '十五日', true],
    [20, 'day', '二十号', true],
    [23, 'day', '二十三日', true],
    [31, 'day', '三十一日', true],
    [9, 'day', '九日', true],
    [9, 'day', '九', false],
    [-1, 'day', '1', false],
    [1, 'day', '', false],
  ];
  for (const [num, part, text, want] of cases) assert.equal(dateNumEquiv(num, part, text), want, `${num} ${part} ${text}`);
});

test('matchDateOption: same numbers, or a year list answering a fuller date', () => {
  const years = ['2019年', '2020年', '2021年'];
  const cases = [
    ['2020-09', years, '2020年'],
    ['2020-09', ['2020-08', '2020年9月', '2020-09'], '2020年9月'],
    // A year-and-month option does not name a full date.
    ['2020-09-01', ['2020年9月'], null],
    // Full matches come before a year-only option.
    ['2020-09', ['2020', '2020/09'], '2020/09'],
    ['09', ['8月', '9月'], '9月'],
    // A month list never answers a full date.
    ['2020-09', ['8月', '9月'], null],
    ['2020', years, '2020年'],
    ['至今', years, null],
  ];
  for (const [value, options, want] of cases) assert.equal(matchDateOption(value, options), want, value);
});

test('uninformative labels say no more than "please choose"', () => {
  const cases = [
    [{ label: '请选择', placeholder: '' }, true],
    [{ label: '', placeholder: 'Please select' }, true],
    [{ label: '*：', placeholder: '请输入…' }, true],
    [{ label: '‹值›', placeholder: '<val>' }, true],
    [{ label: '', placeholder: '' }, true],
    [{ label: '请选择学历', placeholder: '' }, false],
    [{ label: '', placeholder: '请输入手机号' }, false],
  ];
  for (const [field, want] of cases) assert.equal(uninformative(field), want, JSON.stringify(field));
});
