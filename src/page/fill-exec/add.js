// The add step: press a section's add button once and find what it added, wherever the page
// drew it: inline as a card or a row, or in a dialog, drawer or side sheet that now stands for
// one profile entry.
import { isSaveLike, isAddText, isBarePlus } from './patterns.js';
import { FIELD_SEL, clsOf, ownText, vis, isOwn, isHiddenInput } from './dom.js';
import { synthClick, changeProbe } from './primitives.js';
import { nativeClickClean } from './native.js';
import { headingOf } from './headings.js';
import { nextFrame, watchPage } from './wait.js';

export const ADD_WAIT_MS = 6000;
const BATCH_SETTLE_MS = 250;
const QUIET_FRAMES = 2;
const DIALOG_CLASS_RE = /modal|Modal|drawer|Drawer|dialog|Dialog|popup-form|side-?sheet|SideSheet|offcanvas/;
const BUTTON_SEL = 'button, a, [role="button"]';
const NEXT_ADD_LEVELS = 4;

const isDialogRole = (el) => el.getAttribute('role') === 'dialog' || el.getAttribute('aria-modal') === 'true';

/** The dialog or drawer an element lies in, widened to the outermost wrapper of its kind. */
export function dialogRoot(el) {
  const body = document.body;
  let root = null;
  for (let a = el.parentElement; a && a !== body; a = a.parentElement) {
    if (isDialogRole(a)) root = a;
  }
  if (root) return root;
  for (let a = el.parentElement; a && a !== body; a = a.parentElement) {
    if (DIALOG_CLASS_RE.test(clsOf(a))) root = a;
  }
  return root;
}

const visibleInputs = () => [...document.querySelectorAll(FIELD_SEL)].filter((x) => !isOwn(x) && !isHiddenInput(x));

/**
 * Resolves to the new visible inputs once some showed and the page has been quiet for two
 * frames since (the entry a click adds is drawn a few frames later, sometimes in batches);
 * null when none showed within `ms`.
 */
async function newInputsSettled(before, watch, ms) {
  const deadline = Date.now() + ms;
  let grown = 0;
  let quiet = 0;
  while (Date.now() < deadline) {
    await nextFrame();
    const fresh = visibleInputs().filter((x) => !before.has(x));
    if (!fresh.length) {
      grown = 0;
      continue;
    }
    if (!grown) grown = Date.now();
    quiet = watch.changed() ? 0 : quiet + 1;
    if (quiet >= QUIET_FRAMES && Date.now() - grown >= BATCH_SETTLE_MS) return fresh;
  }
  const fresh = visibleInputs().filter((x) => !before.has(x));
  return fresh.length ? fresh : null;
}

const entryIndexOf = (ref) => /\[(\d+)\]\s*$/.exec(String(ref ?? ''))?.[1];

/**
 * Presses the add button once. Resolves to { ok, method, reason, added, modal, dlg, block }:
 * `dlg` the dialog the entry is to be filled in, `block` the entry drawn inline.
 */
export async function addStep(el, action = {}) {
  const fail = (reason, method = 'js') => ({ ok: false, method, reason, added: 0, modal: false, dlg: null, block: null });
  if (isSaveLike(ownText(el))) return fail('blocked-save');
  const before = new Set(visibleInputs());
  const wait = action.wait ?? ADD_WAIT_MS;
  const watch = watchPage();
  const probe = changeProbe();
  let method = 'js';
  let added;
  try {
    synthClick(el);
    added = await newInputsSettled(before, watch, wait);
    if (!added) {
      // A late second click would add a blank entry.
      if (probe()) return fail('add-no-inputs');
      const n = await nativeClickClean(el);
      if (!n.ok) return fail(n.msg, 'native');
      method = 'native';
      added = await newInputsSettled(before, watch, wait);
      if (!added) return fail('add-timeout', 'native');
    } else {
      probe();
    }
  } finally {
    watch.stop();
  }
  const dlg = dialogOf(added, el) || layerOf(added, watch.added, el);
  const block = dlg || entryBlock(added, before);
  if (block) {
    // The section the add was planned in: an entry added before may put a card title of its
    // own between the section's heading and the button.
    block.setAttribute('data-zindle-sec', action.target?.sec || headingOf(el) || ownText(el) || '');
    const k = entryIndexOf(action.source_ref);
    if (k !== undefined) block.setAttribute('data-zindle-entry', k);
  }
  return { ok: true, method, reason: '', added: added.length, modal: Boolean(dlg), dlg, block: dlg ? null : block };
}

// The one dialog every new input lies in, when it does not hold the button.
function dialogOf(added, button) {
  const roots = new Set(added.map(dialogRoot));
  const [root] = roots;
  return roots.size === 1 && root && !root.contains(button) ? root : null;
}

// A layer over the page that holds every new input and not the button: a drawer or side sheet
// without a dialog's role or class, drawn fixed, or put by the click straight on the body or
// drawn absolute there. The outermost such element.
function layerOf(added, addedNodes, button) {
  let layer = null;
  for (let a = commonAncestor(added); a && a !== document.body; a = a.parentElement) {
    if (a.contains(button)) break;
    const pos = getComputedStyle(a).position;
    const appeared = addedNodes.includes(a) && (a.parentElement === document.body || pos === 'absolute');
    if (pos === 'fixed' || appeared) layer = a;
  }
  return layer;
}

function commonAncestor(els) {
  let a = els[0]?.parentElement;
  while (a && !els.every((x) => a.contains(x))) a = a.parentElement;
  return a;
}

// The block an inline add inserted: the smallest element holding every new input and none of
// the old. Marked like a dialog, its fields are numbered as the entry the add was for, where the
// page shows the earlier entries as cards rather than fields.
function entryBlock(added, before) {
  const block = commonAncestor(added);
  if (!block || block === document.body || [...before].some((x) => block.contains(x))) return null;
  return block;
}

// An icon drawn as a plus sign: ink at the centre and along both bars, none between them (a
// minus or a circled minus lacks the vertical bar, a cross lacks both).
function isPlusGlyph(svg) {
  const shapes = [...svg.querySelectorAll('path, line, rect, polyline, polygon')];
  if (!shapes.length || typeof svg.getBBox !== 'function') return false;
  let box;
  try {
    box = svg.getBBox();
  } catch {
    return false;
  }
  const side = Math.max(box.width, box.height);
  if (!side || Math.abs(box.width - box.height) > 0.3 * side) return false;
  const inked = (fx, fy) => {
    const pt = svg.createSVGPoint();
    pt.x = box.x + fx * box.width;
    pt.y = box.y + fy * box.height;
    return shapes.some((s) => s.isPointInFill?.(pt) || s.isPointInStroke?.(pt));
  };
  const bars = [[0.5, 0.5], [0.5, 0.25], [0.5, 0.75], [0.25, 0.5], [0.75, 0.5]];
  const between = [[0.3, 0.3], [0.7, 0.3], [0.3, 0.7], [0.7, 0.7]];
  return bars.every(([x, y]) => inked(x, y)) && !between.some(([x, y]) => inked(x, y));
}

const ADD_NAME_RE = /(?:^|[\s_-])(?:add|plus|create)(?=$|[\s_-])|添加|新增/i;

// A button that adds a row: "+" or "+ 添加" in words, an add or plus named in its classes or
// label, or a plus drawn as its icon.
function addsAnEntry(b) {
  const text = ownText(b);
  if (text) return isAddText(text) || isBarePlus(text);
  const names = [b, ...b.querySelectorAll('*')].map((e) => `${clsOf(e)} ${e.getAttribute('aria-label') || ''} ${e.getAttribute('title') || ''}`).join(' ');
  if (/remove|minus|delete|删除/i.test(names)) return false;
  return ADD_NAME_RE.test(names) || [...b.querySelectorAll('svg')].some(isPlusGlyph);
}

/**
 * The list's add button after an add whose button went away (a dynamic list's "添加" turns
 * into a "+" on every row): the last one near the entry the previous add drew, or null.
 */
export function nextAddButton(block) {
  for (let a = block, i = 0; a && a !== document.body && i < NEXT_ADD_LEVELS; a = a.parentElement, i++) {
    const found = [...a.querySelectorAll(BUTTON_SEL)].filter((b) => !isOwn(b) && vis(b) && addsAnEntry(b));
    if (found.length) return found[found.length - 1];
  }
  return null;
}
