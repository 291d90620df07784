// "Present" boxes: the check box beside an entry's end date that says the entry is still going
// on ("至今"). One is ticked for every profile entry whose end is such a word.
import { clsOf, collapse, vis, isOwn, isHiddenInput, core } from './dom.js';
import { wid } from './handles.js';
import { labelOf } from './fields.js';
import { collectHeadings, headingOf } from './headings.js';
import { clickStep } from './steps.js';
import { dialogRoot } from './add.js';
import { unseenNow, UNSEEN_REASON } from './seen.js';

const PRESENT_WORDS = ['至今', '至 今', '今', '现在', '目前', 'present', 'now', 'current', 'till now', 'to date'];
const TICK_SETTLE_MS = 250;

const isPresentWord = (text) => PRESENT_WORDS.includes(collapse(text).toLowerCase());

/** Whether a profile entry's end says it is still going on. */
export const isOngoing = (entry) => typeof entry?.end === 'string' && isPresentWord(entry.end);

function hostOf(box) {
  const label = box.closest('label');
  if (label) return label;
  for (let a = box.parentElement; a && a !== document.body; a = a.parentElement) {
    if (/checkbox/i.test(clsOf(a))) return a;
  }
  return box.parentElement || box;
}

const checkedClass = (el) => /checked/i.test(clsOf(el));

export function isTicked(box) {
  const host = hostOf(box);
  return box.checked || checkedClass(host) || host.getAttribute('aria-checked') === 'true'
    || [...host.querySelectorAll('*')].some((c) => /checkbox/i.test(clsOf(c)) && checkedClass(c));
}

/** The shown present boxes inside `scope`, in document order. */
export function presentBoxes(scope) {
  return [...scope.querySelectorAll('input[type="checkbox"]')]
    .filter((b) => !isOwn(b) && !isHiddenInput(hostOf(b)) && isPresentWord(labelOf(b)));
}

// Libraries hide the real box and draw their own: the click goes to what the user would click.
export async function tick(box) {
  if (isTicked(box)) return true;
  const target = vis(box) ? box : hostOf(box);
  const ticked = () => isTicked(box);
  return (await clickStep(target, ticked, TICK_SETTLE_MS, ticked)).ok;
}

async function tickRow(box, base) {
  if (await unseenNow(box, 'checkbox')) return { ...base, section: '', state: '未填', reason: UNSEEN_REASON, box: wid(box) };
  const ok = await tick(box);
  return {
    ...base,
    section: '',
    state: ok ? '已填' : '不确定',
    reason: ok ? '结束时间：至今（勾选）' : '「至今」没勾上，请手动勾',
    box: wid(box),
  };
}

/**
 * Ticks the present box of a dialog that stands for entry `k` of `list`, when that entry is
 * ongoing. Resolves to its review row (`box` names the ticked box's handle), or null.
 */
export async function tickDialogBox(dlg, list, k, raw) {
  const entries = raw?.[list];
  if (!Array.isArray(entries) || !isOngoing(entries[k])) return null;
  const boxes = presentBoxes(dlg);
  if (!boxes.length) return null;
  const base = { id: `present:${list}:${k}`, label: `第${k + 1}条 · 至今`, ref: `${list}[${k}].end` };
  if (boxes.length > 1) return { ...base, section: '', state: '不确定', reason: '有多个「至今」勾选框，请手动勾' };
  return tickRow(boxes[0], base);
}

/**
 * Ticks the page's present boxes outside dialogs: the i-th box of a section stands for entry i
 * of the section's list. Resolves to one review row per box whose entry is ongoing.
 */
export async function tickPageBoxes(raw) {
  const c = core();
  const headings = collectHeadings();
  const byList = new Map();
  for (const box of presentBoxes(document.body)) {
    if (dialogRoot(box)) continue;
    const list = c.sectionListOf(headingOf(box, headings));
    if (!list) continue;
    if (!byList.has(list)) byList.set(list, []);
    byList.get(list).push(box);
  }
  const rows = [];
  for (const [list, boxes] of byList) {
    const entries = Array.isArray(raw?.[list]) ? raw[list] : [];
    for (let i = 0; i < boxes.length; i++) {
      if (!isOngoing(entries[i])) continue;
      rows.push(await tickRow(boxes[i], { id: `present:${list}:${i}`, label: `${list} 第${i + 1}条 · 至今`, ref: `${list}[${i}].end` }));
    }
  }
  return rows;
}
