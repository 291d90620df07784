import { test } from 'node:test';
import assert from 'node:assert/strict';
import { classifyField, bestKey } from '../../../../src/page/fill-core/classify.js';
import { isFreeTextQuestion, excluded, sectionListOf } from '../../../../src/page/fill-core/labels.js';
import { SELF_KEYS } from '../../../../src/page/fill-core/schema.js';

const text = (label, extra = {}) => ({ id: 'f', label, placeholder: '', section: '', kind: 'text', ...extra });
const pick = (r) => [r.ref, r.confidence, r.scope];

test('own keys: exact beats contained, the more specific word beats the shorter one', () => {
  const cases = [
    ['意向工作城市', ['expected_city', 'high', 'self']],
    ['期望工作城市（可多选）', ['expected_city', 'medium', 'self']],
    ['手机号码', ['phone', 'high', 'self']],
    ['您的手机号码', ['phone', 'medium', 'self']],
    ['最高学历毕业院校', ['school', 'high', 'self']],
    ['预计毕业时间', ['graduation', 'high', 'self']],
    ['英语等级证书', ['english_level', 'high', 'self']],
    ['E-mail：', ['email', 'high', 'self']],
    ['证件号码', ['idcard', 'high', 'self']],
    ['QQ号码', ['qq', 'medium', 'self']],
    // An address of where one lives is no city.
    ['现居住地址', ['address', 'medium', 'self']],
    ['现居住地', ['city', 'high', 'self']],
    ['外语水平', ['english_level', 'high', 'self']],
    ['六级分数', ['english_score', 'high', 'self']],
    ['英语成绩', ['english_score', 'high', 'self']],
    // No city word is contained in a bare "城市": it may as well mean the wished-for city.
    ['城市', [null, 'low', 'self']],
    ['', [null, 'low', 'self']],
  ];
  for (const [label, want] of cases) assert.deepEqual(pick(classifyField(text(label))), want, label);
});

test('ties keep the earlier key and word', () => {
  const table = { a: ['xy'], b: ['yz'] };
  assert.equal(bestKey('xyz', table).key, 'a');
  assert.equal(bestKey('xyz', { b: ['yz'], a: ['xy'] }).key, 'b');
  // "email" and "e-mail" are both words of one key; the table decides which counts.
  assert.equal(bestKey('电子邮箱', SELF_KEYS).word, '电子邮箱');
});

test('exclusions keep a key from labels that ask for something else', () => {
  const cases = [
    ['项目名称', null],
    ['竞赛队长姓名', null],
    ['学历证书编号', null],
    ['学位认证报告', null],
    ['请输入邮箱地址', 'email'],
    ['Homepage URL address', null],
    ['通讯地址', 'address'],
    ['学校代码', null],
    ['身份证号码', 'idcard'],
    ['手机号码', 'phone'],
    ['微信号码', 'wechat'],
    ['邮政编码', 'postcode'],
    ['Email No.', null],
    ['Name ID', null],
    ['Name', 'name'],
    ['导师姓名', null],
  ];
  for (const [label, ref] of cases) assert.equal(classifyField(text(label)).ref, ref, label);
  assert.equal(excluded('degree', '学历证书编号'), true);
  assert.equal(excluded('idcard', '证件号码'), false);
  assert.equal(excluded('address', '联系地址'), false);
});

test('graduation inside an education section: an entry\'s end, but an expected graduation is the person\'s', () => {
  const edu = (label) => pick(classifyField(text(label, { section: '教育经历', entryIndex: 1 })));
  assert.deepEqual(edu('毕业年份'), ['education[1].end', 'high', 'education']);
  assert.deepEqual(edu('入学年份'), ['education[1].start', 'high', 'education']);
  assert.deepEqual(edu('预计毕业年份'), ['graduation', 'high', 'self']);
  assert.deepEqual(edu('预计毕业时间（年）'), ['graduation', 'medium', 'self']);
});

test('the placeholder answers only when the label gives nothing, and only with low confidence', () => {
  assert.deepEqual(pick(classifyField(text('', { placeholder: '手机号' }))), ['phone', 'low', 'self']);
  assert.deepEqual(pick(classifyField(text('联系方式', { placeholder: '请输入手机号' }))), ['phone', 'low', 'self']);
  assert.deepEqual(pick(classifyField(text('姓名', { placeholder: '请输入手机号' }))), ['name', 'high', 'self']);
  // The placeholder finds a key that the label rules out.
  assert.deepEqual(pick(classifyField(text('证书编号', { placeholder: '请输入姓名' }))), [null, 'low', 'self']);
});

test('labels about somebody else are scoped to their list or left alone', () => {
  const cases = [
    ['紧急联系人姓名', ['emergency[0].name', 'medium', 'emergency']],
    ['紧急联系人电话', ['emergency[0].phone', 'medium', 'emergency']],
    ['Emergency contact phone', [null, 'low', 'emergency']],
    ['父亲姓名', ['family[0].name', 'medium', 'family']],
    ['母亲工作单位', ['family[0].employer', 'medium', 'family']],
    ['推荐人电话', ['references[0].phone', 'medium', 'references']],
    ['导师电话', [null, 'low', 'other-person']],
    ['内推人姓名', [null, 'low', 'other-person']],
  ];
  for (const [label, want] of cases) assert.deepEqual(pick(classifyField(text(label))), want, label);
  // Scoping goes by the placeholder when the label is empty.
  assert.equal(classifyField(text('', { placeholder: '配偶姓名' })).ref, 'family[0].name');
});

test('inside a list section a label answers from that entry, never from the person', () => {
  const cases = [
    [{ label: '姓名', section: '家庭成员', entryIndex: 2 }, ['family[2].name', 'high', 'family']],
    [{ label: '与本人关系', section: '家庭成员' }, ['family[0].relation', 'high', 'family']],
    [{ label: '学校名称', section: '教育经历', entryIndex: 1 }, ['education[1].school', 'high', 'education']],
    [{ label: '所学专业', section: 'Education' }, ['education[0].major', 'medium', 'education']],
    [{ label: '公司', section: '工作经历' }, ['internships[0].company', 'high', 'internships']],
    [{ label: '联系人姓名', section: '紧急联系人' }, ['emergency[0].name', 'high', 'emergency']],
    // A label naming another list of people beats the section's.
    [{ label: '紧急联系人姓名', section: '家庭情况' }, ['emergency[0].name', 'medium', 'emergency']],
    [{ label: '父亲姓名', section: '家庭情况' }, ['family[0].name', 'medium', 'family']],
    // The person's English level named exactly under their own list; never under other people's.
    [{ label: '外语水平', section: '教育经历' }, ['english_level', 'high', 'self']],
    [{ label: '外语水平', section: '家庭成员' }, [null, 'low', 'family']],
    [{ label: '意向城市（可多选）', section: '实习与求职意向' }, ['expected_city', 'medium', 'self']],
    [{ label: '邮箱', section: '家庭成员' }, [null, 'low', 'family']],
    [{ label: '邮箱', section: '基本信息' }, ['email', 'high', 'self']],
    [{ label: '证书名称', section: '资格证书', entryIndex: 1 }, ['certificates[1].name', 'high', 'certificates']],
  ];
  for (const [f, want] of cases) assert.deepEqual(pick(classifyField(text(f.label, f))), want, f.label);
});

test('a section title belongs to the first list whose words it contains', () => {
  const cases = [
    ['家庭成员信息', 'family'],
    ['紧急联系人', 'emergency'],
    ['EDUCATION', 'education'],
    ['实习项目', 'internships'],
    ['工作经历', 'internships'],
    ['项目经历', 'projects'],
    ['证书与奖项', 'awards'],
    ['资格证书', 'certificates'],
    ['推荐人信息', 'references'],
    ['基本信息', null],
    ['', null],
    [undefined, null],
  ];
  for (const [title, list] of cases) assert.equal(sectionListOf(title), list, title);
});

test('a date group role turns the entry key into start or end', () => {
  const base = { label: '就读时间', section: '教育经历', kind: 'select_popup', entryIndex: 1 };
  const cases = [
    [{ idx: 1, role: 'start_year' }, 'education[1].start'],
    [{ idx: 1, role: 'end_month' }, 'education[1].end'],
    [{ idx: 1, role: 'end' }, 'education[1].end'],
    [undefined, 'education[1].start'],
  ];
  for (const [dateGroup, ref] of cases) {
    const r = classifyField({ ...base, dateGroup });
    assert.equal(r.ref, ref, dateGroup?.role);
    assert.equal(r.confidence, 'high');
  }
});

test('open questions are never classified to a key', () => {
  const open = [
    text('为什么选择我们公司'),
    text('Why do you want this job'),
    text('你对本行业的理解'),
    text('对互联网的看法'),
    text('请简述你的优势'),
    text('您是否接受调剂到其他岗位？'),
    text('您是否接受调剂到其他岗位 ? ', { kind: 'textarea' }),
  ];
  for (const f of open) {
    assert.equal(isFreeTextQuestion(f), true, f.label);
    assert.deepEqual(classifyField(f), { ref: null, confidence: 'high', freeText: true, scope: 'question' });
  }
  const closed = [
    text('是否接受调剂？'),
    text('您是否接受调剂到其他岗位？', { kind: 'radio' }),
    text('对我司业务有什么理解'),
    text('姓名'),
  ];
  for (const f of closed) assert.equal(isFreeTextQuestion(f), false, f.label);
});

test('hidden fields and empty descriptors', () => {
  assert.deepEqual(classifyField(text('姓名', { hidden: true })), { ref: null, confidence: 'high', freeText: false, scope: 'hidden' });
  assert.deepEqual(pick(classifyField({})), [null, 'low', 'self']);
  assert.deepEqual(pick(classifyField(undefined)), [null, 'low', 'self']);
});
