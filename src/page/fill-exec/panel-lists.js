// Lists inside a date panel that page by scrolling rather than by buttons: a column of years that
// renders only the years near the one shown, and a head that is a drop-down of years or months
// whose list loads more as it is scrolled to its end.
import { listOptions, optionText } from './options.js';
import { actAndSettle, waitUntil } from './wait.js';

const MAX_SCROLLS = 12;
const SCROLL_SETTLE_MS = 260;
const LIST_WAIT_MS = 1500;

function scroller(el) {
  for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
    const s = getComputedStyle(a);
    if (/auto|scroll/.test(s.overflowY) && a.scrollHeight > a.clientHeight + 1) return a;
  }
  return null;
}

/**
 * Scrolls the list that holds `el` most of a page back (-1) or on (1). A list at its end is told
 * so too: lists that load more do it on that. Tells whether there was a list to scroll.
 */
export async function scrollList(el, direction) {
  const box = scroller(el);
  if (!box) return false;
  await actAndSettle(() => {
    box.scrollTop = Math.max(0, box.scrollTop + direction * Math.max(box.clientHeight * 0.8, 30));
    box.dispatchEvent(new Event('scroll'));
  }, SCROLL_SETTLE_MS, { afterChange: true });
  return true;
}

// The options shown since `before`: a list that fades in on a busy page shows them late.
async function freshOptions(head, before) {
  const fresh = () => listOptions(head).filter((o) => !before.has(o));
  await waitUntil(() => fresh().length > 0, LIST_WAIT_MS);
  return fresh();
}

/**
 * A panel head that is a drop-down (the year or the month of the calendar shown): opened with
 * `click`, its list scrolled towards `n` until an option reads as `n` (by `read`), which is
 * clicked. Tells whether it was.
 */
export async function pickFromHeadList(head, n, read, click) {
  const before = new Set(listOptions(null));
  await click(head);
  for (let i = 0; i < MAX_SCROLLS; i++) {
    const fresh = await freshOptions(head, before);
    const hit = fresh.find((o) => read(optionText(o)) === n);
    if (hit) return click(hit);
    const nums = fresh.map((o) => read(optionText(o))).filter((x) => x !== null);
    if (!nums.length) return false;
    if (n >= Math.min(...nums) && n <= Math.max(...nums)) return false;
    const direction = n < Math.min(...nums) ? -1 : 1;
    const edge = fresh[direction < 0 ? 0 : fresh.length - 1];
    if (!(await scrollList(edge, direction))) return false;
  }
  return false;
}
