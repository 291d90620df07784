// The per-field agent on real controls of Element Plus, Ant Design and naive-ui, in the fill
// engine's own world of Debian's chromium: whole fills from a real press with AI off, each task kind
// on its control by the rules alone and with the stand-in's model, the identity filter checked at
// the stand-in, and model steps switched off after three fruitless fields.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fixturePages, pressFill, model, counts } from '../fill-steps.js';
import { runTasks, NAIVE_TASKS } from '../agent-tasks.js';
import { startStandin, answerAi } from '../standin-ai.js';
import { identityCanaries, leaks } from '../canary-profile.js';
import { CAMPUS_PROFILE, CAMPUS_PROFILE_RANKED } from '../../fixtures/campus-profile.js';

const OVERFLOW = '档案还有 1 个未填（页面最多 2 个）：南京';
const AI_OFF = 'AI 未启用，按规则填写。';
const row = (review, name) => review.rows.find((r) => r.name === name);

describe('the agent in whole fills with AI off, from a real press', () => {
  const pages = fixturePages();
  const cases = [
    ['agent-element-plus', { cities: ['上海', '杭州'], positions: ['后端开发工程师', '算法工程师'], salary: '15-20K', rank: '前10%' }, CAMPUS_PROFILE_RANKED],
    ['agent-antd', { cities: ['上海', '杭州'], salary: '15-20K', school: '复旦大学' }, CAMPUS_PROFILE],
  ];
  for (const [name, want, profile] of cases) {
    it(`${name}: city tags up to the page's maximum with the rest noted, salary by its bucket`, async () => {
      const { page, world, hooks } = await pages.open(`/${name}/`);
      const { review } = await pressFill(page, world, hooks, profile);
      const m = await model(page);
      for (const [k, v] of Object.entries(want)) assert.deepEqual(m[k], v, `${k}: ${JSON.stringify(m)} ${JSON.stringify(review.rows)}`);
      assert.ok(review.headline.startsWith(AI_OFF), review.headline);
      assert.deepEqual(row(review, '求职意向 · 期望城市'), { star: false, name: '求职意向 · 期望城市', state: '已填', reason: OVERFLOW });
      assert.deepEqual(row(review, '求职意向 · 期望月薪'), { star: true, name: '求职意向 · 期望月薪', state: '已填', reason: '同义/档位/推断选择，请核对' });
      assert.equal(review.counts.不确定, 0, JSON.stringify(review.rows));
      assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
    });
  }

  // A hard control a person cannot see is no task for the agent, whether unseen at the scan or
  // covered once the fill has begun (on the first value typed into the name above it).
  const UNSEEN_CASES = [
    ['transparent from the start', () => { document.querySelector('.el-select').style.opacity = '0'; }],
    ['covered when its turn comes', () => {
      const cover = () => {
        const r = document.querySelector('.el-select').getBoundingClientRect();
        const d = document.createElement('div');
        d.style.cssText = `position:absolute;left:${r.left + scrollX - 4}px;top:${r.top + scrollY - 4}px;width:${r.width + 8}px;height:${r.height + 8}px;background:#fff;z-index:9999`;
        document.body.append(d);
      };
      document.querySelector('input').addEventListener('input', cover, { once: true });
    }],
  ];
  for (const [how, hide] of UNSEEN_CASES) {
    it(`a city multi-select ${how} is left empty and said to be unseen`, async () => {
      const { page, world, hooks } = await pages.open('/agent-element-plus/');
      await page.evaluate(hide);
      const { review } = await pressFill(page, world, hooks, CAMPUS_PROFILE);
      const m = await model(page);
      assert.deepEqual([m.cities, m.salary], [[], '15-20K'], JSON.stringify(m));
      const cities = row(review, '求职意向 · 期望城市');
      assert.deepEqual([cities.state, cities.reason], ['未填', '页面上看不到，未填'], JSON.stringify(cities));
    });
  }

  it('cities listed with their provinces: the rules alone take no same-meaning option, and say what is left', async () => {
    const { page, world, hooks } = await pages.open('/agent-element-plus/?prov=1');
    const { review } = await pressFill(page, world, hooks, CAMPUS_PROFILE);
    const cities = row(review, '求职意向 · 期望城市');
    // 上海 was taken before 杭州 was not found; the component offers no way to take it off again.
    assert.equal(cities.state, '不确定');
    assert.match(cities.reason, /no-matching-candidate（控件里留有值，请手动改）/);
    assert.deepEqual((await model(page)).cities, ['上海']);
  });
});

// A month panel far from the wanted year (its header opens the year list, which is paged), and on
// Arco lists whose options each sit on a z-index of their own.
const panel = { kind: 'date_panel', key: 'birth', label: '毕业时间', value: '2001-08' };
const LIBRARIES = [
  ['agent-element-plus', [panel], (m) => [m.graduation], ['2001-08']],
  ['agent-antd', [panel], (m) => [m.graduation?.slice(0, 7)], ['2001-08']],
  ['arco', [panel, { kind: 'select', key: 'english_level', label: '英语等级', value: '大学英语六级' },
    { kind: 'date_part', key: 'birth', label: '出生年月', part: 'y', value: '2001', root: '.arco-select' }],
  (m) => [m.graduation, m.english_level, m.birthYear], ['2001-08', '大学英语六级', 2001]],
];

describe('each task kind on its real control', () => {
  const pages = fixturePages();

  it('naive-ui, by the rules alone: every kind filled, the multi kinds within the label\'s maximum', async () => {
    const opened = await pages.open('/agent-naive/');
    const results = await runTasks(opened, NAIVE_TASKS.map(([, task]) => task));
    const m = await model(opened.page);
    NAIVE_TASKS.forEach(([kind, , want, extra], i) => {
      const r = results[i];
      assert.equal(r.ok, true, `${kind}: ${JSON.stringify(r)}`);
      assert.equal(r.via, 'rule', kind);
      for (const [k, v] of Object.entries(extra)) assert.deepEqual(r[k], v, `${kind} ${k}`);
      for (const [k, v] of Object.entries(want)) assert.deepEqual(m[k], v, `${kind} ${k}: ${JSON.stringify(m)}`);
    });
    assert.deepEqual(await counts(opened.page), { submitClicks: 0, submits: 0 });
  });

  for (const [name, tasks, read, want] of LIBRARIES) {
    it(`${name}: a month panel twenty-five years back${tasks.length > 1 ? ' and the lists beside it' : ''}, by the rules alone`, async () => {
      const opened = await pages.open(`/${name}/`);
      const results = await runTasks(opened, tasks);
      for (const r of results) {
        assert.equal(r.ok, true, JSON.stringify(r));
        assert.ok(r.steps <= 16, `${r.steps} steps`);
      }
      assert.deepEqual(read(await model(opened.page)), want);
    });
  }

  it('a drop-down of one value takes none of several items: which one belongs there is not known', async () => {
    const cases = [
      ['/agent-element-plus/', { kind: 'multi_select', key: 'expected_salary', label: '期望月薪', value: ['15-20K', '20-30K'] }],
      ['/agent-naive/', { kind: 'multi_select', key: 'expected_salary', label: '期望月薪', value: ['15-20K', '20-30K'], root: 'select.salary' }],
    ];
    for (const [path, task] of cases) {
      const opened = await pages.open(path);
      const [r] = await runTasks(opened, [task]);
      assert.deepEqual([r.ok, r.reason], [false, 'single-choice'], path);
      assert.equal((await model(opened.page)).salary, '', path);
    }
  });

  it('a field that cannot be filled is left empty and unfocused, without Escape; a missing control fails at once', async () => {
    const opened = await pages.open('/agent-antd/');
    await opened.page.evaluate(() => {
      window.escapes = 0;
      document.addEventListener('keydown', (e) => { if (e.key === 'Escape') window.escapes += 1; }, true);
    });
    const results = await runTasks(opened, [
      { kind: 'multi_select', key: 'expected_city', label: '期望城市', value: ['拉萨', '林芝'], typeable: true },
      { kind: 'select', key: 'expected_salary', label: '期望月薪', value: '18000', root: '#nowhere' },
    ]);
    assert.deepEqual([results[0].ok, results[0].reason], [false, 'no-matching-candidate']);
    assert.deepEqual([results[1].ok, results[1].reason, results[1].steps], [false, 'root-not-found', 0]);
    const left = await opened.page.evaluate(() => ({
      input: document.querySelector('.ant-select-multiple input').value,
      focused: document.activeElement === document.body,
      escapes: window.escapes,
      cities: window.fixture.model().cities ?? [],
    }));
    assert.deepEqual(left, { input: '', focused: true, escapes: 0, cities: [] });
  });
});

describe('the agent with the stand-in\'s model', () => {
  const pages = fixturePages();
  let standin;
  before(async () => { standin = await startStandin(); });
  after(() => standin?.stop());

  it('naive-ui, the model asked first at every step: each kind filled, the guard checking its picks', async () => {
    const opened = await pages.open('/agent-naive/');
    const ai = answerAi(opened.hooks, opened.world, standin);
    try {
      const results = await runTasks(opened, NAIVE_TASKS.map(([, task]) => task), 'model');
      const m = await model(opened.page);
      NAIVE_TASKS.forEach(([kind, , want], i) => {
        assert.equal(results[i].ok, true, `${kind}: ${JSON.stringify(results[i])}`);
        assert.ok(['ai', 'mixed'].includes(results[i].via) || results[i].method === 'native-select', `${kind} ${results[i].via}`);
        for (const [k, v] of Object.entries(want)) assert.deepEqual(m[k], v, `${kind} ${k}`);
      });
      assert.ok(ai.requests.filter((r) => r.op === 'step').length >= 10, `${ai.requests.length} steps`);
    } finally {
      ai.stop();
    }
  });

  it('a whole fill with AI on: the model takes the city the rules cannot, and no identity or contact value reaches it', async () => {
    const opened = await pages.open('/agent-element-plus/?prov=1');
    const { page, world, hooks } = opened;
    // The control shows the user's contacts, as a page repeating them would.
    await page.evaluate(() => {
      const note = document.createElement('span');
      note.textContent = '联系 13912345678 chensiyuan@example.com 330106200108164513';
      document.querySelector('.el-select').append(note);
    });
    const before = (await standin.events()).length;
    const ai = answerAi(hooks, world, standin);
    try {
      const { review } = await pressFill(page, world, hooks, CAMPUS_PROFILE, undefined, { aiOn: true });
      assert.deepEqual((await model(page)).cities, ['上海', '浙江杭州']);
      assert.deepEqual(row(review, '求职意向 · 期望城市'),
        { star: true, name: '求职意向 · 期望城市', state: '已填', reason: `同义/档位/推断选择，请核对；${OVERFLOW}` });
      assert.match(review.headline, /^AI 计划：.*逐栏 AI：\d+ 步，约 ¥\d+\.\d{3}。已填/, review.headline);
      const steps = (await standin.events()).slice(before).filter((e) => e.kind === 'fill-step');
      assert.ok(steps.length > 0);
      const bodies = JSON.stringify(steps.map((e) => e.data.body));
      assert.deepEqual(leaks(bodies, identityCanaries(CAMPUS_PROFILE)), []);
      assert.ok(bodies.includes('‹隐›'), 'the contacts the control showed were masked');
      const fragments = hooks.entries.filter((e) => e.params.action === 'ai-plan').map((e) => decodeURIComponent(e.fragment)).join('\n');
      assert.deepEqual(leaks(fragments, identityCanaries(CAMPUS_PROFILE)), []);
    } finally {
      ai.stop();
    }
  });

  it('identity and contact tasks are decided by the rules alone: no step request is made for them', async () => {
    const opened = await pages.open('/agent-element-plus/');
    const ai = answerAi(opened.hooks, opened.world, standin);
    try {
      const root = await opened.world.evaluate(() => {
        const { fields } = __zindleExec.scan();
        const f = fields.find((x) => x.label === '期望月薪');
        __zindleExec.find(f.id).closest('.el-select').setAttribute('data-test-root', '');
        return '[data-test-root]';
      });
      await runTasks(opened, [
        { kind: 'select', key: 'phone', label: '期望月薪', value: '13912345678', root },
        { kind: 'select', key: 'expected_salary', label: '紧急联系人期望月薪', value: '15-20K', root },
        { kind: 'select', key: 'emergency[0].relation', label: '期望月薪', value: '母亲', root },
      ], 'model');
      assert.deepEqual(ai.requests.filter((r) => r.op === 'step'), []);
    } finally {
      ai.stop();
    }
  });
});

describe('model steps switched off', () => {
  const pages = fixturePages();
  // Values no control offers: the rules are stuck on every field, and the model gives up.
  const stuck = {
    ...CAMPUS_PROFILE, expected_city: ['拉萨', '林芝'], expected_position: ['园艺师', '潜水员'], expected_salary: '前5%',
    education: [{ ...CAMPUS_PROFILE.education[0], rank_pct: '3万' }, CAMPUS_PROFILE.education[1]],
  };
  const cases = [
    ['after three fruitless fields', { ok: false, msg: '服务器 HTTP 500' },
      /^AI 计划不可用（服务器 HTTP 500），已按规则填写。逐栏 AI：(\d+) 步，约 ¥0\.0\d\d。逐栏 AI 已停用（连续 3 栏无进展），其余按规则。已填/],
    ['from the start when the plan met a quota', { ok: false, msg: 'AI 填写次数用完了或太频繁，稍后再试' },
      /^AI 计划不可用（AI 填写次数用完了或太频繁，稍后再试），已按规则填写。已填/],
  ];
  for (const [when, planReply, headline] of cases) {
    it(when, async () => {
      const { page, world, hooks } = await pages.open('/agent-element-plus/');
      await world.evaluate((plan) => {
        window.__stepFields = [];
        window.__zindleAiStub = (req) => {
          if (req.op !== 'step') return plan;
          window.__stepFields.push(req.field.label);
          return { ok: true, text: '{"op":"give_up","reason":"不知道"}', usage: { in: 40, out: 5 }, cost_cny: 0.002 };
        };
      }, planReply);
      const { review } = await pressFill(page, world, hooks, stuck, undefined, { aiOn: true });
      const m = headline.exec(review.headline);
      assert.ok(m, review.headline);
      const asked = await world.evaluate('window.__stepFields');
      if (m[1]) {
        assert.equal(Number(m[1]), asked.length);
        assert.deepEqual([...new Set(asked)], ['期望城市', '期望职位', '期望月薪'], 'the fourth field was not asked about');
      } else {
        assert.deepEqual(asked, []);
      }
      assert.equal(review.counts.已填 >= 4, true, JSON.stringify(review.counts));
    });
  }
});
