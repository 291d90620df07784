// The agent's pure helpers for quantities, buckets, several values, dates and option matching.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseQuantity, parseBucket, pickBucket } from '../../../../src/page/fill-agent/quantity.js';
import {
  splitMulti, dateParts, dateNum, exactDateText, optionMatches, prefixOther,
} from '../../../../src/page/fill-agent/values.js';

test('quantities: units, commas, ranks out of a total and percentages', () => {
  const cases = [
    ['30K', { num: 30000, pct: false }],
    ['3.5万', { num: 35000, pct: false }],
    ['30,000', { num: 30000, pct: false }],
    ['8千', { num: 8000, pct: false }],
    ['前20%', { num: 20, pct: true }],
    ['Top 5', { num: 5, pct: true }],
    ['15％', { num: 15, pct: true }],
    ['3/50', { num: 6, pct: true }],
    ['2 / 3', { num: 66.67, pct: true }],
    ['18000', { num: 18000, pct: false }],
    ['abc', null],
    ['5/0', null],
    ['', null],
    [null, null],
  ];
  for (const [v, want] of cases) assert.deepEqual(parseQuantity(v), want, String(v));
});

test('buckets: ranges with units on either side, open ends, ranks and points', () => {
  const I = Infinity;
  const cases = [
    ['10K-20K', [10000, 20000, false, false]],
    ['1-2万', [10000, 20000, false, false]],
    ['5-8K', [5000, 8000, false, false]],
    ['8k～12k', [8000, 12000, false, false]],
    ['3千至5千', [3000, 5000, false, false]],
    ['50K以上', [50000, I, false, false]],
    ['20K+', [20000, I, false, false]],
    ['3K及以下', [0, 3000, false, false]],
    ['前10%', [0, 10, true, false]],
    ['10%-30%', [10, 30, true, false]],
    ['10-30%', [10, 30, true, false]],
    ['50%以后', [50, 100, true, false]],
    ['后 30%', [30, 100, true, false]],
    ['50%以下排名', [50, 100, true, false]],
    ['25%', [25, 25, true, true]],
    ['2万', [20000, 20000, false, true]],
    ['7', [7, 7, false, true]],
    ['面议', null],
    ['不限', null],
    ['其他', null],
    ['N/A', null],
    ['', null],
  ];
  for (const [text, want] of cases) {
    const b = parseBucket(text);
    assert.deepEqual(b && [b.lo, b.hi, b.pct, b.point], want, text);
  }
});

test('the bucket of a value: exact, contained, a shared boundary, and never across money and percentages', () => {
  const cases = [
    ['30K', ['20K-30K', '30K-50K'], '20K-30K', 'boundary', false, true],
    ['25K', ['10%-30%'], null, 'no-bucket', false, false],
    ['前20%', ['前10%', '10%-30%'], '10%-30%', 'contained', false, false],
    ['前10%', ['前5%', '前10%', '前20%'], '前10%', 'exact', true, false],
    ['18000', ['面议', '10K以下', '10-15K', '15-20K', '20K以上'], '15-20K', 'contained', false, false],
    ['7', ['5', '7', '9'], '7', 'exact', true, false],
    ['6K', ['1-3K', '3-5K'], null, 'no-bucket', false, false],
    ['很多', ['1-3K'], null, 'value-unparsed', false, false],
    ['3/50', ['前5%', '前10%', '前20%'], '前10%', 'boundary', false, true],
  ];
  for (const [value, options, choice, reason, exact, ambiguous] of cases) {
    assert.deepEqual(pickBucket(value, options), { choice, reason, exact, ambiguous }, `${value} in ${options}`);
  }
});

test('several values in one: separators, 和, lists, no empty or repeated items, a region path stays whole', () => {
  const cases = [
    ['北京、上海 和 深圳', ['北京', '上海', '深圳']],
    ['北京和上海', ['北京', '上海']],
    ['杭州,南京；苏州|无锡 宁波/温州', ['杭州', '南京', '苏州', '无锡', '宁波', '温州']],
    [['上海', '', ' 杭州 ', '上海'], ['上海', '杭州']],
    ['广东省/深圳市', ['广东省/深圳市']],
    ['浙江省/杭州市/西湖区', ['浙江省/杭州市/西湖区']],
    ['', []],
    [null, []],
  ];
  for (const [v, want] of cases) assert.deepEqual(splitMulti(v), want, JSON.stringify(v));
});

test('dates and the numbers option texts give for each part', () => {
  assert.deepEqual(dateParts('2001年3月15日'), { y: 2001, m: 3, d: 15 });
  assert.deepEqual(dateParts('2001 年 3 月'), { y: 2001, m: 3 });
  assert.deepEqual(dateParts('2001.03'), { y: 2001, m: 3 });
  assert.deepEqual(dateParts('2019-09-01'), { y: 2019, m: 9, d: 1 });
  assert.equal(dateParts('2019-13'), null);
  assert.equal(dateParts('今年'), null);
  const nums = [
    ['y', '1998年', 1998], ['y', '共 2024', 2024], ['y', '98', null],
    ['m', '3月', 3], ['m', '03', 3], ['m', '十一月', 11], ['m', '十二月', 12], ['m', '十月', 10], ['m', '三月', 3],
    ['m', 'Mar', 3], ['m', 'September', 9], ['m', '2024', null],
    ['d', '15日', 15], ['d', '2024年3月', 3],
  ];
  for (const [part, text, want] of nums) assert.equal(dateNum(part, text), want, `${part} ${text}`);
  assert.deepEqual(['3月', '03', ' 3 ', '三月', 'Mar'].map((t) => exactDateText(t, 3)), [true, true, true, false, false]);
});

test('option matching keeps the same place or school and nothing else', () => {
  const cases = [
    ['北京', '北京市', true],
    ['北京', '北京市海淀区', false],
    ['北京', ' 北 京 ', true],
    ['某大学', '某大学(东校区)', true],
    ['某大学', '某大学（东校区）', true],
    ['浙江大学', '浙江大学城市学院', false],
    ['浙江大学', '浙江大学 Zhejiang University', true],
    ['香港', '香港特别行政区', true],
    ['', '北京', false],
  ];
  for (const [want, text, ok] of cases) assert.equal(optionMatches('text', want, text), ok, `${want} ~ ${text}`);
  assert.equal(optionMatches('m', 11, '十一月'), true);
  assert.equal(optionMatches('m', 10, '十一月'), false);
  assert.equal(optionMatches('y', 1998, '1998 年'), true);
});

test('an option that is the value plus another name, or a cut-down name, is another place', () => {
  const cases = [
    ['北京', '北京经济技术开发区', true],
    ['某大学', '某大学城市学院', true],
    ['某大学城市学院', '某大学', true],
    ['北京市', '北京', false],
    ['北京', '北京市', false],
    [['上海', '杭州'], '杭州湾新区', true],
    ['北京', '上海', false],
  ];
  for (const [value, text, want] of cases) assert.equal(prefixOther({ value }, text), want, `${value} → ${text}`);
});
