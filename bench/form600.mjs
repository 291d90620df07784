// A synthetic 600-field application form and a full profile, shared by the benchmarks: one block
// of the person's fields and every list section, repeated under numbered section titles.

const entry = (i) => ({
  school: `第${i}大学`, major: '计算机科学与技术', degree: ['本科', '硕士', '博士'][i % 3],
  college: '信息学院', start: `${2012 + i * 3}-09-01`, end: `${2016 + i * 3}-06-30`, gpa: '3.7', rank_pct: '10%',
});
export const profile = {
  name: '张三', english_name: 'San Zhang', gender: '男', birth: '1998-05-12', nation: '汉族',
  political: '共青团员', marital: '未婚', idcard: '330102199805121234', native_place: '浙江杭州',
  hukou: '浙江省杭州市', city: '杭州', address: '浙江省杭州市西湖区某路 1 号', postcode: '310000',
  phone: '13800138000', email: 'zhangsan@example.com', wechat: 'zs_wx', qq: '12345678',
  expected_city: '杭州、上海', expected_salary: '20k', expected_position: '后端开发',
  availability: '2024-07', hobby: '跑步', specialty: '算法', evaluation: '踏实认真', skills: 'Java, Go',
  english: [{ type: 'CET6', score: '560' }], english_level: 'CET6', english_score: '560',
  // As the entry script derives them from the highest education entry.
  degree: '博士', school: '第2大学', major: '计算机科学与技术', gpa: '3.7',
  education: [entry(0), entry(1), entry(2)],
  internships: [0, 1, 2].map((i) => ({ company: `公司${i}`, role: '开发实习生', start: `202${i}-07-01`, end: `202${i}-09-30`, desc: '负责接口开发' })),
  projects: [0, 1].map((i) => ({ name: `项目${i}`, role: '负责人', start: '2022-03', end: '2022-06', desc: '做了一个系统' })),
  awards: [{ name: '一等奖学金', date: '2021-10' }, { name: '三好学生', year: '2022-05-01' }],
  competitions: [{ name: '数学建模', award: '一等奖', date: '2021-11' }],
  certificates: [{ name: '软考中级', number: 'RK2021', date: '2021-12' }],
  family: [{ relation: '父亲', name: '张大', phone: '13900000000', employer: '某公司' }],
  emergency: [{ name: '李四', relation: '朋友', phone: '13700000000' }],
  custom: [{ name: '驾照', value: 'C1' }, { name: '身高', value: '175' }, { name: '个人网站', value: 'https://example.com' }],
};

const SELF = [
  ['姓名', 'text'], ['英文名', 'text'], ['性别', 'radio', ['男', '女']], ['出生日期', 'date'],
  ['民族', 'select_popup'], ['政治面貌', 'native_select', ['中共党员', '共青团员', '群众']],
  ['婚姻状况', 'radio', ['未婚', '已婚']], ['身份证号', 'text'], ['籍贯', 'cascader'], ['户口所在地', 'text'],
  ['国籍', 'select_popup'], ['现居城市', 'text'], ['通讯地址', 'textarea'], ['邮编', 'text'],
  ['手机号码', 'text'], ['区号', 'select_popup', ['+86', '+852']], ['电子邮箱', 'text'], ['微信号', 'text'],
  ['QQ', 'text'], ['最高学历', 'native_select', ['博士研究生', '硕士研究生', '本科', '大专']], ['毕业院校', 'text'],
  ['预计毕业时间', 'date'], ['专业', 'text'], ['意向工作城市', 'text'], ['期望薪资', 'text'],
  ['到岗时间', 'date'], ['兴趣爱好', 'textarea'], ['自我评价', 'textarea'], ['专业技能', 'textarea'],
  ['英语等级', 'select_popup', ['大学英语四级', '大学英语六级', '专业英语八级']], ['为什么选择我们？', 'textarea'],
  ['驾驶证', 'text'], ['身高', 'text'], ['是否服从调剂', 'radio', ['是', '否']], ['', 'select_popup'],
];
const SECTIONS = [
  ['教育经历', 3, [['学校名称', 'text'], ['专业', 'text'], ['学历', 'native_select', ['本科', '硕士', '博士']],
    ['学院', 'text'], ['就读时间', 'select_popup'], ['就读时间', 'select_popup'], ['就读时间', 'select_popup'],
    ['就读时间', 'select_popup'], ['专业排名', 'text'], ['绩点', 'text']]],
  ['实习经历', 3, [['公司名称', 'text'], ['职位', 'text'], ['开始时间', 'date'], ['结束时间', 'date'], ['工作内容', 'textarea']]],
  ['项目经历', 2, [['项目名称', 'text'], ['项目中职责', 'text'], ['开始时间', 'date'], ['结束时间', 'date'], ['项目描述', 'textarea']]],
  ['获奖情况', 2, [['奖项名称', 'text'], ['获奖时间', 'date']]],
  ['家庭成员', 2, [['与本人关系', 'text'], ['姓名', 'text'], ['联系电话', 'text'], ['工作单位', 'text']]],
];

function field(id, label, kind, options, section = '') {
  const f = { id: `w${id}`, label, placeholder: label ? '' : '请选择', section, kind, required: id % 3 === 0, entryIndex: 0 };
  if (options) f.options = options;
  if (kind === 'date') Object.assign(f, { typeable: id % 2 === 0, dateFormat: 'YYYY-MM-DD', splitDate: false });
  return f;
}

// The form's first `count` fields.
export function syntheticForm(count = 600) {
  const fields = [];
  for (let block = 0; fields.length < count; block++) {
    const suffix = block ? ` ${block + 1}` : '';
    for (const [label, kind, options] of SELF) fields.push(field(fields.length, label, kind, options, `基本信息${suffix}`));
    for (const [title, entries, rows] of SECTIONS) {
      const seen = new Map();
      for (let e = 0; e < entries; e++) {
        for (const [label, kind, options] of rows) {
          const f = field(fields.length, label, kind, options, `${title}${suffix}`);
          f.entryIndex = seen.get(label) || 0;
          seen.set(label, f.entryIndex + 1);
          fields.push(f);
        }
      }
    }
  }
  return fields.slice(0, count);
}
