// The diagnostic panel's tables: the words that point an element to a profile key, and the
// selectors of the sites whose forms are common enough to be known by name.

export const KEYWORDS = {
  name: ['姓名', 'name', 'fullname', 'realname', '真实姓名'],
  former_name: ['曾用名'],
  english_name: ['英文名', 'english name', 'englishname'],
  gender: ['性别', 'gender', 'sex'],
  birth: ['出生日期', '出生', 'birth', 'birthday', 'date of birth'],
  nation: ['民族', 'nation', 'ethnic', 'ethnicity'],
  political: ['政治面貌', '政治', 'political'],
  marital: ['婚姻状况', '婚姻', '婚否', 'marital'],
  idcard: ['身份证号', '身份证号码', '身份证', '证件号码', '证件号', 'idcard', 'id card', 'identity'],
  height: ['身高', 'height'],
  weight: ['体重', 'weight'],
  native_place: ['籍贯', 'native'],
  hukou: ['户籍', '户口', 'hukou', 'household'],
  city: ['现居城市', '现居住地', '城市', '居住地', 'city', 'residence'],
  address: ['通讯地址', '联系地址', '居住地址', '详细地址', '地址', 'address'],
  postcode: ['邮编', '邮政编码', 'postal', 'zip'],
  phone: ['手机号', '手机号码', '手机', '电话', 'phone', 'mobile', 'tel', 'contactno'],
  alt_phone: ['备用手机', '备用电话', '其他手机', '其他电话', 'alternate'],
  email: ['邮箱', 'email', 'e-mail', 'mail'],
  alt_email: ['备用邮箱'],
  wechat: ['微信号', '微信', 'wechat', 'weixin'],
  qq: ['qq号', 'qq'],
  school: ['学校', '院校', 'university', 'college', 'school', '毕业院校'],
  major: ['专业', 'major', 'specialty', 'discipline'],
  degree: ['学历', '学位', 'degree', 'education'],
  emergency_name: ['紧急联系人姓名', '紧急联系人', '联系人姓名', 'emergency contact'],
  emergency_relation: ['与本人关系', '联系人关系', '关系'],
  emergency_phone: ['紧急联系人电话', '紧急联系人手机', '紧急联系电话', '联系人电话', '联系人手机'],
  gpa: ['gpa', '绩点'],
  specialty: ['特长', '擅长', 'specialty', 'strengths', 'skills'],
  hobby: ['兴趣爱好', '爱好', 'hobby', 'hobbies'],
  evaluation: ['自我评价', '自我描述', '个人评价', '自我介绍', 'self-evaluation'],
  expected_position: ['期望职位', '意向岗位', '应聘职位', 'expected position'],
  expected_city: ['期望城市', '意向城市', '期望工作地点'],
  expected_salary: ['期望薪资', '期望月薪', 'expected salary'],
  availability: ['到岗时间', '可入职时间', '入职时间'],
  skills: ['专业技能', '技能', 'skills'],
  internship: ['实习经历', 'internship'],
};

const COMMON_SCHOOL = ['input[placeholder*="学校"]', 'input[placeholder*="院校"]'];

export const ADAPTERS = [
  {
    name: 'mokahr',
    hosts: ['mokahr.com'],
    selectors: {
      name: ['input[name="name"]', 'input[placeholder*="姓名"]'],
      phone: ['input[name="mobile"]', 'input[name="phone"]', 'input[placeholder*="手机"]'],
      email: ['input[name="email"]', 'input[type="email"]', 'input[placeholder*="邮箱"]'],
      school: COMMON_SCHOOL,
      major: ['input[placeholder*="专业"]'],
      degree: ['select', 'input[placeholder*="学历"]'],
    },
  },
  {
    name: 'beisen',
    hosts: ['beisen.com', 'italent.cn', 'zhiye.com'],
    selectors: {
      name: ['input[id*="Name"]', 'input[placeholder*="姓名"]'],
      phone: ['input[id*="Mobile"]', 'input[id*="Phone"]', 'input[placeholder*="手机"]'],
      email: ['input[id*="Email"]', 'input[type="email"]', 'input[placeholder*="邮箱"]'],
      school: COMMON_SCHOOL,
      major: ['input[placeholder*="专业"]'],
      degree: ['select'],
    },
  },
  {
    name: 'nowcoder',
    hosts: ['nowcoder.com'],
    selectors: {
      name: ['input[placeholder*="姓名"]', 'input[name*="name" i]'],
      phone: ['input[placeholder*="手机"]', 'input[name*="phone" i]', 'input[name*="mobile" i]'],
      email: ['input[type="email"]', 'input[placeholder*="邮箱"]'],
      school: ['input[placeholder*="学校"]'],
      major: ['input[placeholder*="专业"]'],
      degree: ['select'],
    },
  },
];
