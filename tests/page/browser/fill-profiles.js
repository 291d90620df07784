// Profiles for whole fills of the fixture forms, shared by the browser tests and bench/fill.
export const FILL_PROFILES = {
  'element-plus': {
    name: '张三', phone: '13812345678', gender: '男', birth: '2000-05-12', city: '浙江省/杭州市', graduation: '2024-06',
    internships: [{ company: '某科技公司', start: '2023-07-01', end: '2023-09-30' }],
    education: [
      { school: '浙江大学', major: '计算机科学与技术', degree: '本科', start: '2016-09', end: '2020-06' },
      { school: '复旦大学', major: '软件工程', degree: '硕士', start: '2020-09', end: '2023-06' },
      { school: '复旦大学', major: '软件工程', degree: '博士', start: '2023-09', end: '至今' },
    ],
    emergency: [{ name: '李四', relation: '母亲', phone: '13900001111' }],
  },
  antd: {
    name: '李四', email: 'lisi@example.com', birth: '1999-11-03', native_place: '江苏省/苏州市', political: '共青团员',
    education: [{ school: '杭州电子科技大学', degree: '本科', end: '2022-06' }],
    internships: [
      { company: '某科技公司', start: '2021-07-05', end: '2021-09-30' },
      { company: '另一家公司', start: '2022-03-01', end: '至今' },
    ],
  },
  arco: {
    name: '王五', gender: '女', birth: '2001-02-28', expected_city: '广东省/深圳市', graduation: '2008-03',
    english: [{ type: 'CET-6', score: '560' }],
    projects: [{ name: '校园二手平台' }, { name: '课程管理系统' }, { name: '智能排课助手' }],
    references: [{ name: '赵老师', relation: '导师' }],
  },
  plain: {
    name: '赵六', phone: '13700001111', email: 'zhao@example.com', wechat: 'zhao_wx', qq: '123456', degree: '硕士',
    birth: '1998-04-09', graduation: '2024-06', school: '浙江大学', major: '软件工程', idcard: '110101199003071234',
    expected_city: '杭州',
  },
};
