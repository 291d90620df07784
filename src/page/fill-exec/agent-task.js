// Which planned actions the per-field agent takes, and as what task: several values for one
// control, value ranges, dates the rules could not pick, suggestion boxes. Identity and contact
// fields never go to it.
import { isItemBoundClass } from './patterns.js';
import { clsOf, ancestors, inputOf, vis, core } from './dom.js';
import { find } from './handles.js';
import { rangeControlOf } from './fields.js';
import { SUGGEST_HINT_RE } from './options.js';

const HOST_RE = /select|Select|picker|Picker|cascader|Cascader/;
const FIELD_SEL = 'input, textarea, select';
const DROPDOWN_KINDS = ['select_popup', 'native_select'];
const MULTI_LEAVES = ['expected_city', 'expected_position', 'expected_cities', 'target_city'];
const RANGE_LEAVES = ['rank_pct', 'rank', 'expected_salary', 'salary'];
const RANGE_LABEL_RE = /薪|排名|名次|百分比|%|％/;
const RANGE_OPTION_RE = /[-~～至到以上下%]/;
const SUGGEST_LABEL_RE = /学校|院校|专业|公司|城市|单位/;
const DATE_PART_FORMATS = { YYYY: 'y', MM: 'm', D: 'd' };

const visibleFields = (el) => [...el.querySelectorAll(FIELD_SEL)].filter((x) => x.type !== 'hidden' && vis(x)).length;

/**
 * The element the agent works on for an input: its outermost select-, picker- or cascader-classed
 * ancestor below its form item, else the largest ancestor (up to four levels above its parent, inside
 * its form item) that holds no other visible field, big enough to hold chosen tags and the shown text.
 */
export function agentRoot(input) {
  let host = null;
  const chain = [];
  for (const a of ancestors(input, 10)) {
    // "ant-select-in-form-item" names the select, not a form item.
    if (isItemBoundClass(clsOf(a)) && !HOST_RE.test(clsOf(a))) break;
    chain.push(a);
    if (HOST_RE.test(clsOf(a))) host = a;
  }
  if (host) return host;
  let best = null;
  for (const a of chain.slice(0, 5)) {
    if (visibleFields(a) > 1) break;
    best = a;
  }
  return best || input.parentElement || input;
}

const suggestionBox = (input) => input.getAttribute('role') === 'combobox' || input.hasAttribute('aria-autocomplete')
  || input.hasAttribute('list') || SUGGEST_HINT_RE.test(`${clsOf(input)} ${clsOf(input.parentElement)}`);

const quantityLike = (text) => {
  const q = window.__zindleAgent.parseQuantity(text);
  return Boolean(q) && RANGE_OPTION_RE.test(String(text));
};

/**
 * The agent's task for a planned action, or null: { key, label, sec, ph, fieldId, kind, value,
 * root, part?, typeable?, direct }. `raw` is the fill's raw profile (lists kept).
 */
export function agentTaskFor(action, raw) {
  const agent = window.__zindleAgent;
  const c = core();
  if (!agent || (action?.op !== 'fill' && action?.op !== 'select') || !action.source_ref) return null;
  const el = find(action.fieldId);
  if (!el) return null;
  const field = action.field || {};
  const key = action.source_ref;
  const base = {
    key, label: field.label ?? '', sec: field.section ?? '', ph: field.placeholder ?? '', fieldId: action.fieldId,
  };
  if (agent.isIdentityTask(base)) return null;
  const rawValue = c.resolveRef(raw, key);
  const given = Array.isArray(rawValue) ? rawValue.some((v) => c.present(v)) : c.present(rawValue);
  if (!given) return null;
  if (rangeControlOf(el)) return null;

  const input = inputOf(el);
  const kind = action.kind || field.kind || '';
  const isSelect = input.tagName === 'SELECT';
  const root = isSelect ? input : agentRoot(input);
  const leaf = c.leafKey(key).replace(/\[\d+\]/g, '');
  const dropdown = DROPDOWN_KINDS.includes(kind) || isSelect;
  const task = (taskKind, value, extra = {}) => ({ ...base, kind: taskKind, value, root, direct: false, ...extra });

  // "第二意向城市" asks for one item of the list, not for the list.
  const oneItem = String(action.transform ?? '').startsWith('item:');
  if (!oneItem && (Array.isArray(rawValue) || MULTI_LEAVES.includes(leaf))) {
    const items = agent.splitMulti(rawValue);
    if (items.length > 1) {
      const multiControl = dropdown || /multiple|tag/i.test(clsOf(root)) || input.getAttribute('aria-multiselectable') === 'true';
      if (multiControl) {
        return task('multi_select', items, { direct: true, typeable: input instanceof HTMLInputElement && !input.readOnly });
      }
      // A plain text box takes the items as text, as the rules write them.
      if (kind === 'text' && input instanceof HTMLInputElement && suggestionBox(input)) {
        return task('multi_suggest', items, { direct: true });
      }
      return null;
    }
  }

  const single = Array.isArray(rawValue) ? rawValue.join('、') : String(rawValue);
  if (c.isDateValue(single) && (kind === 'date' || dropdown)) {
    const part = dropdown ? DATE_PART_FORMATS[field.dateFmt] : undefined;
    if (part) return task('date_part', String(agent.dateParts(single)?.[part] ?? ''), { part });
    if (dropdown || !field.typeable) return task('date_panel', single);
    return null;
  }
  if (dropdown) {
    const options = Array.isArray(field.options) ? field.options : [];
    const rangeLike = agent.parseQuantity(single) && (RANGE_LABEL_RE.test(field.label ?? '') || RANGE_LEAVES.includes(leaf)
      || options.filter(quantityLike).length >= 2);
    if (rangeLike) return task('range_select', single, { direct: true });
    return task('select', String(action.value ?? single));
  }
  if (kind === 'text' && (SUGGEST_LABEL_RE.test(field.label ?? '') || suggestionBox(input))) {
    return task('suggest', String(action.value ?? single));
  }
  return null;
}
