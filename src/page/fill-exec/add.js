// The add step: press a section's add button once and find what it added, inline or in a
// dialog that now stands for one profile entry.
import { isSaveLike } from './patterns.js';
import { FIELD_SEL, clsOf, ownText, isOwn, isHiddenInput, sleep } from './dom.js';
import { synthClick, changeProbe } from './primitives.js';
import { nativeClickClean } from './native.js';
import { headingOf } from './headings.js';

export const ADD_WAIT_MS = 6000;
const ADD_POLL_MS = 150;
const BATCH_SETTLE_MS = 250;
const DIALOG_CLASS_RE = /modal|Modal|drawer|Drawer|dialog|Dialog|popup-form/;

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

// Resolves true as soon as more inputs show than `count`, false after `ms`.
function waitForGrowth(count, ms) {
  return new Promise((resolve) => {
    let done = false;
    const finish = (v) => {
      if (done) return;
      done = true;
      obs.disconnect();
      clearInterval(poll);
      clearTimeout(timer);
      resolve(v);
    };
    const check = () => {
      if (visibleInputs().length > count) finish(true);
    };
    const obs = new MutationObserver(check);
    obs.observe(document, { subtree: true, childList: true, attributes: true });
    const poll = setInterval(check, ADD_POLL_MS);
    const timer = setTimeout(() => finish(false), ms);
    check();
  });
}

const entryIndexOf = (ref) => /\[(\d+)\]\s*$/.exec(String(ref ?? ''))?.[1];

/**
 * Presses the add button once. Resolves to { ok, method, reason, added, modal, dlg }.
 */
export async function addStep(el, action = {}) {
  const fail = (reason, method = 'js') => ({ ok: false, method, reason, added: 0, modal: false, dlg: null });
  if (isSaveLike(ownText(el))) return fail('blocked-save');
  const before = new Set(visibleInputs());
  const wait = action.wait ?? ADD_WAIT_MS;
  const probe = changeProbe();
  synthClick(el);
  let method = 'js';
  if (!(await waitForGrowth(before.size, wait))) {
    // A late second click would add a blank entry.
    if (probe()) return fail('add-no-inputs');
    const n = await nativeClickClean(el);
    if (!n.ok) return fail(n.msg, 'native');
    method = 'native';
    if (!(await waitForGrowth(before.size, wait))) return fail('add-timeout', 'native');
  } else {
    probe();
  }
  await sleep(BATCH_SETTLE_MS);
  const added = visibleInputs().filter((x) => !before.has(x));
  const roots = new Set(added.map(dialogRoot));
  const [root] = roots;
  const modal = roots.size === 1 && Boolean(root) && !root.contains(el);
  const block = modal ? root : entryBlock(added, before);
  if (block) {
    block.setAttribute('data-zindle-sec', headingOf(el) || ownText(el) || '');
    const k = entryIndexOf(action.source_ref);
    if (k !== undefined) block.setAttribute('data-zindle-entry', k);
  }
  return { ok: true, method, reason: '', added: added.length, modal, dlg: modal ? root : null };
}

// The block an inline add inserted: the smallest element holding every new input and none of
// the old. Marked like a dialog, its fields are numbered as the entry the add was for, where the
// page shows the earlier entries as cards rather than fields.
function entryBlock(added, before) {
  if (!added.length) return null;
  let block = added[0].parentElement;
  while (block && block !== document.body && !added.every((x) => block.contains(x))) block = block.parentElement;
  if (!block || block === document.body || [...before].some((x) => block.contains(x))) return null;
  return block;
}
