// The executor's pure rules: suggestion choice, date read-back, date parts and title patterns.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { matchSuggest, dateShownOk } from '../../../../src/page/fill-exec/compare.js';
import { datePartsOf, withProfileDay } from '../../../../src/page/fill-exec/date-parts.js';
import {
  splitNumberedTitle, dateFmtOf, isHeadingClass, isStructuralHeadingText, cleanLabel, isAddText, namesAddAction, isRequiredClass,
} from '../../../../src/page/fill-exec/patterns.js';

test('a suggestion is taken only when it names the same thing', () => {
  const cases = [
    [['浙江大学城市学院', '浙江大学（Zhejiang University）'], '浙江大学', '浙江大学（Zhejiang University）'],
    [['浙江大学', '浙江大学城市学院'], '浙江大学', '浙江大学'],
    [['南京大学金陵学院'], '南京大学', null],
    [['中山大学 (Sun Yat-sen University)', '中山大学南方学院'], '中山大学', '中山大学 (Sun Yat-sen University)'],
    [['山东大学威海校区'], '山东大学', '山东大学威海校区'],
    [['北京大学医学部', '北京大学'], 'ＢＥＩＪＩＮＧ', null],
    [['上海交通大学（Shanghai Jiao Tong University）', '上海交通大学（SJTU）'], '上海交通大学', null],
    [['计算机学院 软件工程'], '软件工程', '计算机学院 软件工程'],
  ];
  for (const [texts, value, want] of cases) assert.equal(matchSuggest(texts, value), want, `${value} in ${texts}`);
});

test('a shown date agrees with the expected one number by number', () => {
  const cases = [
    ['2020-09', '2020-09', true], ['2020-09', '2020年9月', true], ['2020-09', '2020-09-01', true],
    ['2020-09', '2020-10', false], ['2020-09', '09-2020', false], ['2020-09-01', '2020-09', false],
    ['2020', '2020', true], ['2020', '2020年9月', false], ['9', '09月', true], ['9', '2020-09', false],
    ['2020-09', '', false], ['', '2020', false],
  ];
  for (const [expected, shown, ok] of cases) assert.equal(dateShownOk(expected, shown), ok, `${expected} vs ${shown}`);
});

test('the parts of a date a control asks for', () => {
  const parts = (...a) => datePartsOf(...a).map((p) => `${p.p}${p.n}`).join(' ');
  const cases = [
    [['2020-09-01', 'date:YYYY-MM-DD', '', false], 'y2020 m9 d1'],
    [['09', 'date:MM', '月', true], 'm9'],
    [['2020-09', undefined, '月', true], 'm9'],
    [['2020-09', undefined, '请选择月份', false], 'y2020 m9'],
    [['2020-09', undefined, '年', true], 'y2020'],
    [['2020-09-01', undefined, '日', true], 'd1'],
    [['2020-09-01', undefined, '', false], 'y2020 m9 d1'],
    [['9', undefined, '', false], 'm9'],
    [['2020', undefined, '', false], 'y2020'],
    [['至今', undefined, '', false], ''],
  ];
  for (const [args, want] of cases) assert.equal(parts(...args), want, JSON.stringify(args));
});

test('a panel gets the profile\'s own day, and only for the year and month it was asked', () => {
  const parts = (value, transform, raw, split = false) => withProfileDay(datePartsOf(value, transform, '', split), raw, split)
    .map((p) => `${p.p}${p.n}`).join(' ');
  const cases = [
    [['2023-07', 'date:YYYY-MM', '2023-07-05'], 'y2023 m7 d5'],
    [['2023-07', 'date:YYYY-MM', '2023-07'], 'y2023 m7'],
    [['2023-07', 'date:YYYY-MM', '2022-07-05'], 'y2023 m7'],
    [['2023-07', 'date:YYYY-MM', ''], 'y2023 m7'],
    [['2023', 'date:YYYY', '2023-07-05'], 'y2023'],
    [['2023-07', undefined, '2023-07-05', true], 'y2023 m7'],
  ];
  for (const [args, want] of cases) assert.equal(parts(...args), want, JSON.stringify(args));
});

test('titles, formats, labels and add buttons as pages write them', () => {
  assert.deepEqual(splitNumberedTitle('实习经历-2'), { base: '实习经历', num: 2 });
  assert.deepEqual(splitNumberedTitle('实习经历 — 1 (选填)'), { base: '实习经历', num: 1 });
  assert.deepEqual(splitNumberedTitle('项目经历第 3 项'), { base: '项目经历', num: 3 });
  assert.deepEqual(splitNumberedTitle('2023-2024学年'), { base: '2023-2024学年', num: null });
  const fmts = [['date', '', 'YYYY-MM-DD'], ['month', '', 'YYYY-MM'], ['text', 'yyyy-mm-dd', 'YYYY-MM-DD'], ['text', 'YYYY/MM', 'YYYY-MM'],
    ['text', 'yyyy', 'YYYY'], ['text', '请选择日期', 'YYYY-MM-DD'], ['text', 'Select date', 'YYYY-MM-DD'], ['text', 'Select month', 'YYYY-MM'], ['text', '请选择', 'YYYY-MM']];
  for (const [type, ph, want] of fmts) assert.equal(dateFmtOf(type, ph), want, ph);
  // A year alone or a day, by the placeholder or, when that names no precision, by the label.
  const years = [['选择年份', '', 'YYYY'], ['请选择年', '', 'YYYY'], ['请选择年月', '毕业年份', 'YYYY-MM'],
    ['请选择', '毕业年份', 'YYYY'], ['', '* 入学年：', 'YYYY'], ['请选择', '毕业时间', 'YYYY-MM'], ['选择日期', '出生年份', 'YYYY-MM-DD'],
    ['', '开始日期', 'YYYY-MM-DD'], ['请选择', '可到岗日期：', 'YYYY-MM-DD'], ['请选择月份', '入学日期', 'YYYY-MM']];
  for (const [ph, label, want] of years) assert.equal(dateFmtOf('text', ph, label), want, `${ph} ${label}`);
  for (const cls of ['section-title', 'module_header', 'el-dialog__title', 'title', 'ant-card-head-title', 'ivu-card-head', 'block-head']) assert.equal(isHeadingClass(cls), true, cls);
  for (const cls of ['subtitle-text', 'el-date-picker__header-label', 'titles']) assert.equal(isHeadingClass(cls), false, cls);
  assert.equal(isStructuralHeadingText('实习经历'), true);
  assert.equal(isStructuralHeadingText('期望工作'), true);
  assert.equal(isStructuralHeadingText('请填写您的所有工作经历'), false);
  assert.equal(cleanLabel('* 姓名：'), '姓名');
  assert.equal(cleanLabel('手机号＊'), '手机号');
  assert.deepEqual(['+ 添加', '＋新增一条', '继续添加', '添加并保存', '新增教育经历、实习经历和项目经历'].map(isAddText), [true, true, true, false, false]);
  assert.deepEqual(['icon-add', 'btn__plus', 'tianjia', 'address', 'padding-edit-x'].map(namesAddAction), [true, true, true, false, true]);
  assert.deepEqual(['el-form-item is-required', 'ant-form-item-required', 'asterisk-left', 'has-asterisk', 'not-required-x'].map(isRequiredClass),
    [true, true, false, true, false]);
});
