// The application forms filled by a person with CAMPUS_PROFILE: real clicks and typing through each
// library's own controls, the way one fills them by hand. Proves every expectation can be reached.
import { CAMPUS_PROFILE as P } from '../fixtures/campus-profile.js';

// The whole text, blanks aside: some libraries space out two-character button texts ("确 定").
const exact = (text) => new RegExp(`^\\s*${[...text].map((c) => c.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('\\s*')}\\s*$`);

// What a person does with the controls every library has; `popups` are the library's pop-up layers.
function basics(page, popups) {
  // A control by CSS selector, or the form item of `within` whose own label reads `label`.
  const at = (sel) => (typeof sel === 'string' ? page.locator(sel).first() : sel);
  const labelled = (within, label) => page.locator(`${within} [class*=form-item]`)
    .filter({ has: page.locator('label').filter({ hasText: exact(label) }) }).first();
  return {
    at,
    labelled,
    async type(sel, text) {
      await at(sel).locator('input:not([type=radio]):not([type=checkbox]), textarea').first().click();
      await page.keyboard.type(text);
    },
    async press(sel, text) {
      await at(sel).getByText(exact(text)).first().click();
    },
    async button(text, within = 'body') {
      await page.locator(`${within} button:visible`).filter({ hasText: exact(text) }).first().click();
    },
    // A pop-up list: the first visible option reading `text` in `popup`.
    async option(popup, item, text) {
      await page.locator(`${popup}:visible ${item}`).filter({ hasText: exact(text) }).first().click();
    },
    // Until the pop-ups' closing animations are over: a closing list still shows its options.
    async settle() {
      await page.waitForFunction((sel) => [...document.querySelectorAll(sel)].every((p) => {
        const r = p.getBoundingClientRect();
        return !r.width || !r.height || getComputedStyle(p).display === 'none' || getComputedStyle(p).visibility === 'hidden';
      }), popups);
    },
  };
}

// Typed into the picker's own input and confirmed with Enter, as the libraries allow.
async function typeDate(b, page, sel, text) {
  await b.at(sel).locator('input').first().click();
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await b.settle();
}

// Element Plus and element-ui share their class names for selects, cascaders and pickers.
function element(page) {
  const b = basics(page, '.el-popper');
  return {
    ...b,
    async choose(sel, text) {
      await b.at(sel).locator('.el-select').first().click();
      await b.option('.el-select-dropdown', '.el-select-dropdown__item', text);
      await b.settle();
    },
    date: (sel, text) => typeDate(b, page, sel, text),
    // Only the last level completes a choice.
    async cascade(sel, path) {
      await b.at(sel).locator('.el-cascader').click();
      for (const text of path) await b.option('.el-cascader-panel', '.el-cascader-node', text);
      await b.settle();
    },
    // Any level may be chosen: its radio takes the node, a click on its name only opens it.
    async cascadeTo(sel, path) {
      await b.at(sel).locator('.el-cascader').click();
      for (const text of path.slice(0, -1)) await b.option('.el-cascader-panel', '.el-cascader-node', text);
      await page.locator('.el-cascader-panel:visible .el-cascader-node').filter({ hasText: exact(path.at(-1)) })
        .locator('.el-radio').click();
      await page.keyboard.press('Escape');
      await b.settle();
    },
    async range(sel, [from, to]) {
      const inputs = b.at(sel).locator('input');
      await inputs.nth(0).click();
      await page.keyboard.type(from);
      await inputs.nth(1).click();
      await page.keyboard.type(to);
      await page.keyboard.press('Enter');
      await b.settle();
    },
    async tab(text) {
      await page.locator('.el-tabs__item').filter({ hasText: exact(text) }).click();
      await page.waitForTimeout(200);
    },
  };
}

function antdv(page) {
  const b = basics(page, '.ant-select-dropdown, .ant-picker-dropdown');
  return {
    ...b,
    async choose(sel, text) {
      await b.at(sel).locator('.ant-select-selector').click();
      await b.option('.ant-select-dropdown', '.ant-select-item-option', text);
      await b.settle();
    },
    async cascade(sel, path) {
      await b.at(sel).locator('.ant-select-selector').click();
      for (const text of path) await b.option('.ant-select-dropdown', '.ant-cascader-menu-item', text);
      await b.settle();
    },
    date: (sel, text) => typeDate(b, page, sel, text),
    // Enter on the start moves to the end.
    async range(sel, [from, to]) {
      const inputs = b.at(sel).locator('input');
      await inputs.nth(0).click();
      await page.keyboard.type(from);
      await page.keyboard.press('Enter');
      await page.waitForFunction((el) => el === document.activeElement, await inputs.nth(1).elementHandle());
      await page.keyboard.type(to);
      await page.keyboard.press('Enter');
      await b.settle();
    },
    async panel(text) {
      await page.locator('.ant-collapse-header').filter({ hasText: exact(text) }).click();
      await page.waitForTimeout(300);
    },
  };
}

const item = (id) => `[data-testid="${id}"]`;

async function elementPlus1(page) {
  const h = element(page);
  await h.type(item('name'), P.name);
  await h.press(item('gender'), P.gender);
  await h.date(item('birth'), P.birth);
  await h.choose(item('nation'), P.nation);
  await h.choose(item('political'), P.political);
  await h.type(item('idcard'), P.idcard);
  await h.cascade(item('hukou'), ['浙江省', '杭州市']);
  await h.choose(item('city'), P.city);
  await h.type(item('phone'), P.phone);
  await h.type(item('email'), P.email);
  await h.type(item('address'), P.address);
  await h.choose(item('degree'), '硕士研究生');
  await h.date(item('gradYear'), '2026');
  await h.choose(item('englishLevel'), '大学英语六级');
  await h.type(item('cet6Score'), P.english[0].score);

  await h.tab('教育经历');
  const row = (r, c) => `.edu-table .el-table__body tr:nth-child(${r}) td:nth-child(${c})`;
  // Most recent first, as the table asks.
  for (const [r, e] of [[1, P.education[1]], [2, P.education[0]]]) {
    await h.type(row(r, 2), e.school);
    await h.type(row(r, 3), e.major);
    await h.choose(row(r, 4), e.degree === '硕士' ? '硕士研究生' : e.degree);
    await h.range(row(r, 5), [e.start, e.end]);
  }

  await h.tab('实习经历');
  for (const [i, it] of P.internships.entries()) {
    await h.button('+ 添加实习经历');
    const card = (id) => `[data-testid="intern${i}"] ${item(id)}`;
    await h.type(card('company'), it.company);
    await h.type(card('role'), it.role);
    await h.date(card('start'), it.start);
    if (it.end === '至今') await h.press(card('end'), '至今');
    else await h.date(card('end'), it.end);
    await h.type(card('desc'), it.desc);
  }

  await h.tab('家庭情况');
  const [father, mother] = P.family;
  await h.type(item('fatherName'), father.name);
  await h.type(item('fatherWork'), father.employer);
  await h.type(item('fatherPhone'), father.phone);
  await h.type(item('motherName'), mother.name);
  await h.type(item('motherWork'), mother.employer);
  await h.type(item('motherPhone'), mother.phone);

  await h.tab('其他');
  await h.choose(item('city1'), P.expected_city[0]);
  await h.choose(item('city2'), P.expected_city[1]);
  await h.date(item('availability'), P.availability);
  await h.type(item('evaluation'), P.evaluation);
}

async function antdv1(page) {
  const h = antdv(page);
  await h.type(item('name'), P.name);
  await h.type(item('englishName'), P.english_name);
  await h.press(item('gender'), P.gender);
  await h.date(item('birth'), P.birth.slice(0, 7));
  await h.choose(item('political'), P.political);
  await h.choose(item('marital'), P.marital);
  await h.cascade(item('nativePlace'), ['江苏', '苏州']);
  await h.cascade(item('hukou'), ['浙江', '杭州']);
  await h.type(item('phone'), P.phone);
  await h.type(item('email'), P.email);
  await h.type(item('wechat'), P.wechat);
  await h.choose(item('city'), P.city);
  await h.type(item('liveAddress'), P.address);

  await h.choose(item('degree'), P.degree);
  await h.type(item('school'), P.school);
  await h.type(item('major'), P.major);
  await h.type(item('gpa'), P.gpa);
  await h.date(item('graduation'), P.graduation);

  await h.panel('实习经历');
  for (const [i, it] of P.internships.entries()) {
    await h.button('+ 添加实习经历');
    const entry = (id) => `[data-testid="intern${i}"] ${item(id)}`;
    await h.type(entry('company'), it.company);
    await h.type(entry('role'), it.role);
    await h.date(entry('start'), it.start.slice(0, 7));
    if (it.end === '至今') await h.press(entry('ongoing'), '至今');
    else await h.date(entry('end'), it.end.slice(0, 7));
    await h.type(entry('desc'), it.desc);
  }

  await h.panel('项目经历');
  for (const p of P.projects) {
    await h.button('+ 添加项目经历');
    const drawer = '.ant-drawer-content';
    const field = (label) => h.labelled(drawer, label);
    await h.type(field('项目名称'), p.name);
    await h.type(field('担任角色'), p.role);
    await h.range(field('起止时间'), [p.start, p.end]);
    await h.type(field('项目描述'), p.desc);
    await h.button('确定', drawer);
    await page.waitForTimeout(400);
  }

  await h.panel('求职意向');
  for (const c of P.expected_city) await h.press(item('expectedCities'), c);
  await h.date(item('availability'), P.availability);

  await h.panel('其他信息');
  await h.type(item('hobby'), P.hobby);
  await h.type(item('evaluation'), P.evaluation);
}

async function elementUi1(page) {
  const h = element(page);
  await h.type(item('name'), P.name);
  await h.press(item('gender'), P.gender);
  await h.date(item('birth'), P.birth);
  await h.type(item('nation'), P.nation);
  await h.choose(item('political'), P.political);
  await h.type(item('idcard'), P.idcard);
  await h.cascadeTo(item('hukou'), ['浙江省', '杭州市']);
  await h.choose(item('degree'), '硕士研究生');
  await h.type(item('phone'), P.phone);
  await h.type(item('email'), P.email);
  await h.type(item('qq'), P.qq);
  await h.type(item('address'), P.address);
  await h.type(item('postcode'), P.postcode);

  for (const e of P.education) {
    await h.button('新增教育经历');
    const field = (label) => h.labelled('.edu-dialog', label);
    await h.type(field('学校名称'), e.school);
    await h.type(field('专业'), e.major);
    await h.choose(field('学历'), e.degree === '硕士' ? '硕士研究生' : e.degree);
    await h.date(field('入学时间'), e.start);
    await h.date(field('毕业时间'), e.end);
    await h.button('保存', '.edu-dialog');
    await page.waitForTimeout(400);
  }

  for (const [r, m] of P.family.entries()) {
    const cell = (c) => `.family-table .el-table__body tr:nth-child(${r + 1}) td:nth-child(${c})`;
    await h.type(cell(1), m.relation);
    await h.type(cell(2), m.name);
    await h.type(cell(3), m.employer);
    await h.choose(cell(4), m.political);
    await h.type(cell(5), m.phone);
  }

  await h.choose(item('englishLevel'), 'CET-6');
  await h.type(item('englishScore'), P.english[0].score);
  await h.type(item('skills'), P.skills);
  await h.type(item('hobby'), P.hobby);
  await h.type(item('evaluation'), P.evaluation);
}

export const HAND = {
  'form-element-plus-1': elementPlus1,
  'form-antdv-1': antdv1,
  'form-element-ui-1': elementUi1,
};
