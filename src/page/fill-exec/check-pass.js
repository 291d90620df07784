// The check pass: pages empty fields again after they were filled (a linked control re-renders, a
// component resets). Every filled field that now shows nothing is driven once more.
import { clsOf, ownText, inputOf, isHiddenInput } from './dom.js';
import { find } from './handles.js';
import { controlHost } from './display.js';
import { stopWord } from './native.js';

const PROMPTS = ['请选择', '请输入', '选择日期', '选择月'];
const PICKER_RE = /select|Select|picker|Picker|cascader|Cascader/;
const BOX_KINDS = ['radio', 'checkbox'];
export const EMPTIED = '填完后值被页面清掉了，重试也没成：';

/**
 * What a control shows of its value: a native select's chosen option, else the input's value
 * and, for drop-downs and pickers that show their value beside the input, the text of the
 * component. A form item's label is no value, so text beyond the component is not read.
 */
export function shownValue(el) {
  const inp = inputOf(el);
  if (inp.tagName === 'SELECT') return inp.selectedIndex >= 0 ? inp.options[inp.selectedIndex].text.trim() : '';
  const host = controlHost(el);
  const beside = host !== el && PICKER_RE.test(clsOf(host)) ? ownText(host) : '';
  let text = `${'value' in inp ? inp.value : ''} ${beside}`;
  for (const p of PROMPTS) text = text.split(p).join('');
  return text.trim();
}

const kindOf = (action) => action.kind || action.field?.kind || '';

export const EMPTIED_PAUSED = '填完后值被页面清掉了（填写已暂停，没有重填）';

/**
 * Drives again, by `fillOne`, every successful fill or select in `results` (with `actionOf`
 * mapping handles to their actions) whose control is still shown but empty; the new result
 * takes the old one's place. Handles in `skip` are left alone, and results before `from` (a pane
 * closed since, whose element a library may have reused for another field). Without `fillOne` (a
 * paused fill) nothing is driven: such a field's result turns into a failure that says so.
 */
export async function verifyPass(results, actionOf, fillOne, skip, from = 0) {
  for (let i = from; i < results.length; i++) {
    const r = results[i];
    const action = actionOf.get(r.fieldId);
    if (!r.ok || !action || (r.op !== 'fill' && r.op !== 'select') || skip.has(r.fieldId)) continue;
    if (BOX_KINDS.includes(kindOf(action))) continue;
    const el = find(r.fieldId);
    if (!el || isHiddenInput(inputOf(el)) || shownValue(el) !== '') continue;
    if (!fillOne) {
      results[i] = { ...r, ok: false, reason: EMPTIED_PAUSED };
      continue;
    }
    const again = await fillOne(action);
    results[i] = again.ok ? again : { ...again, reason: EMPTIED + again.reason };
    if (stopWord()) return;
  }
}
