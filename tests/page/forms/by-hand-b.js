// Five of the application forms filled by a person with CAMPUS_PROFILE: real clicks and typing
// through each library's own controls (pickers through their panels where the library takes no
// typing), without Enter, which submits an Ant Design form. Proves every expectation can be reached.
import { CAMPUS_PROFILE as P } from '../fixtures/campus-profile.js';

const exact = (text) => new RegExp(`^\\s*${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\s*$`);
const month = (date) => date.slice(0, 7);
const settle = (page, ms = 300) => page.waitForTimeout(ms);

async function plain1(page) {
  const type = (sel, v) => page.locator(sel).fill(v);
  for (const summary of await page.locator('summary').all()) await summary.click();
  await type('#xm', P.name);
  await page.getByLabel(P.gender).check();
  await type('#csrq', P.birth);
  await type('#mz', P.nation);
  await page.selectOption('#zzmm', { label: P.political });
  await type('#sfzh', P.idcard);
  await type('#sjhm', P.phone);
  await type('#dzyx', P.email);
  await type('#jg', P.native_place);
  await type('#hj', P.hukou);
  await type('#xjzcs', P.city);
  await type('#yzbm', P.postcode);
  await type('#xjzdz', P.address);
  for (const [i, e] of P.education.entries()) {
    await type(`[name=edu_xx_${i}]`, e.school);
    await type(`[name=edu_zy_${i}]`, e.major);
    await page.selectOption(`[name=edu_xl_${i}]`, e.degree === '硕士' ? '硕士研究生' : e.degree);
    await type(`[name=edu_qs_${i}]`, e.start);
    await type(`[name=edu_zz_${i}]`, e.end);
  }
  await page.selectOption('#wysp', '大学英语六级');
  await type('#wycj', P.english[0].score);
  for (const city of P.expected_city) await page.locator(`[name=yxcs][value=${city}]`).check();
  await type('#dgsj', P.availability);
  for (const [i, m] of P.family.entries()) {
    await type(`[name=jt_cw_${i}]`, m.relation);
    await type(`[name=jt_xm_${i}]`, m.name);
    await type(`[name=jt_gzdw_${i}]`, m.employer);
    await type(`[name=jt_lxdh_${i}]`, m.phone);
  }
  await type('#jjlxr', P.emergency[0].name);
  await type('#jjlxrdh', P.emergency[0].phone);
  await type('#xqah', P.hobby);
  await type('#zyjn', P.skills);
  await type('#zwpj', P.evaluation);
}

async function plain2(page) {
  const type = (sel, v) => page.locator(sel).fill(v);
  const choose = (sel, v) => page.selectOption(sel, { label: v });
  const ym = async (year, mon, date) => { await choose(year, date.slice(0, 4)); await choose(mon, date.slice(5, 7)); };
  await type('[name=xm]', P.name);
  await choose('[name=xb]', P.gender);
  await type('[name=csny]', month(P.birth));
  await choose('[name=zzmm]', P.political);
  await choose('[name=hyzk]', P.marital);
  await type('[name=sfzh]', P.idcard);
  await type('[name=sj]', P.phone);
  await type('[name=yx]', P.email);
  await type('[name=wx]', P.wechat);
  await type('[name=ywm]', P.english_name);
  await choose('#hk-sheng', '浙江省');
  await choose('#hk-shi', '杭州市');
  await choose('[name=yxcs1]', P.expected_city[0]);
  await choose('[name=yxcs2]', P.expected_city[1]);
  await choose('[name=zgxl]', '硕士研究生');
  await type('[name=byyx]', P.school);
  await type('[name=sxzy]', P.major);
  await ym('[name=bysj_n]', '[name=bysj_y]', P.graduation);
  for (const [i, e] of P.education.entries()) {
    await page.click('#add-edu');
    const k = (key) => `#edu-list > .entry:nth-child(${i + 1}) [data-k=${key}]`;
    await type(k('school'), e.school);
    await type(k('major'), e.major);
    await choose(k('degree'), e.degree === '硕士' ? '硕士研究生' : e.degree);
    await ym(k('start_y'), k('start_m'), e.start);
    await ym(k('end_y'), k('end_m'), e.end);
  }
  for (const [i, it] of P.internships.entries()) {
    await page.click('#add-intern');
    const k = (key) => `#intern-list > .entry:nth-child(${i + 1}) [data-k=${key}]`;
    await type(k('company'), it.company);
    await type(k('role'), it.role);
    await ym(k('start_y'), k('start_m'), it.start);
    if (it.end === '至今') await page.locator(k('ongoing')).check();
    else await ym(k('end_y'), k('end_m'), it.end);
    await type(k('desc'), it.desc);
  }
  await choose('[name=yysp]', 'CET-6');
  await type('[name=grjn]', P.skills);
  await type('[name=zwpj]', P.evaluation);
}

async function antd1(page) {
  const type = (sel, v) => page.locator(sel).fill(v);
  const choose = async (id, label, search = '') => {
    await page.locator(`.ant-select:has(#${id})`).click();
    if (search) await page.keyboard.type(search);
    await settle(page);
    await page.locator(`.ant-select-dropdown:not(.ant-select-dropdown-hidden) .ant-select-item-option[title="${label}"]`).click();
    await settle(page);
  };
  // The picker takes typed text and keeps it when the input loses focus.
  const date = async (input, text) => {
    await input.click();
    await input.fill(text);
    await page.locator('h2').click();
    await settle(page);
  };
  const tab = (text) => page.locator('.ant-tabs-tab', { hasText: text }).click();
  await type('#name', P.name);
  await page.locator('#gender label', { hasText: P.gender }).click();
  await date(page.locator('#birth'), P.birth);
  await choose('nation', P.nation);
  await choose('political', P.political);
  await type('#phone', P.phone);
  await type('#email', P.email);
  await type('#idcard', P.idcard);
  await page.locator('.ant-select:has(#hukou)').click();
  for (const text of ['浙江省', '杭州市']) {
    await settle(page);
    await page.locator(`.ant-cascader-menu-item[title="${text}"]`).click();
  }
  await type('#address', P.address);
  await choose('degree', P.degree);
  await choose('school', P.school, P.school.slice(0, 2));
  await type('#major', P.major);
  await date(page.locator('#grad_year'), P.graduation.slice(0, 4));

  await tab('教育经历');
  for (const [i, e] of P.education.entries()) {
    await page.getByText('新增一行').click();
    await settle(page);
    await type(`#education_${i}_school`, e.school);
    await type(`#education_${i}_major`, e.major);
    await choose(`education_${i}_degree`, e.degree);
    await date(page.locator(`#education_${i}_start`), e.start);
    await date(page.locator(`#education_${i}_end`), e.end);
  }

  await tab('实习经历');
  for (const [i, it] of P.internships.entries()) {
    await page.getByText('+ 添加实习经历').click();
    await settle(page);
    await type(`#internships_${i}_company`, it.company);
    await type(`#internships_${i}_role`, it.role);
    await date(page.locator(`#internships_${i}_start`), month(it.start));
    if (it.end === '至今') await page.locator(`#internships_${i}_ongoing`).check();
    else await date(page.locator(`#internships_${i}_end`), month(it.end));
    await type(`#internships_${i}_desc`, it.desc);
  }
  for (const p of P.projects) {
    await page.getByText('+ 添加项目经历').click();
    await settle(page, 500);
    const drawer = page.locator('.ant-drawer');
    await drawer.getByLabel('项目名称').fill(p.name);
    await drawer.getByLabel('担任角色').fill(p.role);
    const ends = drawer.locator('.ant-picker-range input');
    await ends.nth(0).click();
    await ends.nth(0).fill(p.start);
    await settle(page);
    await ends.nth(1).click();
    await ends.nth(1).fill(p.end);
    await drawer.locator('.ant-drawer-title').click();
    await drawer.getByLabel('项目描述').fill(p.desc);
    await drawer.getByRole('button', { name: /保\s*存/ }).click();
    await settle(page, 500);
  }

  await tab('其他');
  await choose('english_level', '大学英语六级');
  await type('#english_score', P.english[0].score);
  await type('#evaluation', P.evaluation);
}

async function tdesign1(page) {
  const item = (name) => `.t-form-item__${name}`;
  const type = (sel, v) => page.locator(sel).fill(v);
  const option = (text) => page.locator('.t-popup .t-select-option', { hasText: exact(text) }).filter({ visible: true });
  const choose = async (root, text) => {
    await page.locator(`${root} .t-input`).first().click();
    await settle(page);
    await option(text).click();
    await settle(page);
  };
  // The pickers take no typing: the year comes from the panel's year list ("..." shows earlier years).
  const panelYear = async (year, nth = 0) => {
    await page.locator('.t-popup:visible .t-date-picker__header-controller-year').nth(nth).click();
    await settle(page);
    for (let i = 0; i < 10 && !(await option(year).count()); i++) {
      await option('...').first().click();
      await settle(page);
    }
    await option(year).click();
    await settle(page);
  };
  const date = async (root, value) => {
    const [y, m, d] = value.split('-').map(Number);
    await page.locator(`${root} .t-input`).first().click();
    await settle(page);
    await panelYear(String(y));
    await page.locator('.t-popup:visible .t-date-picker__header-controller-month').click();
    await settle(page);
    await option(`${m} 月`).click();
    await settle(page);
    await page.locator('.t-popup:visible td[type=current-month] .t-date-picker__cell-inner', { hasText: exact(String(d)) }).click();
    await settle(page);
  };
  const cascade = async (root, path) => {
    await page.locator(`${root} .t-input`).first().click();
    for (const text of path) {
      await settle(page);
      await page.locator('.t-popup:visible .t-cascader__item', { hasText: exact(text) }).first().click();
    }
    await settle(page);
  };
  await type(`${item('name')} input`, P.name);
  await page.locator(`${item('gender')} label`, { hasText: P.gender }).click();
  await date(item('birth'), P.birth);
  await choose(item('nation'), P.nation);
  await choose(item('political'), P.political);
  await choose(item('marital'), P.marital);
  await type(`${item('idcard')} input`, P.idcard);
  await type(`${item('phone')} input`, P.phone);
  await type(`${item('email')} input`, P.email);
  await cascade(item('native_place'), ['江苏', '苏州']);
  await cascade(item('hukou'), ['浙江', '杭州']);
  await cascade(item('city'), ['上海', '市辖区']);
  await type(`${item('address')} input`, P.address);
  await type(`${item('postcode')} input`, P.postcode);

  await page.locator('.t-tabs__nav-item', { hasText: '教育经历' }).click();
  await page.locator(`${item('grad_year')} .t-input`).click();
  await settle(page);
  await page.locator('.t-popup:visible .t-date-picker__cell-inner', { hasText: exact(P.graduation.slice(0, 4)) }).click();
  await settle(page);
  for (const e of P.education) {
    await page.getByText('+ 添加教育经历').click();
    await settle(page, 500);
    const dialog = `.t-dialog__ctx:visible`;
    await type(`${dialog} ${item('school')} input`, e.school);
    await type(`${dialog} ${item('college')} input`, e.college);
    await type(`${dialog} ${item('major')} input`, e.major);
    await choose(`${dialog} ${item('degree')}`, e.degree === '硕士' ? '硕士研究生' : e.degree);
    await page.locator(`${dialog} ${item('range')} .t-input`).first().click();
    await settle(page);
    for (const [side, date] of [e.start, e.end].entries()) {
      await panelYear(date.slice(0, 4), side);
      await page.locator('.t-popup:visible .t-date-picker__panel-month').nth(side)
        .locator('.t-date-picker__cell-inner', { hasText: exact(`${Number(date.slice(5, 7))} 月`) }).click();
      await settle(page);
    }
    await type(`${dialog} ${item('gpa')} input`, e.gpa);
    await page.locator(`${dialog} .t-dialog__confirm`).click();
    await settle(page, 500);
  }
  await choose(item('english_level'), '英语六级');
  await type(`${item('cet6_score')} input`, P.english[0].score);

  await page.locator('.t-tabs__nav-item', { hasText: '实习与求职意向' }).click();
  for (const [i, it] of P.internships.entries()) {
    if (i > 0) await page.getByText('+ 添加实习经历').click();
    const col = (n) => `.intern-list > .intern:nth-child(${i + 1}) .t-col:nth-child(${n})`;
    await type(`${col(1)} input`, it.company);
    await type(`${col(2)} input`, it.role);
    await date(col(3), it.start);
    if (it.end === '至今') await page.locator(`${col(5)} label.t-checkbox`).click();
    else await date(col(4), it.end);
    await type(`${col(6)} textarea`, it.desc);
  }
  for (const city of P.expected_city) await page.locator(`${item('expected_city')} label`, { hasText: city }).click();
  await page.locator('.t-collapse-panel__header', { hasText: '其他信息' }).click();
  await settle(page, 500);
  await type(`${item('hobby')} input`, P.hobby);
  await type(`${item('evaluation')} textarea`, P.evaluation);
  await date(item('availability'), P.availability);
}

async function naive1(page) {
  const ctl = (f) => `[data-f="${f}"] .n-form-item-blank > :first-child`;
  const type = (f, v) => page.locator(`${ctl(f)} input, ${ctl(f)} textarea`).first().fill(v);
  const choose = async (sel, text) => {
    await page.locator(sel).click();
    await settle(page);
    await page.locator('.n-base-select-option', { hasText: exact(text) }).filter({ visible: true }).click();
    await settle(page);
  };
  const cascade = async (f, path) => {
    await page.locator(ctl(f)).click();
    for (const text of path) {
      await settle(page);
      await page.locator('.n-cascader-option', { hasText: exact(text) }).filter({ visible: true }).first().click();
    }
    await settle(page);
  };
  // The picker takes typed text and keeps it when the input loses focus.
  const date = async (sel, text) => {
    const input = page.locator(`${sel} input`).first();
    await input.click();
    await input.fill(text);
    await page.locator('h2').click();
    await settle(page);
  };
  await type('name', P.name);
  await page.locator(`${ctl('gender')} .n-radio`, { hasText: P.gender }).click();
  await date(ctl('birth'), P.birth);
  await choose(ctl('nation'), P.nation);
  await choose(ctl('political'), P.political);
  await type('phone', P.phone);
  await type('email', P.email);
  await type('qq', P.qq);
  await cascade('native_place', ['江苏省', '苏州市']);
  await cascade('hukou', ['浙江省', '杭州市']);
  await type('address', P.address);
  await choose(ctl('degree'), P.degree);
  await date(ctl('grad_year'), P.graduation.slice(0, 4));
  for (const e of P.education) {
    await page.getByText('+ 添加教育经历').click();
    await settle(page, 600);
    const drawer = page.locator('.n-drawer');
    const field = (label) => drawer.locator('.n-form-item', { hasText: label });
    await field('学校名称').locator('input').fill(e.school);
    await field('所在院系').locator('input').fill(e.college);
    await field('专业名称').locator('input').fill(e.major);
    await choose('.n-drawer .n-form-item:has-text("学历") .n-base-selection', e.degree);
    const ends = field('就读时间').locator('input');
    await ends.nth(0).click();
    await ends.nth(0).fill(e.start);
    await ends.nth(1).fill(e.end);
    await drawer.locator('.n-drawer-header').click();
    await settle(page);
    await drawer.getByRole('button', { name: '保存' }).click();
    await settle(page, 600);
  }
  await page.locator('[data-f="awards"] button').first().click();
  for (const [i, a] of P.awards.entries()) {
    const row = page.locator('[data-f="awards"] > .n-dynamic-input-item').nth(i);
    await row.locator('input').nth(0).fill(a.name);
    await row.locator('input').nth(1).fill(a.date);
    if (i < P.awards.length - 1) await row.locator('.n-dynamic-input-item__action button').nth(1).click();
  }
  for (const [i, m] of P.family.entries()) {
    for (const [j, v] of [m.relation, m.name, m.employer, m.political, m.phone].entries()) {
      await page.locator(`.family-table tbody tr:nth-child(${i + 1}) td:nth-child(${j + 1}) input`).fill(v);
    }
  }
  await page.locator('.n-collapse-item__header', { hasText: '补充信息' }).click();
  await settle(page, 600);
  await choose(ctl('english_level'), '六级');
  await type('english_score', P.english[0].score);
  await date(ctl('availability'), P.availability);
  await type('hobby', P.hobby);
  await type('skills', P.skills);
}

export const HAND_B = {
  'form-plain-1': plain1,
  'form-plain-2': plain2,
  'form-antd-1': antd1,
  'form-tdesign-1': tdesign1,
  'form-naive-1': naive1,
};
