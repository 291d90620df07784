import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hardRuleConflict } from '../../../../src/page/fill-core/rules.js';

const F = (label, extra = {}) => ({ id: 'w1', label, placeholder: '', section: '', kind: 'text', ...extra });
const range = (role, idx, extra = {}) => F('就读时间', { section: '教育经历', dateGroup: { idx, role }, entryIndex: idx, ...extra });
const split = (role, idx) => F('获奖时间', { section: '获奖情况', dateGroup: { idx, role }, entryIndex: idx });

test('each hard rule names its conflict', () => {
  const profile = {
    phone: '13800138000', city: '杭州', birth: '2000-01-02', nation: '汉族', english_level: 'CET-4', english_score: '520',
    education: [{ school: '甲大学', end: '2024-06', desc: '学习' }],
    custom: [{ name: '驾照', value: 'C1' }],
  };
  const cases = [
    // [why, field, ref, reason]
    ['hidden', F('姓名', { hidden: true }), 'name', '隐藏字段'],
    ['open question', F('为什么选择我们'), 'evaluation', '开放题'],
    ['custom text into a date box', F('驾照', { kind: 'date' }), 'custom[0].value', '非日期值不能填进日期框'],
    ['unlabelled choice', F('', { placeholder: '请选择', kind: 'select_popup' }), 'degree', '标签只有「请选择」之类，看不出是什么字段'],
    ['a drop-down beside the phone', F('手机号码', { kind: 'select_popup' }), 'phone', '下拉框（多半是区号/类型）不能放phone'],
    ['a person list in a drop-down', F('联系人电话', { kind: 'native_select' }), 'emergency[0].phone', '下拉框（多半是区号/类型）不能放phone'],
    ['area code', F('国家/地区'), 'city', '区号字段'],
    ['a score of another level', F('六级分数'), 'english_score', 'CET6 的分数，档案的英语等级不同'],
    ['area code in English', F('', { placeholder: 'Country  Code' }), 'nation', '区号字段'],
    ['yes/no', F('是否接受调剂'), 'expected_city', '是/否问题'],
    ['ranking', F('专业排名'), 'education[0].gpa', '排名/满分类≠gpa'],
    ['full score in English', F('GPA base'), 'gpa', '排名/满分类≠gpa'],
    ['duty is no role', F('项目职责', { section: '项目经历' }), 'projects[0].role', '职责≠职务'],
    ['a description', F('公司介绍', { section: '实习经历' }), 'internships[0].company', '描述类字段≠company'],
    ['a remark is no description', F('备注说明', { section: '项目经历' }), 'projects[0].desc', '说明/备注类标签不一定是经历描述'],
    ['range box of another entry', range('start_year', 1), 'education[0].start', '起止成对的日期框：这里应是第 2 段的 start'],
    ['range box wants the end', range('end_month', 0), 'education[0].start', '起止成对的日期框：这里应是第 1 段的 end'],
    ['range box needs an index', range('start', 0), 'graduation', '起止成对的日期框：这里应是第 1 段的 start'],
    ['split date wants a date key', split('year', 0), 'awards[0].name', '单日期拆框（年/月/日）：这里应填日期键，不是 name'],
    ['split date of another entry', split('month', 1), 'awards[0].date', '单日期拆框：这里应是第 2 条的日期'],
    ['graduation', F('毕业年份'), 'birth', '毕业时间≠birth'],
    ['expected graduation', F('预计毕业'), 'education[0].start', '毕业时间≠start'],
    ['enrolment', F('入学年月', { kind: 'date' }), 'graduation', '入学时间≠graduation'],
    ['linked name', F('学校名称', { linkedName: true }), 'school', '名称与 ID/代码联动（多半由下拉带出）'],
    ['a date into a non-date field', F('民族'), 'birth', '日期不能填进非日期字段'],
    ['text into a date box', F('生日', { kind: 'date' }), 'nation', '非日期值不能填进日期框'],
    ['professional title', F('专业技术职务'), 'internships[0].role', '职称≠internships.role'],
    ['professional title, single key', F('职称'), 'degree', '职称≠degree'],
    ['work is no internship', F('工作单位', { section: '经历' }), 'internships[0].company', '工作经历≠实习经历'],
    ['internship field', F('实习时长'), 'education[0].major', '实习字段≠education'],
    ['a type', F('学习形式'), 'degree', '类型字段≠degree'],
    ['AI tools', F('熟悉的AI工具'), 'skills', 'AI 工具/技能≠skills'],
    ['AI in the section title', F('掌握情况', { section: 'AI 能力' }), 'specialty', 'AI 工具/技能≠specialty'],
    ['somebody else', F('导师电话'), 'phone', '别人的信息≠本人'],
    ['a person section', F('籍贯', { section: '家庭成员' }), 'native_place', '别人的信息≠本人'],
    ['excluded by the label', F('项目名称'), 'name', '标签排除「name」'],
    ['wished-for city', F('期望工作地'), 'city', '意向城市≠现居城市'],
    ['present city', F('现居住地'), 'expected_city', '现居城市≠意向城市'],
    ['own field from a person list', F('电话'), 'family[0].phone', '本人字段≠family'],
    ['internship into a work section', F('公司', { section: '工作经历' }), 'internships[0].company', '工作经历≠实习经历'],
    ['another list\'s section', F('名称', { section: '获奖情况' }), 'projects[0].name', '分区是awards，不是projects'],
    ['entry numbering', F('学校', { section: '教育经历', entryIndex: 1 }), 'education[0].school', '条目序号不符（第 2 段 ≠ education[0]）'],
    ['numbering label', F('证书编号', { section: '证书' }), 'certificates[0].name', '编号类标签≠name'],
  ];
  for (const [why, field, ref, reason] of cases) assert.equal(hardRuleConflict(field, ref, profile), reason, why);
});

test('fitting references pass every rule', () => {
  const profile = {
    name: '张三', phone: '13800138000', gender: '男', graduation: '2024-06', expected_city: '杭州',
    english_level: 'CET-6', english_score: '586',
    education: [{ school: '甲', start: '2020-09', end: '2024-06', gpa: '3.8' }, { school: '乙', start: '2024-09' }],
    awards: [{ name: '一等奖', date: '2022-05' }],
    certificates: [{ name: 'CPA', number: 'A123' }],
    family: [{ name: '李四', phone: '13900000000' }],
    custom: [{ name: '入学时间说明', value: '2020-09' }],
  };
  const cases = [
    [F('姓名'), 'name'],
    [F('手机号码', { placeholder: '请输入' }), 'phone'],
    [F('', { kind: 'radio', options: ['男', '女'] }), 'gender'],
    [F('期望工作城市'), 'expected_city'],
    [F('毕业时间', { kind: 'date' }), 'graduation'],
    [range('start_year', 1), 'education[1].start'],
    [range('end', 0), 'education[0].end'],
    [split('year', 0), 'awards[0].date'],
    [F('学校', { section: '教育经历', entryIndex: 1 }), 'education[1].school'],
    // An unreliable numbering does not reject a differing index.
    [F('学校', { section: '教育经历', entryIndex: 1, entryIndexReliable: false }), 'education[0].school'],
    [F('绩点排名'), 'education[0].rank_pct'],
    [F('证书编号', { section: '证书' }), 'certificates[0].number'],
    [F('父亲电话'), 'family[0].phone'],
    [F('紧急联系人电话', { section: '家庭情况' }), 'emergency[0].phone'],
    [F('AI 实习经历'), 'internships[0].desc'],
    [F('区号'), 'phone_cc'],
    [F('六级分数'), 'english_score'],
    [F('英语成绩'), 'english_score'],
    // Custom entries skip the label rules: their name already matched.
    [F('入学时间说明'), 'custom[0].value'],
  ];
  for (const [field, ref] of cases) assert.equal(hardRuleConflict(field, ref, profile), '', `${field.label} ${ref}`);
});

test('value rules apply only when a profile is given', () => {
  const field = F('民族');
  assert.equal(hardRuleConflict(field, 'birth', { birth: '2000-01-02' }), '日期不能填进非日期字段');
  assert.equal(hardRuleConflict(field, 'birth'), '');
  assert.equal(hardRuleConflict(field, 'birth', { birth: '【填：出生日期】' }), '');
});
