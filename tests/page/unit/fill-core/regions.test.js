import { test } from 'node:test';
import assert from 'node:assert/strict';
import { regionCore, regionStep, regionPathOf } from '../../../../src/page/fill-core/regions.js';
import { validateAction } from '../../../../src/page/fill-core/validate.js';

const PROVINCES = ['北京市', '上海市', '江苏省', '浙江省', '广西壮族自治区', '香港特别行政区'];
const SHORT = ['北京', '上海', '江苏', '浙江', '广西', '香港'];

test('regionCore drops one administrative suffix, never below two characters', () => {
  const cases = [['杭州市', '杭州'], ['浙江省', '浙江'], ['广西壮族自治区', '广西'], ['香港特别行政区', '香港'],
    ['杨浦区', '杨浦'], ['杭州', '杭州'], ['沙市', '沙市'], [' 上海 市 ', '上海']];
  for (const [name, core] of cases) assert.equal(regionCore(name), core, name);
});

test('regionStep takes the option that begins the text, with or without suffixes on either side', () => {
  const cases = [
    // [text, options, previous, option, rest]
    ['浙江省杭州市', PROVINCES, undefined, '浙江省', '杭州市'],
    ['浙江省杭州市', SHORT, undefined, '浙江', '杭州市'],
    ['浙江杭州', PROVINCES, undefined, '浙江省', '杭州'],
    ['杭州市', ['杭州', '宁波'], '浙江', '杭州', ''],
    ['杭州', ['杭州市', '宁波市'], '浙江省', '杭州市', ''],
    ['浙江省/杭州市', PROVINCES, undefined, '浙江省', '杭州市'],
    ['广西南宁', PROVINCES, undefined, '广西壮族自治区', '南宁'],
    // A municipality's only child, named again or as 市辖区, with or without text left.
    ['', ['上海市'], '上海市', '上海市', ''],
    ['', ['市辖区'], '上海', '市辖区', ''],
    ['杨浦区', ['上海市'], '上海市', '上海市', '杨浦区'],
  ];
  for (const [text, options, previous, option, rest] of cases) {
    assert.deepEqual(regionStep(text, options, previous), { option, rest }, `${text} in ${options}`);
  }
});

test('regionStep chooses nothing it would have to guess', () => {
  const cases = [
    ['a city without its province', '杭州', PROVINCES, undefined],
    ['nothing left and several children', '', ['玄武区', '秦淮区'], '南京市'],
    ['nothing left and a child of another name', '', ['苏州市'], '江苏省'],
    ['no level yet', '', ['北京市'], undefined],
  ];
  for (const [why, text, options, previous] of cases) assert.equal(regionStep(text, options, previous), null, why);
});

test('regionPathOf: every level names the next part of the text or is a municipality\'s only child', () => {
  const cases = [
    ['浙江省杭州市', ['浙江', '杭州'], true],
    ['浙江杭州', ['浙江省', '杭州市'], true],
    ['上海', ['上海', '市辖区'], true],
    ['上海', ['上海市', '上海市'], true],
    ['上海市杨浦区邯郸路220号', ['上海市', '上海市', '杨浦区'], true],
    ['浙江省杭州市', ['浙江省'], true],
    ['浙江省杭州市', ['浙江省', '宁波市'], false],
    ['江苏苏州', ['江苏省', '苏州市', '姑苏区'], false],
    ['上海', ['市辖区'], false],
    ['浙江', [], false],
  ];
  for (const [value, path, ok] of cases) assert.equal(regionPathOf(value, path), ok, `${value} → ${path}`);
});

test('a cascader path passes validation only where it spells the profile text', () => {
  const profile = { hukou: '浙江杭州', native_place: '江苏苏州' };
  const select = (ref, value) => validateAction({ op: 'select', kind: 'cascader', source_ref: ref, value }, profile);
  assert.deepEqual(select('hukou', '浙江省/杭州市'), { ok: true });
  assert.deepEqual(select('native_place', '江苏/苏州'), { ok: true });
  assert.deepEqual(select('hukou', '浙江省/宁波市'), { ok: false, reason: 'value-not-from-source' });
  assert.deepEqual(select('native_place', '江苏省/苏州市/姑苏区'), { ok: false, reason: 'value-not-from-source' });
  // A plain drop-down keeps its own rules.
  assert.deepEqual(validateAction({ op: 'select', kind: 'select_popup', source_ref: 'hukou', value: '浙江省/杭州市' }, profile),
    { ok: false, reason: 'value-not-from-source' });
});
