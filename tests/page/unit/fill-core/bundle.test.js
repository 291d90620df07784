// The built fill-core script, evaluated the way a page or a bare global object would.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../../../..');
const pageDir = process.env.ZINDLE_PAGE_DIR || join(repo, 'build', 'page');
const bundlePath = join(pageDir, 'fill-core.js');

function loadSource() {
  assert.ok(existsSync(bundlePath), `${bundlePath} is missing: build the page scripts first`);
  return readFileSync(bundlePath, 'utf8');
}

// Operations and tables the other page scripts reach through the core.
const PUBLISHED = [
  'classifyField', 'isFreeTextQuestion', 'resolveRef', 'present', 'leafKey', 'customEntries',
  'customNorm', 'customMatch', 'deriveProfile', 'derivedLow', 'annotateFields', 'isDateValue',
  'norm', 'isDateish', 'isOtherPersonLabel', 'isNumberingLabel', 'excluded', 'sectionListOf',
  'SECTIONS', 'VALUE_HINTS', 'SYN_GROUPS', 'FIXED_KEYS', 'CUSTOM_SYN', 'SELF_KEYS', 'PERSON_LISTS',
  'buildPlan', 'planField', 'hardRuleConflict', 'countSegments', 'dedupeSameSection', 'canonRef',
  'synNorm', 'synSameGroup', 'canon', 'matchOption', 'hintMatch', 'formatDate', 'dateNumEquiv',
  'matchDateOption', 'uninformative', 'isSubmitLike', 'isDropdownLike', 'validateAction',
  'readBackMatches', 'formatCheck', 'reviewSummary', 'COLORS',
];

// Objects made inside the context carry its prototypes; compare them as plain data.
const local = (v) => JSON.parse(JSON.stringify(v));

function evaluate(source, context = vm.createContext({})) {
  vm.runInContext(source, context, { filename: bundlePath });
  return context;
}

test('the bundle publishes a fresh core on the bare global object each time it runs', () => {
  const source = loadSource();
  const ctx = evaluate(source);
  const first = ctx.__zindleCore;
  assert.equal(typeof first, 'object');
  evaluate(source, ctx);
  assert.notEqual(ctx.__zindleCore, first);
  const missing = PUBLISHED.filter((name) => ctx.__zindleCore[name] === undefined);
  assert.deepEqual(missing, []);
});

test('no core module shadows a name that another one exports', async () => {
  const entry = join(repo, 'src/page/fill-core/index.js');
  const files = [...readFileSync(entry, 'utf8').matchAll(/from '(\.\/[\w-]+\.js)'/g)].map((m) => m[1]);
  assert.ok(files.length > 0);
  const seen = new Map();
  for (const file of files) {
    const mod = await import(new URL(file, `file://${entry}`).href);
    for (const [name, value] of Object.entries(mod)) {
      if (seen.has(name)) assert.equal(value, seen.get(name).value, `${name} of ${file} and ${seen.get(name).file}`);
      else seen.set(name, { file, value });
    }
  }
});

test('the bundle publishes on window when there is one', () => {
  const win = {};
  const ctx = evaluate(loadSource(), vm.createContext({ window: win }));
  assert.equal(typeof win.__zindleCore?.classifyField, 'function');
  assert.equal(ctx.__zindleCore, undefined);
});

test('the published core classifies, annotates, resolves and derives', () => {
  const core = evaluate(loadSource()).__zindleCore;
  const pick = (f) => { const r = core.classifyField(f); return [r.ref, r.confidence, r.scope]; };
  assert.deepEqual(pick({ label: '意向工作城市', kind: 'text' }), ['expected_city', 'high', 'self']);
  assert.deepEqual(pick({ label: '紧急联系人姓名', kind: 'text' }), ['emergency[0].name', 'medium', 'emergency']);
  assert.deepEqual(pick({ label: '项目名称', kind: 'text' }), [null, 'low', 'self']);
  assert.equal(core.isFreeTextQuestion({ label: '为什么选择我们', kind: 'text' }), true);

  const form = [];
  for (let e = 0; e < 2; e++) {
    form.push({ label: '学校', section: '教育经历', kind: 'text' });
    for (let i = 0; i < 4; i++) form.push({ label: '就读时间', section: '教育经历', kind: 'select_popup' });
  }
  const last = core.annotateFields(form)[9];
  assert.deepEqual([last.dateGroup.role, last.dateFmt, core.classifyField(last).ref], ['end_month', 'MM', 'education[1].end']);

  const profile = core.deriveProfile({
    idcard: '310101199001011234',
    phone: '【填：手机号】',
    education: [{ start: '2017-09', end: '2021-06', school: '甲' }, { start: '2021-09', end: '2024-06', school: '乙' }],
    custom: [{ name: '驾照', value: '' }, { name: '驾驶证', value: 'C1' }],
  });
  assert.equal(profile.graduation, '2024-06');
  assert.equal(profile.nationality, '中国');
  assert.equal(core.derivedLow('nationality', profile), true);
  assert.ok(!Object.keys(profile).includes('__zindleDerived'));
  assert.equal(core.resolveRef(profile, 'education[1].school'), '乙');
  assert.equal(core.resolveRef(profile, 'phone'), undefined);
  assert.equal(core.customMatch({ label: '请输入驾照：', kind: 'text' }, profile)?.ref, 'custom[0].value');
  assert.equal(core.leafKey('education[1].school'), 'school');
  assert.equal(core.present(0), true);
  assert.equal(core.isDateValue('2020年9月'), true);
  assert.deepEqual(Object.keys(core.SECTIONS).slice(0, 3), ['family', 'emergency', 'education']);
});

test('the published core plans, guards and sums up a small form', () => {
  const core = evaluate(loadSource()).__zindleCore;
  assert.deepEqual(local(core.matchOption('degree', '硕士', ['博士研究生', '硕士研究生', '本科'])), { option: '硕士研究生', low: true });
  assert.equal(core.matchOption('degree', '硕士', ['博士研究生', '本科']), null);
  assert.equal(core.formatDate('2020-09', 'YYYY-MM-DD'), null);
  assert.equal(core.isSubmitLike({ text: '+ 添加' }), false);
  assert.equal(core.isSubmitLike({ text: '保存并下一步' }), true);

  const fields = [
    { id: 'a', label: '姓名', placeholder: '', section: '', kind: 'text' },
    { id: 'b', label: '学历', placeholder: '', section: '', kind: 'native_select', options: ['博士研究生', '硕士研究生', '本科'] },
    { id: 'c', label: '为什么选择我们', placeholder: '', section: '', kind: 'textarea', required: true },
  ];
  const profile = { name: '张三', degree: '硕士' };
  const plan = core.buildPlan(fields, profile, { entries: {}, addButtons: {}, buttons: [] });
  assert.deepEqual(local(plan.actions.map((a) => [a.op, a.source_ref, a.value])), [['fill', 'name', '张三'], ['select', 'degree', '硕士研究生']]);
  assert.deepEqual(local(plan.actions.map((a) => core.validateAction(a, profile).ok)), [true, true]);
  assert.equal(core.validateAction({ ...plan.actions[0], value: '张四' }, profile).reason, 'value-not-from-source');

  const summary = core.reviewSummary(plan.status, [{ fieldId: 'a', op: 'fill', ok: true, method: 'js' }]);
  assert.deepEqual(local(summary.counts), { 已填: 1, 未填: 0, 需补充: 1, 不确定: 1 });
});
