// A profile for the privacy checks of the AI plan, shared by the browser and end-to-end tests.

// Every value a unique text that cannot occur on a page by chance.
export const CANARY_PROFILE = {
  name: '欧阳Zq01', english_name: 'Zq02 Ouyang', gender: '女', birth: '1999-07-15', nation: 'Zq03族',
  political: '共青团员', idcard: '11010119990715231X', native_place: 'Zq04省', city: 'Zq05市',
  address: 'Zq06路88号', phone: '13987654321', email: 'zq07@canary.example', wechat: 'zq08wx', qq: '98765432',
  degree: '硕士', major: 'Zq09工程', gpa: '3.87', expected_city: 'Zq10城', expected_salary: 'Zq11千',
  hobby: 'Zq12围棋', evaluation: '我是Zq13，热爱技术，善于沟通', skills: 'Zq14编程', english_level: 'CET6',
  education: [
    { school: '星河Zq15大学', major: 'Zq09工程', degree: '硕士', start: '2021-09-01', end: '2024-06-30' },
    { school: '晨光Zq16学院', major: 'Zq17科学', degree: '本科', start: '2017-09-01', end: '2021-06-30' },
  ],
  internships: [{ company: 'Zq18科技', role: 'Zq19工程师', start: '2023-03-01', end: '2023-08-31', desc: '负责Zq20模块' }],
  projects: [{ name: 'Zq21项目', role: 'Zq22负责人', desc: 'Zq23描述' }],
  awards: [{ name: 'Zq24奖学金', date: '2022-11-20' }],
  family: [{ relation: '母亲', name: '欧阳Zq25', phone: '13712340000', employer: 'Zq26单位' }],
  custom: [{ name: '驾照', value: 'Zq27-C1' }, { name: '身高', value: 'Zq28厘米' }],
};

// The texts that must never leave: every value of two characters or more but the canonical
// values of enumerations, which the model sees as vocabularies anyway.
export function canaries(profile) {
  const out = new Set();
  const walk = (v, key) => {
    if (Array.isArray(v)) v.forEach((x) => walk(x, key));
    else if (v && typeof v === 'object') Object.entries(v).forEach(([k, x]) => { if (k !== 'name' || key !== 'custom') walk(x, k); });
    else if (!['gender', 'political', 'degree', 'english_level', 'relation'].includes(key) && String(v).length >= 2) out.add(String(v));
  };
  Object.entries(profile).forEach(([k, v]) => walk(v, k));
  return [...out];
}

export function leaks(text, secrets) {
  return secrets.filter((s) => text.includes(s));
}

const IDENTITY_KEYS = ['name', 'english_name', 'idcard', 'phone', 'email', 'wechat', 'qq', 'address'];
const PERSON_LISTS = ['family', 'emergency', 'references'];

// The values an agent's step may never carry: the user's identity and contact, and everything
// about other people.
export function identityCanaries(profile) {
  const own = Object.fromEntries(Object.entries(profile).filter(([k]) => IDENTITY_KEYS.includes(k) || PERSON_LISTS.includes(k)));
  return canaries(own);
}
