// A dialog opened by an add button stands for one profile entry: its fields are filled from that
// entry, its present box ticked, and its own save button pressed. Saving one entry inside its
// dialog is not a submission of the application.
import { FIELD_SEL, clsOf, ownText, vis, isOwn, isHiddenInput, core } from './dom.js';
import { find } from './handles.js';
import { scan } from './scan.js';
import { describe } from './primitives.js';
import { clickStep } from './steps.js';
import { stopWord } from './native.js';
import { inLoginBox } from './login-box.js';
import { tickDialogBox } from './present.js';
import { dropUnseen, animationsSettled } from './seen.js';
import { settle, waitUntil } from './wait.js';

const SAVE_TEXTS = ['保存', '确定', '确认', '完成', '添加', '保存并关闭', '确认添加', 'save', 'ok', 'confirm', 'done'];
const NOT_SAVE_RE = /提交|投递|申请|下一步/;
const PREFERRED_RE = /primary|confirm|ok|submit-btn|main/i;
const CANDIDATE_SEL = 'button, a, [role="button"], [class*="btn"], [class*="Btn"]';
const SAVE_SETTLE_MS = 500;
const CLOSE_CHECKS = 20;
const CLOSE_CHECK_MS = 150;
const UNSAVED_QUIET_MS = 1000;

export const NO_SAVE_BUTTON = '弹窗里没找到「保存/确定」，请核对后自己保存';
export const NOT_CLOSED = '点了弹窗的「保存」后没关（可能有必填项没填），请补全后自己保存';

// A button that would submit a form it sits in is no entry's save button, whatever it says:
// a dialog's markup may lie inside the application's own form.
function submitsAForm(el) {
  if ((el.getAttribute('type') || '').toLowerCase() === 'submit') return true;
  return el.tagName === 'BUTTON' && Boolean(el.form) && el.type === 'submit';
}

function isSaveCandidate(el) {
  if (isOwn(el) || !vis(el)) return false;
  const text = ownText(el);
  if (!SAVE_TEXTS.includes(text.replace(/\s+/g, '').toLowerCase()) || NOT_SAVE_RE.test(text)) return false;
  return !core().isSubmitLike({ ...describe(el), type: '' }) && !submitsAForm(el);
}

/** The dialog's own save button, or null; a log-in box or a dialog with a password has none. */
export function modalSaveButton(dlg) {
  if (inLoginBox(dlg) || dlg.querySelector('input[type="password"]')) return null;
  let found = [...dlg.querySelectorAll(CANDIDATE_SEL)].filter(isSaveCandidate);
  found = found.filter((el) => el.tagName === 'BUTTON' || !found.some((o) => o !== el && el.contains(o)));
  found = found.filter((el) => !found.some((o) => o !== el && o.contains(el)));
  const preferred = found.filter((el) => PREFERRED_RE.test(clsOf(el)));
  const pool = preferred.length ? preferred : found;
  return pool.length ? pool[pool.length - 1] : null;
}

/** Gone, hidden, or without a visible input: the dialog was saved or closed. */
export function dialogClosed(dlg) {
  if (!dlg.isConnected || !vis(dlg)) return true;
  return ![...dlg.querySelectorAll(FIELD_SEL)].some((x) => !isHiddenInput(x));
}

const CANCEL_TEXTS = ['取消', '关闭', '放弃', 'cancel', 'close'];
// A close icon named in its classes or label ("el-dialog__headerbtn"'s "el-dialog__close",
// "ant-drawer-close", "n-base-close", aria-label "Close").
const CLOSE_NAME_RE = /(?:^|[\s_-])close(?:$|[\s_-]|btn)|headerbtn|关闭/i;
const CLOSE_SEL = `${CANDIDATE_SEL}, [aria-label], [class*="close"], [class*="Close"]`;

function isCancelCandidate(el) {
  if (isOwn(el) || !vis(el) || el.matches(FIELD_SEL) || submitsAForm(el) || core().isSubmitLike({ ...describe(el), type: '' })) return false;
  const text = ownText(el).replace(/\s+/g, '').toLowerCase();
  if (text) return CANCEL_TEXTS.includes(text);
  return CLOSE_NAME_RE.test(`${clsOf(el)} ${el.getAttribute('aria-label') || ''} ${el.getAttribute('title') || ''}`);
}

/** The dialog's cancel or close control, never one that saves: a "取消" button first, else its close icon. */
export function modalCancelButton(dlg) {
  let found = [...dlg.querySelectorAll(CLOSE_SEL)].filter(isCancelCandidate);
  found = found.filter((el) => !found.some((o) => o !== el && o.contains(el)));
  return found.find((el) => ownText(el)) || found[0] || null;
}

/** Closes a dialog the fill opened and could not save, by its cancel or close control; whether it closed. */
export async function closeUnsaved(dlg) {
  const button = modalCancelButton(dlg);
  if (!button) return false;
  await clickStep(button, () => dialogClosed(dlg), SAVE_SETTLE_MS);
  await waitUntil(() => dialogClosed(dlg), CLOSE_CHECKS * CLOSE_CHECK_MS);
  return dialogClosed(dlg);
}

async function save(dlg) {
  const button = modalSaveButton(dlg);
  if (!button) return NO_SAVE_BUTTON;
  const closed = () => dialogClosed(dlg);
  await clickStep(button, closed, SAVE_SETTLE_MS, closed);
  // A dialog that shows what it still lacks and has stood still for a while stays open; one that
  // saves through its server shows that it is busy meanwhile.
  await settle(CLOSE_CHECKS * CLOSE_CHECK_MS, { until: closed, quietMs: UNSAVED_QUIET_MS });
  return dialogClosed(dlg) ? '' : NOT_CLOSED;
}

const entryOf = (dlg) => {
  const k = Number(dlg.getAttribute('data-zindle-entry'));
  return Number.isInteger(k) && k >= 0 ? k : 0;
};

/** A note from the plan source, put before the reasons of the rows it names. */
export function withNote(rows, note) {
  if (!note?.note) return rows;
  const ids = new Set(note.ids);
  const noted = (reason) => {
    const rest = String(reason ?? '').replace('，AI 没给映射', '');
    return rest ? `${note.note}：${rest}` : note.note;
  };
  return rows.map((row) => (ids.has(row.id) ? { ...row, reason: noted(row.reason) } : row));
}

/**
 * Fills the dialog `dlg` that the add `action` opened. `fill` is the fill's state: its plan
 * source, raw profile and per-field driver; the dialog's results, rows and done handles are
 * recorded there. Resolves to '' when the dialog was saved and closed, else why it stays open.
 */
export async function fillModal(fill, dlg, action) {
  const k = entryOf(dlg);
  const list = action.list;
  // A dialog fades in: its fields are judged for sight once it stands still.
  await animationsSettled();
  const scanned = scan();
  const fields = scanned.fields.filter((f) => dlg.contains(find(f.id)));
  const ids = new Set(fields.map((f) => f.id));
  const note = await fill.source.forDialog(scanned, fields, k);
  const plan = dropUnseen(fill.source.plan(scanned, { noAdds: true }), fields);
  const results = [];
  for (const a of plan.actions) {
    if ((a.op !== 'fill' && a.op !== 'select') || !ids.has(a.fieldId)) continue;
    const r = await fill.fillOne(a);
    results.push(r);
    fill.results.push(r);
    fill.doneInDialog.add(a.fieldId);
    if (stopWord()) break;
  }
  // A paused fill leaves the half-filled dialog to the user.
  if (stopWord()) return stopWord();
  const present = await tickDialogBox(dlg, list, k, fill.raw);
  const section = `${action.target?.sec || action.target?.text || list} 第${k + 1}条`;
  const rows = withNote(plan.status.filter((row) => ids.has(row.id) && row.id !== present?.box), note)
    .map((row) => ({ ...row, section }));
  // Resolved now: a page may reuse the dialog, handles and all, for its next entry.
  fill.dialogRows.push(...core().reviewSummary(rows, results).items);
  if (present) fill.dialogRows.push(present);
  return save(dlg);
}
