// Only fields a person can see are filled. A field is judged by the part of it the user looks
// at: a check box or radio by its caption (libraries hide the real box and draw their own), a
// drop-down whose own input is transparent by the component that shows its value. A text box is
// judged by itself, since what goes into it shows only there.
import { inputOf } from './dom.js';
import { controlHost } from './display.js';
import { cleanupField } from './native.js';
import { pressAndClick } from './primitives.js';
import { unseenReasons, opacityOf, MIN_OPACITY, MIN_SIDE_PX, UNSEEN_REASON } from '../shared/sight.js';
import { animationsSettled } from '../shared/settle.js';
import { waitUntil } from './wait.js';

export { UNSEEN_REASON, animationsSettled };

const BOX_TYPES = ['checkbox', 'radio', 'file'];
const HOSTED_KINDS = ['select_popup', 'cascader', 'native_select'];
// What a pop-up closing or a section opening causes passes; the rest stays.
const PASSING = ['covered', 'transparent', 'clipped'];
const PASSING_WAIT_MS = 1000;

function selfDrawn(el) {
  const r = el.getBoundingClientRect();
  return r.width >= MIN_SIDE_PX && r.height >= MIN_SIDE_PX && opacityOf(el) >= MIN_OPACITY;
}

/** The part of the field at `el` (of kind `kind`) that a person sees. */
export function shownPart(el, kind) {
  if (kind === 'radio') return el;
  const inp = inputOf(el);
  if (inp.tagName === 'INPUT' && BOX_TYPES.includes(inp.type)) return inp.closest('label') || inp.parentElement || inp;
  if (HOSTED_KINDS.includes(kind) && !selfDrawn(el)) return controlHost(el);
  return el;
}

/** Marks each scanned field a person cannot see with `unseen` (why); `placed` pairs fields and elements. */
export function markUnseen(placed) {
  const reasons = unseenReasons(placed.map(({ el, field }) => shownPart(el, field.kind)));
  placed.forEach(({ field }, i) => {
    if (reasons[i]) field.unseen = reasons[i];
  });
}

/**
 * Why the field at `el` cannot be seen right now ('' when it can), with the page scrolled to
 * it. What an animation or a pop-up left open can cause gets a moment to pass.
 */
export async function unseenNow(el, kind) {
  const part = shownPart(el, kind);
  const judge = () => unseenReasons([part], { keepScroll: true })[0];
  let why = judge();
  if (!PASSING.includes(why)) return why;
  await animationsSettled();
  why = judge();
  // A pop-up the step before left open (a calendar stays up after a typed date) is closed as a
  // user closes it: focus away, Escape, a click on the page's bare ground.
  if (why === 'covered') {
    await cleanupField();
    if (document.body) pressAndClick(document.body);
    why = judge();
  }
  await waitUntil(() => {
    why = judge();
    return !PASSING.includes(why);
  }, PASSING_WAIT_MS);
  return why;
}

/**
 * The plan without the actions of fields the scan found unseen; their review rows say so.
 * `fields` are the scanned fields the plan was made from.
 */
export function dropUnseen(plan, fields) {
  const unseen = new Set(fields.filter((f) => f.unseen).map((f) => f.id));
  if (!unseen.size) return plan;
  return {
    ...plan,
    actions: plan.actions.filter((a) => !unseen.has(a.fieldId)),
    status: plan.status.map((row) => (unseen.has(row.id) ? { ...row, state: '未填', reason: UNSEEN_REASON } : row)),
  };
}
