import { test } from 'node:test';
import assert from 'node:assert/strict';
import { field } from './setup.js';
import { redactPatterns, profileValues, redactor } from '../../../../src/page/fill-ai/redact.js';
import { profileSchema } from '../../../../src/page/fill-ai/schema.js';
import { buildOutline, fingerprint, outlineFingerprint } from '../../../../src/page/fill-ai/outline.js';

const PROFILE = {
  name: '李雷', phone: '13912345678', email: 'lilei@example.com', degree: '硕士', gender: '男',
  school: '北辰大学', hobby: '围棋', initial: 'L',
  education: [
    { school: '北辰大学', degree: '硕士', start: '2021-09', end: '2024-06', major: '计算机科学与技术' },
    { school: '南湖学院', degree: '本科', start: '2017-09', end: '2021-06' },
    'not an entry',
  ],
  family: [{ name: '李父', relation: '父亲', phone: '13700001111' }],
  custom: [{ name: '驾照', value: 'C1 驾照' }, { name: '', value: 'orphan' }, { name: '身高', value: '181' }],
};

test('pattern redaction masks contact data, numbers and dates in its order', () => {
  const cases = [
    ['邮箱 a.b+c@mail-x.example.cn 联系', '邮箱 ‹邮箱› 联系'],
    ['手机 139 1234 5678', '手机 ‹手机›'],
    ['139-1234-5678或13912345678', '‹手机›或‹手机›'],
    ['手机１３９１２３４５６７８', '手机‹手机›'],            // full-width digits first made ASCII
    ['+8613912345678', '+86‹手机›'],                       // 86 precedes: the rule-6 form
    ['证件 110101 19900101 123X 号', '证件 ‹证件› 号'],
    ['11010119900101123x', '‹证件›'],
    ['2024年9月入学，2023-06-30 毕业，2020.9', '‹日期›入学，‹日期› 毕业，‹日期›'],
    ['学号 202312', '学号 ‹数字›'],
    ['12345 不是长数字', '12345 不是长数字'],
    ['全角ＡＢＣ：保持冒号', '全角ABC：保持冒号'],
  ];
  for (const [text, want] of cases) assert.equal(redactPatterns(text), want, text);
});

test('profile values: every scalar of two characters or more, but no enumeration values and no entry names', () => {
  const values = profileValues(PROFILE);
  for (const v of ['计算机科学与技术', 'lilei@example.com', '13912345678', '北辰大学', '李雷', '围棋', 'C1 驾照', '181', '2021-09', 'not an entry', 'orphan']) {
    assert.ok(values.includes(v), v);
  }
  for (const v of ['硕士', '本科', '男', 'L', '驾照', '身高']) assert.ok(!values.includes(v), v);
  const lengths = values.map((v) => v.length);
  assert.deepEqual(lengths, [...lengths].sort((a, b) => b - a));
});

test('the redactor hides profile values longest first, then patterns, then cuts', () => {
  const redact = redactor({ school: '北辰大学', campus: '北辰大学南校区', phone: '13912345678' });
  assert.equal(redact('  北辰大学南校区\n的 北辰大学 13912345678 ', 40), '‹值› 的 ‹值› ‹值›');
  assert.equal(redact('本人手机 13811112222 请核对', 8), '本人手机 ‹手机');
  assert.equal(redact(null), '');
  assert.deepEqual(redact.options([' 北京 ', '上海', '一个很长很长很长很长很长很长很长很长很长很长的选项文字']),
    ['北京', '上海', '一个很长很长很长很长很长很长很长很长很长很长的选']);
  assert.equal(redact.options(['清华', '北辰大学', '其他']), null);
  assert.deepEqual(redact.options(['2020', '2021']), ['2020', '2021']);
  assert.equal(redact.options(['2020.9', '2021']), null);      // a date would be masked
  assert.equal(redact.options(['ＡＢ', 'CD']), null);          // changed by the pattern step
});

test('the schema tells keys, counts and types, never values', () => {
  const schema = profileSchema({
    ...PROFILE, birth: '2000年1月', hint: '【填：出生地】', Bad_Key: 'x', obj: { a: 1 }, empty: ' ',
    bio: 'x'.repeat(61), year: 2024, awards: [],
  });
  assert.deepEqual(schema.fields, {
    name: 'text', phone: 'text', email: 'text', degree: 'enum:degree', gender: 'enum:gender',
    school: 'text', hobby: 'text', initial: 'text', birth: 'date', bio: 'longtext', year: 'text',
    graduation: 'date',  // derived from the latest education entry
  });
  assert.deepEqual(schema.lists, {
    education: { count: 2, keys: { school: 'text', degree: 'enum:degree', start: 'date', end: 'date', major: 'text' } },
    family: { count: 1, keys: { name: 'text', relation: 'text', phone: 'text' } },
    custom: { count: 2, keys: { value: 'text' } },
  });
  assert.deepEqual(schema.enums, { degree: ['博士', '硕士', '本科', '大专'], gender: ['男', '女'] });
  assert.deepEqual(schema.custom, ['驾照', '身高']);
  const text = JSON.stringify(schema);
  for (const v of ['李雷', '13912345678', '北辰大学', 'C1 驾照', '2021-09']) assert.ok(!text.includes(v), v);
  assert.deepEqual(profileSchema({}), { fields: {}, lists: {}, enums: {} });
});

test('the outline: visible fields numbered, texts redacted and cut, options offered only when safe', () => {
  const many = Array.from({ length: 41 }, (_, i) => `选项${i}`);
  const fields = [
    field('w1', '姓名', { section: '基本信息（李雷 13912345678）', required: true }),
    field('w0', '内部', { hidden: true }),
    field('w2', '手机号码', { placeholder: '请输入手机号码', section: '基本信息' }),
    field('w3', '学历', { kind: 'native_select', options: ['博士', '硕士', '本科'] }),
    field('w4', '城市', { kind: 'select_popup', options: many }),
    field('w5', '学校', { kind: 'radio', options: ['北辰大学', '南湖学院', '其他'] }),
    field('w6', '入学时间', { kind: 'date', typeable: true, section: '教育经历', entryIndex: 1, placeholder: '入学时间' }),
    field('w7', '为什么选择我们？', { kind: 'textarea' }),
    field('w8', '标签'.repeat(30)),
  ];
  const page = {
    buttons: [
      { wid: 'b-1', kind: 'add', text: '+ 添加教育经历', sec: '教育经历', afterId: 'w6' },
      { wid: 'b-2', kind: 'add', text: '提交', sec: '' },
      { wid: 'b-3', kind: 'expand', text: '展开更多', sec: '其他', afterId: 'w0', icon: false },
      { wid: 'b-4', kind: 'add', text: '', sec: '获奖', icon: true },
    ],
  };
  const { outline, refMap } = buildOutline(fields, page, PROFILE);
  assert.deepEqual(outline.fields, [
    { ref: 'f1', sec: '基本信息（‹值› ‹值›）', label: '姓名', kind: 'text', req: 1 },
    { ref: 'f2', sec: '基本信息', label: '手机号码', kind: 'text', ph: '请输入手机号码' },
    { ref: 'f3', sec: '', label: '学历', kind: 'native_select', opts: ['博士', '硕士', '本科'] },
    { ref: 'f4', sec: '', label: '城市', kind: 'select_popup', opts_n: 41 },
    { ref: 'f5', sec: '', label: '学校', kind: 'radio', opts_n: 3 },
    { ref: 'f6', sec: '教育经历', label: '入学时间', kind: 'date', entry: 1, typeable: 1 },
    { ref: 'f7', sec: '', label: '为什么选择我们？', kind: 'textarea', q: 1 },
    { ref: 'f8', sec: '', label: '标签'.repeat(20), kind: 'text' },
  ]);
  assert.deepEqual(outline.buttons, [
    { ref: 'b1', kind: 'add', text: '+ 添加教育经历', sec: '教育经历', after: 'f6' },
    { ref: 'b2', kind: 'expand', text: '展开更多', sec: '其他' },
    { ref: 'b3', kind: 'add', text: '', sec: '获奖' },
  ]);
  assert.deepEqual(refMap.f1, { fieldId: 'w1' });
  assert.deepEqual(refMap.f2, { fieldId: 'w2' });
  assert.deepEqual(refMap.b1, { target: { wid: 'b-1', text: '+ 添加教育经历' }, kind: 'add', sec: '教育经历', afterId: 'w6', icon: false });
  assert.deepEqual(refMap.b3, { target: { wid: 'b-4', text: '' }, kind: 'add', sec: '获奖', afterId: null, icon: true });
});

test('fingerprints follow the structure and only the structure', () => {
  // Pinned: the native cache is keyed by it, so it must not change between versions.
  assert.equal(fingerprint(''), 'ffcaaa851602a9a3');
  assert.equal(fingerprint({ a: [1, '二'] }), '47a4281dc06de51b');
  const base = buildOutline([
    field('w1', '姓名', { section: '基本信息' }),
    field('w2', '学历', { kind: 'native_select', options: ['本科', '硕士'] }),
  ], { buttons: [{ wid: 'x', kind: 'add', text: '添加', sec: '教育' }] }, {}).outline;
  const fp = outlineFingerprint(base);
  assert.match(fp, /^[0-9a-f]{16}$/);
  const variant = (change) => {
    const o = structuredClone(base);
    change(o);
    return outlineFingerprint(o);
  };
  assert.equal(variant((o) => { o.fields[0].ph = '请输入'; o.fields[0].req = 1; }), fp);
  assert.equal(variant((o) => { o.fields[1].opts = ['学士', '研究生']; }), fp);
  assert.notEqual(variant((o) => { o.fields[0].label = '名字'; }), fp);
  assert.notEqual(variant((o) => { o.fields[1].opts.push('博士'); }), fp);
  assert.notEqual(variant((o) => { o.fields[0].entry = 1; }), fp);
  assert.notEqual(variant((o) => { o.buttons[0].text = '新增'; }), fp);
});
