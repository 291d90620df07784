// The rule strategy on scripted observations: the skeleton of each kind, the retry from the step
// that makes candidates appear, and the date panel's way to the year.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeRuleDecide } from '../../../../src/page/fill-agent/rules.js';
import { planField } from '../../../../src/page/fill-agent/task.js';

const opts = (...texts) => texts.map((text, i) => ({ id: `o${i + 1}`, text }));
const view = (extra = {}) => ({ options: [], tags: [], inputValue: '', shown: '', panelYear: null, ...extra });
const brief = (a) => [a.op, a.text || a.dir || a.reason || ''].join(' ').trim();

// Runs the rule over observations, each step counted as done unless `fails` names its index.
function walk(task, observations, fails = {}) {
  const decide = makeRuleDecide();
  const history = [];
  const progress = { items: [], parts: {} };
  return observations.map((obs, i) => {
    const action = decide(obs, task, history, progress);
    const ok = !(i in fails) && !(action.op === 'click_option' && !action.text);
    history.push({ action, ok, reason: ok ? '' : fails[i] ?? action.reason });
    if (ok && action.op === 'click_option' && action.item) progress.items.push(action.text);
    return brief(action);
  });
}

test('the skeleton of each kind', () => {
  const ops = (task) => planField(task).map((s) => [s.op, s.text ?? s.item ?? s.want ?? ''].join(' ').trim());
  assert.deepEqual(ops({ kind: 'select', value: '本科' }), ['open', 'read_options', 'click_option 本科', 'readback']);
  assert.deepEqual(ops({ kind: 'suggest', value: '浙江大学' }),
    ['type 浙江大学', 'wait_candidates', 'click_option 浙江大学', 'blur', 'readback']);
  assert.deepEqual(ops({ kind: 'multi_select', value: ['上海', '杭州'] }),
    ['open', 'read_options', 'click_option 上海', 'click_option 杭州', 'readback']);
  assert.deepEqual(ops({ kind: 'multi_select', value: ['上海', '杭州'], typeable: true }),
    ['open', 'type 上海', 'wait_candidates', 'click_option 上海', 'type 杭州', 'wait_candidates', 'click_option 杭州', 'readback']);
  assert.deepEqual(ops({ kind: 'multi_suggest', value: '上海、杭州' }),
    ['type 上海', 'wait_candidates', 'click_option 上海', 'readback', 'type 杭州', 'wait_candidates', 'click_option 杭州', 'readback']);
  assert.deepEqual(ops({ kind: 'date_split', value: '2001-03' }),
    ['open', 'read_options', 'click_option 2001', 'readback', 'open', 'read_options', 'click_option 3', 'readback']);
  assert.deepEqual(ops({ kind: 'date_part', part: 'd', value: '15' }), ['open', 'read_options', 'click_option 15', 'readback']);
  assert.deepEqual(ops({ kind: 'date_panel', value: '1998-03' }), ['open', 'read_panel', 'click_option 3', 'readback']);
});

test('a select walks its steps; a failed pick goes back to the opening step, a failure before it gives up', () => {
  const task = { kind: 'select', value: '本科' };
  const open = view({ options: opts('大专', '本科') });
  assert.deepEqual(walk(task, [view(), open, open, open]), ['open', 'read_options', 'click_option 本科', 'readback']);
  assert.deepEqual(walk(task, [view(), open, open, view(), open, open, open], { 2: 'option-not-found' }),
    ['open', 'read_options', 'click_option 本科', 'open', 'read_options', 'click_option 本科', 'readback']);
  assert.deepEqual(walk({ kind: 'suggest', value: '浙大' }, [view(), view(), view()], { 0: 'blocked' }),
    ['type 浙大', 'type 浙大', 'wait_candidates'], 'typing makes candidates appear: it is retried');
  const decide = makeRuleDecide();
  const history = [{ action: { op: 'readback' }, ok: false, reason: 'readback-mismatch' }];
  assert.equal(brief(decide(view(), task, history, {})), 'give_up readback-mismatch');
  assert.equal(brief(decide(view(), task, history, {})), 'give_up readback-mismatch', 'once given up, always');
});

test('nothing to click is a click without text; ranges pick their bucket; parts their number', () => {
  assert.deepEqual(walk({ kind: 'select', value: '硕士' }, [view(), view({ options: opts('本科') }), view({ options: opts('本科') })]),
    ['open', 'read_options', 'click_option no-matching-candidate']);
  const salary = view({ options: opts('10K以下', '10-15K', '15-20K') });
  assert.deepEqual(walk({ kind: 'range_select', value: '18000' }, [view(), salary, salary, salary]),
    ['open', 'read_options', 'click_option 15-20K', 'readback']);
  assert.deepEqual(walk({ kind: 'range_select', value: '50%' }, [view(), salary, salary]),
    ['open', 'read_options', 'click_option no-bucket']);
  const months = view({ options: opts('1月', '2月', '3月') });
  assert.deepEqual(walk({ kind: 'date_part', part: 'm', value: '3' }, [view(), months, months]),
    ['open', 'read_options', 'click_option 3月']);
});

test('a multi-select skips what is chosen already and never clicks a chosen item again', () => {
  const task = { kind: 'multi_select', value: ['上海', '杭州', '南京'] };
  const list = opts('上海', '杭州', '南京', '北京');
  assert.deepEqual(walk(task, [view({ tags: ['上海'] }), view({ tags: ['上海'], options: list }), view({ tags: ['上海'], options: list }),
    view({ tags: ['上海', '杭州'], options: list }), view({ tags: ['上海', '杭州', '南京'], options: list })]),
  ['open', 'read_options', 'click_option 杭州', 'click_option 南京', 'readback']);
  // An item the list lacks: another item not chosen yet, never a chosen one.
  const noNanjing = opts('上海', '杭州', '北京');
  assert.deepEqual(walk({ kind: 'multi_select', value: ['上海', '南京'] },
    [view(), view({ options: noNanjing }), view({ options: noNanjing }), view({ tags: ['上海'], options: noNanjing })]),
  ['open', 'read_options', 'click_option 上海', 'click_option no-matching-candidate']);
});

test('where the rules found nothing to click, the model\'s pick stands for that item', () => {
  const task = { kind: 'multi_select', value: ['上海', '杭州', '南京'] };
  const list = view({ options: opts('上海', '浙江杭州', '江苏南京') });
  const decide = makeRuleDecide();
  const progress = { items: [], parts: {} };
  const history = [];
  const step = (obs, action = null, ok = true) => {
    const a = action ?? decide(obs, task, history, progress);
    history.push({ action: a, ok: ok && Boolean(a.text || a.op !== 'click_option') });
    if (ok && a.op === 'click_option' && a.text) progress.items.push(a.text);
    return `${brief(a)}${a.item ? ` for ${a.item}` : ''}`;
  };
  assert.deepEqual([step(view()), step(list), step(list), step(view({ ...list, tags: ['上海'] }))],
    ['open', 'read_options', 'click_option 上海 for 上海', 'click_option no-matching-candidate for 杭州']);
  history.pop();
  step(list, { op: 'click_option', id: 'o2', text: '浙江杭州', origin: 'model' });
  assert.equal(step(view({ ...list, tags: ['上海', '浙江杭州'] })), 'click_option no-matching-candidate for 南京',
    'on to 南京, not 杭州 again');
});

test('a date panel on another year: the header opens the year list, the list is paged, then the month', () => {
  const task = { kind: 'date_panel', value: '1998-03' };
  const monthView = (year) => view({ panelYear: year, options: [...opts(`${year} 年`), ...opts('一月', '二月', '三月').map((o, i) => ({ ...o, id: `m${i}` }))] });
  const decade = (from) => view({ panelYear: from, options: Array.from({ length: 10 }, (_, i) => ({ id: `y${i}`, text: String(from + i) })) });
  assert.deepEqual(walk(task, [view(), monthView(2024), monthView(2024), decade(2020), decade(2010), decade(2000), decade(1990), monthView(1998), monthView(1998)]),
    ['open', 'read_panel', 'click_option 2024 年', 'click_pager prev', 'click_pager prev', 'click_pager prev', 'click_option 1998', 'click_option 三月', 'readback']);
  // Two years away: paged, no header.
  const near = { kind: 'date_panel', value: '2022-02' };
  assert.deepEqual(walk(near, [view(), monthView(2024), monthView(2024), monthView(2023), monthView(2022)]),
    ['open', 'read_panel', 'click_pager prev', 'click_pager prev', 'click_option 二月']);
  // A failed pager opens the year list through the header even when near.
  assert.deepEqual(walk(near, [view(), monthView(2024), monthView(2024), monthView(2024)], { 2: 'pager-not-found' }),
    ['open', 'read_panel', 'click_pager prev', 'click_option 2024 年']);
  // A panel of days is not the agent's: its "8" is no August.
  const days = view({ panelYear: 1998, options: opts(...Array.from({ length: 31 }, (_, i) => String(i + 1))) });
  assert.deepEqual(walk({ kind: 'date_panel', value: '1998-08-16' }, [view(), days, days]), ['open', 'read_panel', 'give_up day-grid']);
  // Without a header, more than 15 flips give up.
  const bare = view({ panelYear: 2024, options: opts('一月') });
  const flips = walk(task, [view(), ...Array(19).fill(bare)]);
  assert.deepEqual(flips.slice(2, 17), Array(15).fill('click_pager prev'));
  assert.equal(flips[17], 'give_up pager-flip-limit');
});
