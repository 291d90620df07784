// Scan time of the fill engine on the fixture forms and on a synthetic page of 600 fields,
// with the built bundle in its own script world of Debian's chromium. Prints the median of
// several scans per page (after a warm-up); target: under 100 ms for the 600-field page.
// Needs the page scripts and the fixtures built (cmake targets page_scripts, page_fixtures).
import { launchBrowser, startFixtureServer, openIsolatedPage } from '../tests/page/browser/harness.js';

const RUNS = 9;
const FIXTURES = ['element-plus', 'antd', 'arco', 'plain'];

const SECTIONS = ['基本信息', '教育经历', '实习经历', '项目经历', '获奖情况', '家庭成员', '证书', '语言能力', '其他信息', '求职意向'];
const LABELS = ['姓名', '学校名称', '公司名称', '项目名称', '奖项名称', '与本人关系', '证书名称', '语种', '备注', '期望城市'];

// 60 blocks of 10 fields in the layouts the scan reads: form items with label parts,
// label-for pairs, table rows, selects, radio groups and read-only pickers.
function syntheticPage() {
  let html = '<!doctype html><meta charset="utf-8"><body><form>';
  let n = 0;
  for (let b = 0; b < 60; b++) {
    html += `<div class="section-title">${SECTIONS[b % 10]}</div><div class="block">`;
    for (let i = 0; i < 10; i++, n++) {
      const label = `${LABELS[(b + i) % 10]}`;
      switch (i % 5) {
        case 0: html += `<div class="el-form-item is-required"><label class="el-form-item__label">${label}</label><div class="el-form-item__content"><div class="el-input"><input class="el-input__inner" placeholder="请输入"></div></div></div>`; break;
        case 1: html += `<div class="row"><label for="f${n}">${label}：</label><input id="f${n}"></div>`; break;
        case 2: html += `<table><tr><td>${label}</td><td><select><option>请选择</option><option>本科</option><option>硕士</option></select></td></tr></table>`; break;
        case 3: html += `<div class="form-item"><span class="item-label">${label}</span><span class="radio-group"><label><input type="radio" name="r${n}">是</label><label><input type="radio" name="r${n}">否</label></span></div>`; break;
        default: html += `<div class="ant-form-item"><div class="ant-form-item-label"><label>${label}</label></div><div class="ant-picker"><input readonly placeholder="请选择日期"></div></div>`;
      }
    }
    html += '</div><button type="button">+ 添加</button>';
  }
  return `${html}</form></body>`;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function measure(world) {
  return world.evaluate(async (runs) => {
    __zindleExec.scan();
    const times = [];
    let fields = 0;
    for (let i = 0; i < runs; i++) {
      const t0 = performance.now();
      fields = __zindleExec.scan().fields.length;
      times.push(performance.now() - t0);
    }
    return { times, fields };
  }, RUNS);
}

const browser = await launchBrowser();
const server = await startFixtureServer();
server.route('/synthetic', syntheticPage());
try {
  for (const name of [...FIXTURES, 'synthetic']) {
    const url = server.url(name === 'synthetic' ? '/synthetic' : `/${name}/`);
    const { context, world, page } = await openIsolatedPage(browser, { url });
    await page.waitForTimeout(300);
    const { times, fields } = await measure(world);
    console.log(`scan ${name.padEnd(13)} ${String(fields).padStart(4)} fields  median ${median(times).toFixed(1)} ms  (min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)}, ${RUNS} runs)`);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
