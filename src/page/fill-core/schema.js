// The profile's key vocabulary. Order inside every table decides ties:
// the earlier key or word wins when two score alike.

// The person's own single-value keys and the label words that point to them.
export const SELF_KEYS = {
  name: ['姓名', '真实姓名', 'name', 'full name'],
  english_name: ['英文名', 'english name'],
  gender: ['性别', 'gender', 'sex'],
  birth: ['出生日期', '出生年月', '生日', 'birth', 'date of birth'],
  nation: ['民族', 'ethnicity'],
  political: ['政治面貌'],
  marital: ['婚姻状况', '婚否', 'marital'],
  idcard: ['身份证号', '身份证号码', '证件号码', '证件号', '身份证', 'id number'],
  native_place: ['籍贯'],
  hukou: ['户籍', '户口所在地', '户口'],
  nationality: ['国籍', 'nationality'],
  city: ['现居城市', '现居住城市', '现居住地', '居住城市', '当前城市', 'current city'],
  address: ['通讯地址', '联系地址', '详细地址', '家庭住址', '居住地址', '住址', '地址', 'address'],
  postcode: ['邮编', '邮政编码', 'zip'],
  phone: ['手机号码', '手机号', '手机', '联系电话', 'mobile', 'phone'],
  email: ['电子邮箱', '邮箱', 'email', 'e-mail'],
  wechat: ['微信号', '微信', 'wechat'],
  qq: ['qq号', 'qq'],
  degree: ['最高学历', '学历', '学位', 'degree'],
  school: ['毕业院校', '最高学历毕业院校', '学校', '院校', 'school', 'university'],
  graduation: ['预计毕业时间', '预计毕业日期', '预计毕业年份', '毕业时间', '毕业日期', '毕业年份', '毕业年月', 'graduation', 'expected graduation'],
  major: ['专业', 'major'],
  gpa: ['绩点', 'gpa'],
  expected_city: ['意向工作城市', '期望工作城市', '意向城市', '期望城市', '期望工作地点', '意向工作地点', 'preferred location'],
  expected_salary: ['期望月薪', '期望薪资', 'expected salary'],
  expected_position: ['意向岗位', '期望职位', '应聘职位'],
  availability: ['到岗时间', '到岗日期', '可入职时间', '可入职日期'],
  hobby: ['兴趣爱好', '爱好', 'hobby'],
  specialty: ['特长', '擅长'],
  evaluation: ['自我评价', '个人评价', 'self evaluation'],
  skills: ['专业技能', '职业技能', '技能', 'skills'],
  english_level: ['英语等级', '英语水平', '英语等级证书', '外语水平', '外语等级', '英语级别'],
  english_score: ['英语成绩', '英语分数', '外语成绩', '外语分数', '四级成绩', '四级分数', '六级成绩', '六级分数',
    '雅思成绩', '托福成绩', 'english score'],
};

// The profile's lists: section-title words (case-insensitive, first list wins)
// and the label words of each entry key.
export const SECTIONS = {
  family: {
    title: ['家庭', '亲属', '家属', 'family'],
    keys: {
      relation: ['与本人关系', '关系', 'relation', '称谓'],
      name: ['姓名', 'name'],
      gender: ['性别'],
      birth: ['出生年月', '出生日期', '出生'],
      employer: ['工作单位及职务', '工作单位', '单位'],
      political: ['政治面貌'],
      phone: ['联系电话', '电话', '手机'],
      note: ['备注'],
    },
  },
  emergency: {
    title: ['紧急联系人', 'emergency'],
    keys: {
      name: ['姓名', '联系人姓名'],
      relation: ['关系'],
      phone: ['联系人电话', '联系电话', '电话', '手机'],
    },
  },
  education: {
    title: ['教育', '学历信息', 'education'],
    keys: {
      school: ['学校名称', '学校', '院校', 'school'],
      major: ['专业名称', '专业', 'major'],
      degree: ['学历', '学位', 'degree'],
      college: ['学院', '院系'],
      start: ['开始时间', '入学时间', '入学年月', '入学日期', '入学年份', '就读时间', '在校时间', '起止时间', 'start', '起始时间', '起始年月', '起始日期', '开始年月', '开始日期', '开始月份'],
      end: ['结束时间', '毕业时间', '毕业年月', '毕业日期', '毕业年份', 'end', '终止时间', '终止年月', '终止日期', '结束年月', '结束日期', '结束月份'],
      rank_pct: ['专业排名', '成绩排名', '绩点排名', '排名', '名次'],
      gpa: ['绩点', 'gpa'],
    },
  },
  internships: {
    title: ['实习', '工作经历', '工作经验', 'internship', 'work'],
    keys: {
      company: ['公司名称', '单位名称', '公司', '单位', 'company'],
      role: ['职位名称', '职位', '岗位', '职务', 'title'],
      start: ['开始时间', '实习时间', '工作时间', '起止时间', 'start', '起始时间', '起始年月', '起始日期', '开始年月', '开始日期', '开始月份'],
      end: ['结束时间', 'end', '终止时间', '终止年月', '终止日期', '结束年月', '结束日期', '结束月份'],
      desc: ['工作职责', '实习内容', '工作内容', '内容', '描述'],
    },
  },
  projects: {
    title: ['项目'],
    keys: {
      name: ['项目名称', '名称'],
      role: ['项目中职责', '职务', '职责', '角色'],
      start: ['开始时间', '项目时间', '起止时间', '起始时间', '起始年月', '起始日期', '开始年月', '开始日期', '开始月份'],
      end: ['结束时间', '终止时间', '终止年月', '终止日期', '结束年月', '结束日期', '结束月份'],
      desc: ['项目描述', '描述', '内容'],
    },
  },
  awards: {
    title: ['获奖', '奖项', '荣誉', 'award'],
    keys: {
      name: ['奖项名称', '名称'],
      date: ['获奖时间', '获奖日期', '时间', '日期'],
    },
  },
  competitions: {
    title: ['竞赛', '比赛', '大赛', 'competition'],
    keys: {
      name: ['竞赛名称', '比赛名称', '名称'],
      award: ['获奖等级', '奖项', '名次'],
      date: ['获奖时间', '时间'],
    },
  },
  certificates: {
    title: ['证书', '资格', '资质', 'certificate'],
    keys: {
      name: ['证书名称', '名称'],
      number: ['证书编号', '编号'],
      date: ['获得时间', '发证时间', '时间'],
    },
  },
  references: {
    title: ['证明人', '推荐人', '介绍人', 'reference'],
    keys: {
      name: ['姓名', 'name'],
      relation: ['关系'],
      phone: ['电话', '手机'],
      employer: ['工作单位', '单位'],
    },
  },
};

// Lists that hold other people's data.
export const PERSON_LISTS = ['family', 'emergency', 'references'];

// Lists whose entries run from a start to an end date.
export const RANGE_LISTS = ['education', 'internships', 'projects', 'work'];

// Canonical values of the enumerated keys, with the words that mean them in a page option.
export const VALUE_HINTS = {
  degree: {
    博士: ['博士', 'doctor', 'phd'],
    硕士: ['硕士', '研究生', 'master'],
    本科: ['本科', '学士', 'bachelor', 'undergraduate'],
    大专: ['大专', '专科', 'associate'],
  },
  gender: {
    男: ['男', 'male'],
    女: ['女', 'female'],
  },
  political: {
    中共党员: ['中共党员', '党员'],
    中共预备党员: ['预备党员'],
    共青团员: ['共青团员', '团员'],
    群众: ['群众'],
  },
  marital: {
    未婚: ['未婚', 'single'],
    已婚: ['已婚', 'married'],
  },
  english_level: {
    CET4: ['cet4', '大学英语四级', '英语四级', '大学四级', '四级'],
    CET6: ['cet6', '大学英语六级', '英语六级', '大学六级', '六级'],
    TEM4: ['tem4', '英语专业四级', '专业英语四级', '专业四级', '专四'],
    TEM8: ['tem8', '英语专业八级', '专业英语八级', '专业八级', '专八'],
    IELTS: ['ielts', '雅思'],
    TOEFL: ['toefl', '托福'],
  },
};

// Words that mean the same value, and how a text is assigned to a group:
// "longest" by the longest contained word, "priority" by the first group with a
// contained word, "exact" by a word equal to the whole text.
export const SYN_GROUPS = {
  english_level: { mode: 'longest', groups: VALUE_HINTS.english_level },
  degree: {
    mode: 'priority',
    groups: {
      博士: ['博士', '博士研究生', '研究生博士', 'doctor', 'phd', 'doctorate'],
      硕士: ['硕士', '硕士研究生', '研究生', 'master'],
      本科: ['本科', '大学本科', '学士', 'bachelor', 'undergraduate'],
      大专: ['大专', '大学专科', '专科', 'associate', 'diploma'],
    },
  },
  nationality: {
    mode: 'exact',
    groups: {
      中国: ['中国', '中华人民共和国', 'china', 'chinese', 'prc', 'cn', '中国大陆', '内地', '大陆'],
    },
  },
};

// Keys the rules decide alone: fast, deterministic, no network.
export const FIXED_KEYS = [
  'name', 'english_name', 'gender', 'birth', 'nation', 'political', 'marital', 'idcard',
  'native_place', 'hukou', 'nationality', 'address', 'postcode', 'phone', 'email', 'wechat', 'qq',
];

// Custom entry names that mean the same thing, compared after customNorm.
export const CUSTOM_SYN = [
  ['驾照', '驾驶证', '驾驶执照'],
  ['身高', '身高cm'],
  ['视力', '裸眼视力'],
  ['户口', '户籍', '户口所在地'],
  ['毕业论文', '论文题目'],
  ['个人网站', '个人主页', '博客'],
  ['github', '代码仓库'],
  ['作品集', '作品链接', 'portfolio'],
  ['可实习时长', '实习时长', '每周实习天数'],
  ['期望薪资', '薪资要求', '期望薪酬'],
];

// Labels that ask for the user's own words; such a field is never filled.
export const OPEN_QUESTION_WORDS = [
  '为什么', '为何', '原因', '动机', '谈谈', '请描述', '请简述', '简要描述', '请说明', '如何看待',
  '你认为', '你觉得', '职业规划', '你的优势', '最大的', 'why', 'describe', 'tell us', 'explain',
  'motivation', 'what makes you',
];

// Labels about somebody other than the applicant.
export const OTHER_PERSON_WORDS = [
  '联系人', '紧急', '证明人', '推荐人', '介绍人', '担保人', '内推人', '父亲', '母亲', '父母', '配偶',
  '丈夫', '妻子', '子女', '兄弟', '姐妹', '亲属', '家属', '家庭成员', '成员', '导师', '老师',
  'reference', 'referee', 'referrer', 'emergency', 'contact person', 'spouse', 'father', 'mother',
];

// Where an other-person label outside any section belongs; the first matching rule wins.
export const OTHER_PERSON_SCOPES = [
  { list: 'emergency', words: ['紧急', 'emergency'] },
  { list: 'references', words: ['证明人', '推荐人', '介绍人', 'reference', 'referee'] },
  { list: 'family', words: ['父亲', '母亲', '父母', '配偶', '子女', '家庭成员', '亲属', '家属'] },
];

// Labels that name a thing, so a "名称" there is no person's name.
export const THING_NAME_WORDS = [
  '项目', '竞赛', '比赛', '大赛', '证书', '奖项', '荣誉', '单位', '公司', '学校', '院校', '课程',
  '论文', '专利', '作品', '社团', '组织', '活动', '职位', '岗位', '机构', '名称', 'project',
  'competition', 'certificate', 'award', 'company', 'school', 'course',
];

// Labels asking for a number or code; only these keys can answer them.
export const NUMBERING_WORDS = ['编号', '证书号', '号码', '序号', '编码', '代码', 'number'];
export const NUMBERING_KEYS = ['idcard', 'phone', 'postcode', 'qq', 'wechat'];

// Label and placeholder words that make a field date-like.
export const DATEISH_WORDS = [
  '时间', '日期', '年', '月', '起', '止', '至今', '开始', '结束', '入学', '毕业', '出生', '生日',
  'date', 'year', 'month', 'start', 'end',
];

// Roles of the inputs that one date or one date range is spread over, by inputs per entry.
export const RANGE_ROLES = {
  6: ['start_year', 'start_month', 'start_day', 'end_year', 'end_month', 'end_day'],
  4: ['start_year', 'start_month', 'end_year', 'end_month'],
  2: ['start', 'end'],
};
export const SINGLE_DATE_ROLES = {
  3: ['year', 'month', 'day'],
  2: ['year', 'month'],
};
export const ROLE_FORMATS = {
  start_year: 'YYYY', end_year: 'YYYY', year: 'YYYY',
  start_month: 'MM', end_month: 'MM', month: 'MM',
  start_day: 'D', end_day: 'D', day: 'D',
  start: 'YYYY-MM', end: 'YYYY-MM',
};
