import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  planField, buildPlan, countSegments, dedupeSameSection, dedupeKey, canonRef,
} from '../../../../src/page/fill-core/plan.js';
import { annotateFields } from '../../../../src/page/fill-core/annotate.js';
import { classifyField } from '../../../../src/page/fill-core/classify.js';
import { validateAction } from '../../../../src/page/fill-core/validate.js';

const F = (label, extra = {}) => ({ id: 'w1', label, placeholder: '', section: '', kind: 'text', ...extra });
const C = (ref, extra = {}) => ({ ref, confidence: 'high', scope: 'self', freeText: false, ...extra });
const PROFILE = {
  name: '张三', phone: '13800138000', email: 'zs@example.com', degree: '硕士', school: '',
  english_level: 'CET6', birth: '2000-01-02', idcard: '330102200001021234',
  education: [
    { school: '甲大学', major: '计算机', degree: '本科', start: '2016-09-01', end: '2020-06-30' },
    { school: '乙大学', degree: '硕士', start: '2020-09-01', end: '2023-06' },
  ],
  awards: [{ name: '一等奖', year: '2022-05-01' }],
};
const plan1 = (field, cls, opts, profile = PROFILE) => planField(field, cls, profile, opts);
const row = (r) => r && [r.status.state, r.status.reason];

test('rows without an action: open questions, missing references and values, unsupported kinds', () => {
  const cases = [
    // [why, field, cls, state, reason, ref]
    ['open question, required', F('为什么选择我们', { required: true }), C(null, { freeText: true, scope: 'question' }), '需补充', '待用户填写', null],
    ['open question by its label alone', F('请描述你的优势'), C('evaluation'), '未填', '待用户填写', null],
    ['no reference', F('爱好'), C(null, { confidence: 'low' }), '未填', '档案里没有对应项', null],
    ['the classification\'s own reason', F('导师'), C(null, { reason: '别人的信息' }), '未填', '别人的信息', null],
    ['missing value, required', F('微信', { required: true }), C('wechat'), '需补充', '档案缺：wechat', 'wechat'],
    ['missing value', F('微信'), C('wechat'), '未填', '档案缺：wechat', 'wechat'],
    ['a filling hint is no value', F('QQ'), C('qq'), '未填', '档案缺：qq', 'qq'],
    ['file input', F('简历', { kind: 'file', required: true }), C('name'), '需补充', '附件请手动上传', 'name'],
    ['check box', F('同意协议', { kind: 'checkbox' }), C('name'), '未填', '勾选项请本人确认', 'name'],
    ['unknown kind', F('姓名', { kind: 'slider' }), C('name'), '未填', '控件类型未支持：slider', 'name'],
  ];
  const profile = { ...PROFILE, qq: '【填：QQ号】' };
  for (const [why, field, cls, state, reason, ref] of cases) {
    const r = planField(field, cls, profile);
    assert.equal(r.action, null, why);
    assert.deepEqual([r.status.state, r.status.reason, r.status.ref], [state, reason, ref], why);
  }
});

test('hidden fields, and file inputs under the attachment filler, are not listed at all', () => {
  assert.equal(planField(F('姓名', { hidden: true }), C('name'), PROFILE), null);
  assert.equal(planField(F('姓名'), C(null, { scope: 'hidden' }), PROFILE), null);
  globalThis.__zindleAttachFill = {};
  try {
    assert.equal(planField(F('简历', { kind: 'file' }), C('name'), PROFILE), null);
  } finally {
    delete globalThis.__zindleAttachFill;
  }
});

test('a hard-rule conflict leaves the field uncertain, worded by where the reference came from', () => {
  const phoneBox = F('手机号码', { kind: 'select_popup' });
  assert.deepEqual(row(plan1(phoneBox, C('phone'))), ['不确定', '拿不准：下拉框（多半是区号/类型）不能放phone，未填']);
  assert.deepEqual(row(plan1(phoneBox, C('phone', { scope: 'ai', via: 'ai' }))), ['不确定', '与规则冲突：下拉框（多半是区号/类型）不能放phone，未填']);
});

test('the second entry\'s range boxes reject references into the first entry', () => {
  const boxes = [];
  for (let e = 0; e < 2; e++) {
    boxes.push(F('学校', { id: `s${e}`, section: '教育经历' }));
    for (let i = 0; i < 4; i++) boxes.push(F('就读时间', { id: `d${e}${i}`, section: '教育经历', kind: 'select_popup' }));
  }
  const second = annotateFields(boxes).slice(6);
  const refs = ['education[0].start', 'education[0].start', 'education[0].end', 'education[0].end'];
  second.forEach((field, i) => {
    const r = planField(field, C(refs[i], { scope: 'education' }), PROFILE);
    const part = i < 2 ? 'start' : 'end';
    assert.deepEqual(row(r), ['不确定', `拿不准：起止成对的日期框：这里应是第 2 段的 ${part}，未填`]);
  });
  // Classified on their own, the same boxes take the second entry's dates, year and month apart.
  const planned = second.map((field) => planField(field, classifyField(field), PROFILE).action);
  assert.deepEqual(planned.map((a) => [a.source_ref, a.value]), [
    ['education[1].start', '2020'], ['education[1].start', '09'], ['education[1].end', '2023'], ['education[1].end', '06'],
  ]);
});

test('fallbacks: the first education entry stands for the single key, and a date for its year', () => {
  const profile = { degree: '硕士', education: [{ school: '甲大学' }], awards: [{ name: '奖', year: '2022-05' }] };
  let r = planField(F('学历'), C('education[0].degree', { scope: 'education' }), profile);
  assert.deepEqual([r.action.source_ref, r.action.value], ['degree', '硕士']);
  // Beside a later, higher entry the first is not the person's own: its missing degree stays missing.
  const two = { ...profile, school: '乙大学', education: [{ school: '甲大学' }, { school: '乙大学', degree: '硕士' }] };
  r = planField(F('学历'), C('education[0].degree', { scope: 'education' }), two);
  assert.deepEqual([r.action, r.status.reason], [null, '档案缺：education[0].degree']);
  r = planField(F('获奖时间', { section: '获奖情况' }), C('awards[0].date', { scope: 'awards' }), profile);
  assert.deepEqual([r.action.source_ref, r.action.value, r.status.ref], ['awards[0].year', '2022-05', 'awards[0].year']);
});

test('date format: group, then AI plan, then placeholder hint, then the page format', () => {
  const cases = [
    // [why, field, opts, op, value, transform]
    ['group format first', F('出生', { dateFmt: 'YYYY', placeholder: '月' }), { fmt: 'YYYY-MM' }, 'fill', '2000', 'date:YYYY'],
    ['AI format', F('出生日期'), { fmt: 'YYYY年M月' }, 'fill', '2000年1月', 'date:YYYY年M月'],
    ['month placeholder', F('出生', { placeholder: '月份' }), {}, 'fill', '01', 'date:MM'],
    ['year placeholder', F('出生', { placeholder: '年' }), {}, 'fill', '2000', 'date:YYYY'],
    ['a whole date ignores a loose hint', F('出生', { kind: 'date', typeable: true, splitDate: false, placeholder: '选择年月', dateFormat: 'YYYY-MM' }), {}, 'fill', '2000-01', 'date:YYYY-MM'],
    ['a whole date still takes a bare "年"', F('出生', { kind: 'date', typeable: true, splitDate: false, placeholder: '年', dateFormat: 'YYYY-MM' }), {}, 'fill', '2000', 'date:YYYY'],
    ['page format', F('出生日期', { kind: 'date', typeable: true, dateFormat: 'YYYY/MM/DD' }), {}, 'fill', '2000/01/02', 'date:YYYY/MM/DD'],
    ['no format: the value as it stands', F('出生日期'), {}, 'fill', '2000-01-02', undefined],
  ];
  for (const [why, field, opts, op, value, transform] of cases) {
    const { action } = planField(field, C('birth'), PROFILE, opts);
    assert.deepEqual([action.op, action.value, action.transform], [op, value, transform], why);
  }
});

test('an AI date format the profile cannot give falls back to the page format', () => {
  const profile = { graduation: '2023-06' };
  const field = F('毕业时间', { kind: 'date', typeable: true, dateFormat: 'YYYY-MM' });
  const r = planField(field, C('graduation'), profile, { fmt: 'YYYY-MM-DD' });
  assert.deepEqual([r.action.value, r.action.transform, r.status.reason],
    ['2023-06', 'date:YYYY-MM', 'AI 要的日期格式档案给不出，按页面格式 YYYY-MM']);
  // A typed box without a usable format is left empty.
  const text = planField(F('毕业时间', { dateFmt: 'D' }), C('graduation'), profile);
  assert.deepEqual(row(text), ['不确定', '日期格式无法映射']);
});

test('choice kinds pick a page option that means the profile value', () => {
  const cases = [
    // [why, field, ref, opts, value, extra members]
    ['equal option', F('学历', { kind: 'native_select', options: ['本科', '硕士'] }), 'degree', {}, '硕士', {}],
    ['unknown options: the value itself', F('学历', { kind: 'select_popup' }), 'degree', {}, '硕士', {}],
    ['AI map into known options', F('英语', { kind: 'select_popup', options: ['四级', '六级'] }), 'english_level', { map: { CET6: '六级' } }, '六级', { optionMap: { CET6: '六级' } }],
    ['AI map with unknown options', F('英语', { kind: 'select_popup' }), 'english_level', { map: { CET6: 'Level 6' } }, 'Level 6', { optionMap: { CET6: 'Level 6' } }],
    ['AI map naming no known option', F('英语', { kind: 'select_popup', options: ['大学英语六级'] }), 'english_level', { map: { CET6: '六级' } }, '大学英语六级', {}],
    ['date from a year list', F('出生年份', { kind: 'select_popup', options: ['1999年', '2000年'] }), 'birth', {}, '2000年', {}],
    ['date picker without known options', F('出生日期', { kind: 'date' }), 'birth', {}, '2000-01-02', { dateAdaptive: true }],
    ['date not in the listed options', F('出生日期', { kind: 'select_popup', options: ['2001年'] }), 'birth', {}, '2000-01-02', { dateAdaptive: true }],
    ['a radio date goes through option matching', F('出生', { kind: 'radio', options: ['2000-01-02', '其他'] }), 'birth', {}, '2000-01-02', {}],
  ];
  for (const [why, field, ref, opts, value, extra] of cases) {
    const { action } = planField(field, C(ref), PROFILE, opts);
    assert.equal(action.op, 'select', why);
    assert.equal(action.kind, field.kind, why);
    assert.equal(action.value, value, why);
    assert.equal(action.dateAdaptive, extra.dateAdaptive, why);
    assert.deepEqual(action.optionMap, extra.optionMap, why);
  }
});

test('a place over a row of drop-downs: the first level from its options, later levels on the page', () => {
  const profile = { hukou: '浙江杭州', name: '张三' };
  const sheng = F('户口所在地', { kind: 'native_select', options: ['省', '北京市', '浙江省'], splitPart: 0 });
  const shi = F('户口所在地', { id: 'w2', kind: 'native_select', options: ['市'], splitPart: 1 });
  const plan = buildPlan([sheng, shi], profile, {});
  assert.deepEqual(plan.actions.map((a) => [a.fieldId, a.value, a.regionPart]), [['w1', '浙江省', 0], ['w2', '浙江杭州', 1]]);
  assert.deepEqual(plan.status.map((r) => r.state), ['待执行', '待执行']);
  assert.deepEqual(plan.actions.map((a) => validateAction(a, profile).ok), [true, true]);
  // The second level's choice is checked with the row's path.
  assert.equal(validateAction({ ...plan.actions[1], value: '浙江省/杭州市' }, profile).ok, true);
  assert.equal(validateAction({ ...plan.actions[1], value: '浙江省/宁波市' }, profile).ok, false);
  const nowhere = planField({ ...sheng, options: ['省', '北京市'] }, C('hukou'), profile);
  assert.deepEqual(row(nowhere), ['不确定', '选项里找不到「浙江杭州」的对应项']);
});

test('a date picker whose format the value cannot meet gets the raw value, without a transform', () => {
  const field = F('出生', { kind: 'date', dateFmt: 'D' });
  const { action } = planField(field, C('birth'), { birth: '2000-01' });
  assert.deepEqual([action.value, action.transform, action.dateAdaptive], ['2000-01', undefined, true]);
});

test('a numbered wish takes that place of the person\'s list, and passes step validation', () => {
  const profile = { expected_city: '上海、杭州、南京', expected_position: '后端开发' };
  const cities = { kind: 'native_select', options: ['北京', '上海', '杭州', '南京'] };
  const cases = [
    // [label, ref, value or the row when empty]
    ['第一意向城市', 'expected_city', '上海'],
    ['第二意向城市', 'expected_city', '杭州'],
    ['意向城市3', 'expected_city', '南京'],
    ['第四意向城市', 'expected_city', ['未填', '档案里没有第 4 个expected_city']],
    ['第二意向岗位', 'expected_position', ['未填', '档案里没有第 2 个expected_position']],
  ];
  for (const [label, ref, want] of cases) {
    const r = planField(F(label, cities), C(ref), profile);
    if (Array.isArray(want)) {
      assert.deepEqual(row(r), want, label);
      continue;
    }
    assert.equal(r.action.value, want, label);
    assert.deepEqual(validateAction(r.action, profile), { ok: true }, label);
    assert.equal(validateAction({ ...r.action, value: '北京' }, profile).ok, false, label);
  }
  // Without an ordinal the whole list stays one value.
  assert.deepEqual(row(planField(F('意向城市', cities), C('expected_city'), profile)), ['不确定', '选项里找不到「上海、杭州、南京」的对应项']);
});

test('no fitting option leaves the field uncertain', () => {
  const field = F('最高学历', { kind: 'native_select', options: ['博士研究生', '本科'] });
  assert.deepEqual(row(plan1(field, C('degree'))), ['不确定', '选项里找不到「硕士」的对应项']);
});

test('low confidence: only placeholder matches of checked formats are filled, starred for checking', () => {
  const ph = (placeholder) => F('', { placeholder });
  let r = plan1(ph('学校'), C('education[0].school', { confidence: 'low', scope: 'education' }));
  assert.deepEqual([r.action, ...row(r)], [null, '不确定', '拿不准：只靠 placeholder/属性匹配，未填']);
  for (const ref of ['phone', 'email', 'idcard']) {
    r = plan1(ph(ref), C(ref, { confidence: 'low' }));
    assert.equal(r.action.op, 'fill', ref);
    assert.deepEqual(row(r), ['不确定', '只靠 placeholder/属性匹配（格式会回读核对），请核对'], ref);
  }
  const custom = { custom: [{ name: '驾照', value: 'C1' }] };
  r = planField(F('驾驶证'), C('custom[0].value', { confidence: 'low', scope: 'custom', customSyn: true, customName: '驾照' }), custom);
  assert.deepEqual([r.action.value, r.action.confidence, r.status.confidence, ...row(r)],
    ['C1', 'low', 'low', '待执行', '按自定义条目「驾照」同义匹配，请核对']);
});

test('inferred values are filled but marked low, with the reason for the user', () => {
  const profile = {
    idcard: '330102200001021234',
    education: [{ end: '2020-06' }, { end: '2023-06' }],
    degree: '硕士',
  };
  const cases = [
    [F('国籍'), 'nationality', '由身份证推断为「中国」，请核对'],
    [F('毕业时间'), 'graduation', '取最高学历段的毕业时间，请核对'],
    [F('学历', { kind: 'native_select', options: ['博士研究生', '硕士研究生'] }), 'degree', '按同义说法匹配选项，请核对'],
  ];
  for (const [field, ref, reason] of cases) {
    const r = planField(field, C(ref, { note: '' }), profile);
    assert.deepEqual([r.action.confidence, r.status.confidence, ...row(r)], ['low', 'low', '待执行', reason], ref);
  }
  const noted = planField(F('姓名'), C('name', { note: '来自AI' }), { name: '张三' });
  assert.deepEqual(row(noted), ['待执行', '来自AI']);
  const plain = planField(F('姓名'), C('name'), { name: '张三' });
  assert.deepEqual([plain.action.confidence, plain.status.confidence], ['high', undefined]);
});

test('countSegments reads the region\'s once-per-entry labels', () => {
  const fields = [
    F('学校名称', { id: 'a1', section: '教育经历' }), F('专业', { id: 'a2', section: '教育经历' }),
    F('学校名称', { id: 'a3', section: '教育经历' }), F('专业', { id: 'a4', section: '教育经历' }),
    F('开始时间', { id: 'a5', section: '教育经历' }),
    F('公司', { id: 'b1' }), F('职位', { id: 'b2' }), F('开始时间', { id: 'b3' }),
    F('项目名称', { id: 'c1' }), F('描述', { id: 'c2' }),
    F('项目名称', { id: 'c3' }), F('描述', { id: 'c4' }),
  ];
  const edu = { sec: '教育经历', text: '添加' };
  const work = { sec: '', afterId: 'b3', text: '添加实习' };
  const proj = { sec: '', afterId: 'c4', text: '添加项目' };
  const buttons = { education: edu, internships: work, projects: proj };
  const cases = [
    ['by section', edu, 'education', 2],
    ['after the previous add button', proj, 'projects', 2],
    ['from the start of the page', work, 'internships', 1],
    ['no markers for the list', work, 'emergency', null],
    ['markers found nowhere', edu, 'awards', null],
    ['an empty region', { sec: '奖项' }, 'awards', 0],
    ['an empty region beside cards of entries edited in a dialog', { sec: '奖项', cards: 2 }, 'awards', 2],
    ['cards do not count where the region has fields', { ...edu, cards: 5 }, 'education', 2],
    ['a button with neither section nor field', { text: '添加' }, 'awards', null],
    ['a handle that is no field', { afterId: 'zz' }, 'awards', null],
  ];
  for (const [why, button, list, want] of cases) assert.equal(countSegments(fields, button, buttons, list), want, why);
});

test('buildPlan adds the entries the page lacks, and only when it can count them', () => {
  const profile = { education: [{ school: '甲' }, { school: '乙' }], internships: [{ company: 'A' }, { company: 'B' }] };
  const eduFields = [F('学校名称', { id: 'e1', section: '教育经历' })];
  const btn = { wid: 'b1', text: '+ 添加', sec: '教育经历', afterId: 'e1' };
  const adds = (fields, page) => buildPlan(fields, profile, page).actions.filter((a) => a.op === 'add_entry')
    .map((a) => [a.source_ref, a.target.wid]);
  assert.deepEqual(adds(eduFields, { entries: { education: 1 }, addButtons: { education: btn } }), [['education[1]', 'b1']]);
  // Markers that cannot be counted mean no click.
  const uncounted = [F('在校经历', { id: 'e1', section: '教育经历' })];
  assert.deepEqual(adds(uncounted, { entries: { education: 1 }, addButtons: { education: btn } }), []);
  // Work experience is no internship; a language section adds no education.
  const workBtn = { wid: 'b2', text: '添加', sec: '工作经历' };
  assert.deepEqual(adds([F('公司', { section: '工作经历' })], { entries: { internships: 1 }, addButtons: { internships: workBtn } }), []);
  const langBtn = { wid: 'b3', text: '添加语言', sec: '教育经历' };
  assert.deepEqual(adds(eduFields, { entries: { education: 1 }, addButtons: { education: langBtn } }), []);
  // An icon button keeps the scan's card count; a list without a button gets nothing.
  const icon = { wid: 'b4', text: '', sec: '教育经历', icon: true };
  assert.deepEqual(adds([], { entries: { education: 0, internships: 1 }, addButtons: { education: icon } }),
    [['education[0]', 'b4'], ['education[1]', 'b4']]);
  // More entries on the page than in the profile: nothing is removed.
  assert.deepEqual(adds([], { entries: { education: 3 }, addButtons: { education: icon } }), []);
});

test('buildPlan: built-in keys first, custom entries where they give nothing, one value per section', () => {
  const profile = {
    school: '甲大学', hukou: '',
    custom: [{ name: '户口所在地', value: '杭州' }, { name: '驾照', value: 'C1' }],
  };
  const fields = [
    F('学校名称', { id: 'w1', section: '基本信息' }),
    F('学校名称', { id: 'w2', section: '基本信息' }),
    F('学校名称', { id: 'w3', section: '其他' }),
    F('户口所在地', { id: 'w4' }),
    F('驾驶证', { id: 'w5' }),
    F('为什么选择我们', { id: 'w6' }),
  ];
  const plan = buildPlan(fields, profile, {});
  assert.deepEqual(plan.actions.map((a) => [a.fieldId, a.source_ref, a.value]), [
    ['w1', 'school', '甲大学'], ['w3', 'school', '甲大学'], ['w4', 'custom[0].value', '杭州'], ['w5', 'custom[1].value', 'C1'],
  ]);
  assert.deepEqual(plan.status.map((s) => [s.id, s.state]), [
    ['w1', '待执行'], ['w2', '不确定'], ['w3', '待执行'], ['w4', '待执行'], ['w5', '待执行'], ['w6', '未填'],
  ]);
  assert.equal(plan.status[1].reason, '同一档案项已填到同分区的另一个字段，未填');
  assert.equal(plan.status[4].confidence, 'low');
  assert.deepEqual(buildPlan(fields, { ...profile, hukou: '宁波' }, {}).actions.find((a) => a.fieldId === 'w4').source_ref, 'hukou');
});

test('dedupeSameSection compares canonical references and transforms, and keeps other members', () => {
  const act = (fieldId, ref, section, transform, regionEntry) => ({ op: 'fill', fieldId, source_ref: ref, transform, field: { section, regionEntry } });
  const plan = {
    actions: [
      act('a', 'school', 'S'), act('b', 'education[0].school', 'S'), act('c', 'school', 'T'),
      act('d', 'birth', 'S', 'date:YYYY'), act('e', 'birth', 'S', 'date:MM'),
      // An entry's dialog beside the section's own fields, twice the same item inside it.
      act('f', 'education[0].school', 'S', undefined, 0), act('g', 'education[0].school', 'S', undefined, 0),
      { op: 'add_entry', source_ref: 'education[1]' }, { op: 'add_entry', source_ref: 'education[1]' },
    ],
    status: ['a', 'b', 'c', 'd', 'e', 'f', 'g'].map((id) => ({ id, state: '待执行', reason: '' })),
    stats: { ai: 1 },
  };
  const out = dedupeSameSection(plan);
  assert.deepEqual(out.actions.map((a) => a.fieldId ?? a.op), ['a', 'c', 'd', 'e', 'f', 'add_entry', 'add_entry']);
  assert.deepEqual(out.status.map((s) => s.state), ['待执行', '不确定', '待执行', '待执行', '待执行', '待执行', '不确定']);
  assert.deepEqual(out.stats, { ai: 1 });
  assert.equal(plan.status[1].state, '待执行');
});

test('dedupeSameSection also keeps out a value an earlier pane put into the section, but not the same field again', () => {
  const act = (fieldId, ref) => ({ op: 'fill', fieldId, source_ref: ref, field: { section: '' } });
  const earlier = new Map([[dedupeKey(act('a', 'name')), 'a']]);
  const out = dedupeSameSection({
    actions: [act('a', 'name'), act('b', 'name'), act('c', 'phone')],
    status: ['a', 'b', 'c'].map((id) => ({ id, state: '待执行', reason: '' })),
  }, earlier);
  assert.deepEqual(out.actions.map((a) => a.fieldId), ['a', 'c']);
  assert.deepEqual(out.status.map((s) => s.state), ['待执行', '不确定', '待执行']);
});

test('canonRef folds the first education entry into the single keys', () => {
  const cases = [
    ['education[0].school', 'school'], ['education[0].gpa', 'gpa'], ['education[1].school', 'education[1].school'],
    ['education[0].start', 'education[0].start'], ['school', 'school'], [null, null],
  ];
  for (const [ref, want] of cases) assert.equal(canonRef(ref), want, String(ref));
});

test('every action the planner makes passes step validation', () => {
  const profile = {
    ...PROFILE,
    custom: [{ name: '驾照', value: 'C1' }],
    internships: [{ company: 'A', start: '2021-07' }],
  };
  const fields = [
    F('姓名', { id: 'f1' }),
    F('', { id: 'f2', placeholder: '手机号' }),
    F('最高学历', { id: 'f3', kind: 'native_select', options: ['博士研究生', '硕士研究生'] }),
    F('英语等级', { id: 'f4', kind: 'select_popup', options: ['大学英语四级', '大学英语六级'] }),
    F('国籍', { id: 'f5', kind: 'select_popup' }),
    F('出生年月', { id: 'f6', kind: 'select_popup', options: ['1999年', '2000年'] }),
    F('出生日期', { id: 'f7', kind: 'date', typeable: true, dateFormat: 'YYYY年M月D日' }),
    F('驾驶证', { id: 'f8' }),
    F('公司', { id: 'f9', section: '实习经历' }),
    F('开始时间', { id: 'f10', section: '实习经历', kind: 'date', dateFmt: 'D' }),
    F('学校', { id: 'f11', section: '教育经历' }),
    F('就读时间', { id: 'f12', section: '教育经历', kind: 'select_popup' }),
    F('就读时间', { id: 'f13', section: '教育经历', kind: 'select_popup' }),
  ];
  const btn = { wid: 'b1', text: '添加', sec: '教育经历' };
  const plan = buildPlan(fields, profile, { entries: { education: 1 }, addButtons: { education: btn } });
  assert.ok(plan.actions.length >= 12, `only ${plan.actions.length} actions`);
  for (const a of plan.actions) {
    assert.deepEqual(validateAction(a, profile), { ok: true }, `${a.op} ${a.source_ref} ${a.value}`);
  }
  const ai = planField(fields[3], C('english_level', { scope: 'ai', via: 'ai', confidence: 'medium' }), profile, { map: { CET6: '大学英语六级' } });
  assert.deepEqual(validateAction(ai.action, profile), { ok: true });
});
