// Check box groups that ask for a list the person keeps in order (意向城市 with 上海、杭州、南京):
// the box of each listed item is ticked, in the person's order; every other box stays as it is.
import { isOwn, isHiddenInput, ownText, clsOf, core } from './dom.js';
import { wid } from './handles.js';
import { labelParts } from './fields.js';
import { collectHeadings, headingOf } from './headings.js';
import { groupHolder } from './scan.js';
import { tick } from './present.js';
import { dialogRoot } from './add.js';
import { unseenNow, UNSEEN_REASON } from './seen.js';

const WISH_KEYS = ['expected_city', 'expected_position'];
// A library's group element; its items' classes ("ant-checkbox-group-item") name no group.
const GROUP_CLASS_RE = /checkbox-?group(?![-_]*item)/i;

function groupOf(box) {
  for (let a = box.parentElement; a && a !== document.body; a = a.parentElement) {
    if (a.getAttribute('role') === 'group' || GROUP_CLASS_RE.test(clsOf(a))) return a;
  }
  return null;
}

const captionOf = (box) => ownText(box.closest('label') || box.parentElement);

// Boxes of one group: a library's group element, else one name shared by several boxes.
function boxGroups() {
  const groups = new Map();
  for (const box of document.querySelectorAll('input[type="checkbox"]')) {
    if (isOwn(box) || dialogRoot(box) || isHiddenInput(box.closest('label') || box)) continue;
    const key = groupOf(box) || (box.name ? `name:${box.name}` : null);
    if (!key) continue;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(box);
  }
  return [...groups.values()].filter((boxes) => boxes.length > 1);
}

async function tickItem(box, item, base) {
  if (await unseenNow(box, 'checkbox')) return { ...base, state: '未填', reason: UNSEEN_REASON };
  const ok = await tick(box);
  return { ...base, state: ok ? '已填' : '不确定', reason: ok ? `勾选「${item}」` : `「${item}」没勾上，请手动勾` };
}

/** Ticks the wish lists' boxes from `raw`; resolves to one review row per profile item. */
export async function tickWishBoxes(raw) {
  const c = core();
  const headings = collectHeadings();
  const rows = [];
  for (const boxes of boxGroups()) {
    const holder = groupHolder(boxes);
    const label = labelParts(holder).label;
    const section = headingOf(holder, headings);
    const { ref } = c.classifyField({ label, placeholder: '', section, kind: 'checkbox' });
    if (!WISH_KEYS.includes(ref)) continue;
    const items = Array.isArray(raw?.[ref]) ? raw[ref] : [];
    const captions = boxes.map(captionOf);
    for (let i = 0; i < items.length; i++) {
      const item = String(items[i] ?? '').trim();
      const base = { id: `wish:${wid(holder)}:${i}`, label, section, ref: `${ref}[${i}]` };
      const m = item ? c.matchOption(ref, item, captions) : null;
      if (!m) {
        rows.push({ ...base, state: '未填', reason: `选项里没有「${item}」` });
        continue;
      }
      const box = boxes[captions.indexOf(m.option)];
      const row = await tickItem(box, item, { ...base, box: wid(box) });
      rows.push(m.low && row.state === '已填' ? { ...row, confidence: 'low', reason: `${row.reason}（按同义说法匹配，请核对）` } : row);
    }
  }
  return rows;
}
