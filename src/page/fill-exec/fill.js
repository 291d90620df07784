// One press of the fill button: open collapsed panels, scan, plan, add the entries the page
// lacks (filling the dialogs they open), fill every planned field, tick the "present" boxes,
// drive again what the page emptied; then the same for each further pane of a tab bar; and show
// the review. One field's failure never stops the others; only a fatal native condition pauses
// the whole fill.
import { vis, core } from './dom.js';
import { find, widFor } from './handles.js';
import { nextAddButton } from './add.js';
import { scan, setEntryProfile } from './scan.js';
import { run, setRawProfile } from './run.js';
import { clearStopWord, stopWord, cleanupField } from './native.js';
import { inLoginBox } from './login-box.js';
import { fillModal, closeUnsaved, withNote } from './dialog-fill.js';
import { tickPageBoxes } from './present.js';
import { tickWishBoxes } from './wish-boxes.js';
import { verifyPass } from './check-pass.js';
import { renderReview } from './review-panel.js';
import { planSourceFor, agentFor, NO_AGENT_INFO } from './aids.js';
import { sectionTour } from './sections.js';
import { dropUnseen, unseenNow, animationsSettled, UNSEEN_REASON } from './seen.js';
import { settle } from './wait.js';

const EXPAND_SETTLE_MS = 400;
const ADD_GAP_MS = 150;
export const LOGIN_SKIPPED = '登录框，已跳过';
const SKIP_AFTER_DIALOG = '添加后是弹窗：请先保存这一条，再点一次一键填写';
const SKIP_NO_INPUTS = '「添加」没出现新输入框，请手动添加';
const DIALOG_CLOSED = '已点「取消」关掉弹窗，这一条请自己添加';
const SKIP_UNSAVED = '同一列表上一条的弹窗没能保存，这一条请自己添加';
const isFieldAction = (a) => a?.op === 'fill' || a?.op === 'select';

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isTextList = (v) => Array.isArray(v) && v.length > 0 && v.every((x) => typeof x === 'string');

/** The raw profile (lists kept) and the planning profile (lists of texts joined by "、"), both derived. */
export function fillProfiles(profile) {
  const c = core();
  const base = isObject(profile) ? profile : {};
  const joined = Object.fromEntries(Object.entries(base).map(([k, v]) => [k, isTextList(v) ? v.join('、') : v]));
  return { raw: c.deriveProfile(base), planning: c.deriveProfile(joined) };
}

const PAUSE_CAUSES = [
  ['tab-not-active', '目标标签不是当前标签'],
  ['window-not-front', '窗口没在最前'],
  ['focus-lost', '中途切换了窗口'],
];

/** The headline's opening after a fatal native condition `word`. */
export function pauseLine(word) {
  const hit = PAUSE_CAUSES.find(([w]) => word.includes(w));
  return `已暂停：${hit ? hit[1] : word}。请保持本窗口在最前后再点一次。`;
}

/** Runs one step; an exception becomes that step's failure. */
export async function guarded(action, step) {
  try {
    return await step();
  } catch (err) {
    return { fieldId: action?.fieldId ?? '', op: action?.op, ok: false, method: 'js', reason: `执行异常：${err?.message ?? err}` };
  }
}

const failed = (action, reason) => ({ fieldId: action.fieldId ?? '', op: action.op, ok: false, method: 'js', reason });
const handsOver = (r) => !r.rejected && !r.unseen && r.reason !== 'blocked-submit' && r.reason !== 'blocked-save' && !stopWord();

// The per-field driver: the rules' step first, the agent where it takes the field.
async function fillOne(fill, action) {
  const el = find(action.fieldId);
  if (el && inLoginBox(el)) return failed(action, LOGIN_SKIPPED);
  const { agent } = fill;
  const task = agent ? agent.taskFor(action) : null;
  let result;
  const why = task?.direct && el ? await unseenNow(el, action.kind || action.field?.kind) : '';
  if (why) {
    result = { ...failed(action, UNSEEN_REASON), unseen: why };
  } else if (task?.direct) {
    result = await guarded(action, () => agent.run(task, action));
  } else {
    result = await guarded(action, () => run(action, fill.planning));
    if (!result.ok && task && handsOver(result)) {
      await cleanupField();
      result = { ...(await guarded(action, () => agent.run(task, action))), ruleReason: result.reason };
    }
  }
  if (!result.ok) await guarded(action, cleanupField);
  return result;
}

const entryIndex = (ref) => Number(/\[(\d+)\]\s*$/.exec(String(ref ?? ''))?.[1] ?? 0);

function addRow(action, reason) {
  const t = action.target || {};
  return {
    id: `add:${action.source_ref}`,
    label: `${t.sec || t.text || action.list} 第${entryIndex(action.source_ref) + 1}条`,
    section: '',
    ref: action.source_ref,
    state: '需补充',
    reason,
  };
}

// An add skipped again in a later pane is one row.
const keepAddRow = (fill, row) => {
  if (!fill.addRows.has(row.id)) fill.addRows.set(row.id, row);
};

// A dynamic list's add button may go once it has added a row ("添加" becomes a "+" on each
// row): the next add presses the "+" beside the row the last add drew.
function withLiveButton(action, lastBlock) {
  const el = find(action.target);
  if (!lastBlock || (el && vis(el))) return action;
  const next = nextAddButton(lastBlock);
  return next ? { ...action, target: { ...action.target, wid: widFor(next) } } : action;
}

async function addEntries(fill, adds) {
  const lastBlocks = new Map();
  for (const planned of adds) {
    const prepared = fill.source.prepareAdd(planned);
    const list = prepared.list ?? String(prepared.source_ref).replace(/\[\d+\]$/, '');
    const action = withLiveButton(prepared, lastBlocks.get(list));
    if (fill.dialogOpen !== null) {
      keepAddRow(fill, addRow(action, fill.dialogOpen ? `${fill.dialogOpen}；${SKIP_AFTER_DIALOG}` : SKIP_AFTER_DIALOG));
      continue;
    }
    if (fill.failedLists.has(list)) {
      keepAddRow(fill, addRow(action, fill.failedLists.get(list)));
      continue;
    }
    const { dlg, block, ...result } = await guarded(action, () => run(action, fill.planning));
    fill.results.push(result);
    if (block) lastBlocks.set(list, block);
    if (!result.ok) {
      // Rather too few entries than blank ones: later adds of this list are skipped.
      fill.failedLists.set(list, SKIP_NO_INPUTS);
      if (!stopWord()) keepAddRow(fill, addRow(action, result.unseen ? UNSEEN_REASON : SKIP_NO_INPUTS));
      await guarded(action, cleanupField);
    } else if (result.modal && !dlg) {
      fill.dialogOpen = '';
    } else if (result.modal) {
      const rowsBefore = fill.dialogRows.length;
      const open = await guarded(action, () => fillModal(fill, dlg, { ...action, list }));
      fill.dialogOpen = typeof open === 'string' ? open || null : open.reason;
      if (fill.dialogOpen && !stopWord()) await dropUnsaved(fill, dlg, action, list, rowsBefore);
    }
    if (stopWord()) return;
    await settle(ADD_GAP_MS);
  }
}

// A dialog the fill opened and could not save is closed by its cancel control, so the page
// behind it can be filled: its entry is reported as the user's to add, its fields' rows keep
// only what went wrong, and the list's later adds are skipped (they would end the same way).
// Left open, the dialog covers the page: no further add is tried.
async function dropUnsaved(fill, dlg, action, list, rowsBefore) {
  if ((await guarded(action, () => closeUnsaved(dlg))) !== true) return;
  const kept = fill.dialogRows.slice(rowsBefore).filter((row) => row.state !== '已填');
  fill.dialogRows.splice(rowsBefore, Infinity, ...kept);
  keepAddRow(fill, addRow(action, `${fill.dialogOpen}；${DIALOG_CLOSED}`));
  fill.failedLists.set(list, SKIP_UNSAVED);
  fill.dialogOpen = null;
}

// A section that opens or an entry that slides in is judged for sight once it stands still.
async function rescan(fill) {
  await animationsSettled();
  const scanned = scan();
  fill.source.rescanned(scanned);
  return scanned;
}

// The plan's field actions in order, minus those in log-in boxes, whose rows say so; `dropped`
// names their fields.
function dropLoginFields(plan) {
  const dropped = new Set();
  for (const a of plan.actions) {
    const el = isFieldAction(a) ? find(a.fieldId) : null;
    if (el && inLoginBox(el)) dropped.add(a.fieldId);
  }
  const status = plan.status.map((row) => (dropped.has(row.id) ? { ...row, state: '未填', reason: LOGIN_SKIPPED } : row));
  return { actions: plan.actions.filter((a) => !dropped.has(a.fieldId)), status, dropped };
}

// A field already driven in an earlier pane keeps its result and its row.
const drivenBefore = (fill, id) => fill.actionOf.has(id) || fill.doneInDialog.has(id);

async function fieldPass(fill, actions) {
  for (const a of actions) {
    if (a.op === 'add_entry' || a.op === 'click' || drivenBefore(fill, a.fieldId)) continue;
    const r = await fill.fillOne(a);
    fill.results.push(r);
    if (a.fieldId) fill.actionOf.set(a.fieldId, a);
    const key = core().dedupeKey(a);
    if (key !== null && !fill.filledKeys.has(key)) fill.filledKeys.set(key, a.fieldId);
    if (stopWord()) return;
  }
}

// A library may reuse a closed pane's elements for the next pane's fields: a handle whose field
// now shows another label or section is taken off, so that the field is a new one.
async function retireReused(fill, scanned) {
  let retired = false;
  for (const f of scanned.fields) {
    const was = fill.identity.get(f.id);
    if (was === undefined || was === identityOf(f)) continue;
    find(f.id)?.removeAttribute('data-zindle-id');
    fill.identity.delete(f.id);
    retired = true;
  }
  return retired ? rescan(fill) : scanned;
}

const identityOf = (f) => `${f.section}\u0001${f.label}\u0001${f.kind}`;

const keepRows = (fill, rows) => {
  for (const row of rows) if (!fill.rows.has(row.id) || !drivenBefore(fill, row.id)) fill.rows.set(row.id, row);
};

/**
 * Fills what the page shows now, as `scanned` found it: expand clicks, entries added (their
 * dialogs filled), every planned field, the present boxes, and the check pass. `note` goes before
 * the reasons of fields a supplementary plan could not map.
 */
async function fillShown(fill, scanned, note = null) {
  const { planning, raw } = fill;
  const from = fill.results.length;
  fill.known = new Set([...fill.known, ...scanned.fields.map((f) => f.id)]);
  for (const f of scanned.fields) if (!fill.identity.has(f.id)) fill.identity.set(f.id, identityOf(f));
  let plan = fill.source.plan(scanned);

  const expands = plan.actions.filter((a) => a.op === 'click');
  for (const a of expands) {
    fill.results.push(await guarded(a, () => run(a, planning)));
    await settle(EXPAND_SETTLE_MS);
  }
  fill.expands += expands.length;
  if (expands.length) {
    scanned = await rescan(fill);
    plan = fill.source.plan(scanned);
  }

  const adds = plan.actions.filter((a) => a.op === 'add_entry');
  fill.adds += adds.length;
  if (adds.length) {
    const before = new Set([...fill.known, ...scanned.fields.map((f) => f.id)]);
    await addEntries(fill, adds);
    scanned = await rescan(fill);
    const added = await fill.source.afterAdds(scanned, before, fill.doneInDialog);
    plan = fill.source.plan(scanned, { noAdds: true });
    plan = { ...plan, status: withNote(plan.status, added) };
  }
  plan = { ...plan, status: withNote(plan.status, note) };

  plan = dropLoginFields(core().dedupeSameSection(plan, fill.filledKeys));
  // A hidden log-in box keeps its own reason.
  plan = dropUnseen(plan, scanned.fields.filter((f) => !plan.dropped.has(f.id)));
  keepRows(fill, plan.status);
  if (!stopWord()) await fieldPass(fill, plan.actions);
  if (!stopWord()) {
    for (const tickBoxes of [tickPageBoxes, tickWishBoxes]) {
      const rows = await guarded(null, () => tickBoxes(raw));
      if (Array.isArray(rows)) for (const row of rows) fill.presentRows.set(row.id, row);
    }
  }
  // Paused, the check pass only reads: a field the page emptied must not be reported filled.
  const driver = stopWord() ? null : fill.fillOne;
  await guarded(null, () => verifyPass(fill.results, fill.actionOf, driver, fill.doneInDialog, from));
}

function reviewOf(fill, rows) {
  const c = core();
  const dialogIds = new Set(fill.dialogRows.map((row) => row.id));
  const present = [...fill.presentRows.values()];
  const presentBoxes = new Set(present.map((row) => row.box));
  let all = rows.filter((row) => !dialogIds.has(row.id) && !presentBoxes.has(row.id))
    .concat(fill.dialogRows, present, [...fill.addRows.values()]);
  const marks = fill.agent?.marks;
  if (marks?.size) {
    all = all.map((row) => {
      const m = marks.get(row.id);
      if (!m) return row;
      let reason = row.reason;
      if (m.low) reason = c.joinReason(reason, '同义/档位/推断选择，请核对');
      if (m.note) reason = c.joinReason(reason, m.note);
      return { ...row, reason, ...(m.low ? { confidence: 'low' } : {}) };
    });
  }
  const results = fill.results.filter((r) => !dialogIds.has(r.fieldId));
  const summary = c.reviewSummary(all, results);
  const word = stopWord();
  const opening = (word ? pauseLine(word) : '') + fill.source.headline() + (fill.agent?.headline() ?? '');
  return { ...summary, headline: opening + summary.headline, ai: fill.source.info, agent: fill.agent?.info ?? NO_AGENT_INFO };
}

/** Fills the page from `profile` and shows the review; resolves to the fill outcome. */
export async function fillPage(profile) {
  clearStopWord();
  const { raw, planning } = fillProfiles(profile);
  setRawProfile(raw);
  setEntryProfile(raw);
  const fill = {
    raw,
    planning,
    source: planSourceFor(planning, raw),
    agent: null,
    results: [],
    actionOf: new Map(),
    doneInDialog: new Set(),
    rows: new Map(),
    dialogRows: [],
    presentRows: new Map(),
    addRows: new Map(),
    failedLists: new Map(),
    dialogOpen: null,
    known: new Set(),
    identity: new Map(),
    filledKeys: new Map(),
    adds: 0,
    expands: 0,
  };
  fill.fillOne = (action) => fillOne(fill, action);

  // Collapsed panels open before the scan that plans them: some render their fields only then.
  const tour = sectionTour();
  await tour.openPanels();
  await animationsSettled();
  const scanned = scan();
  await fill.source.start(scanned);
  // The agent may start with its model steps off, as the plan request's outcome says.
  fill.agent = agentFor({ raw, planning, ai: fill.source.info });
  await fillShown(fill, scanned);

  // The other panes of a tab bar (and panels an accordion closed again), one after the other;
  // an open dialog covers the page, and a pause stops the fill.
  for (let pane = tour.next(); pane && !stopWord() && fill.dialogOpen === null; pane = tour.next()) {
    if ((await guarded(null, () => tour.open(pane))) !== true) continue;
    const more = await retireReused(fill, await rescan(fill));
    const note = await fill.source.afterAdds(more, fill.known, fill.doneInDialog);
    await fillShown(fill, more, note);
  }
  if (!stopWord() && fill.dialogOpen === null) await guarded(null, () => tour.finish());

  const summary = reviewOf(fill, [...fill.rows.values()]);
  renderReview(summary);
  return {
    summary,
    results: fill.results,
    adds: fill.adds,
    expands: fill.expands,
    ai: fill.source.info,
    stats: fill.source.stats ?? null,
    agent: summary.agent,
  };
}
