// The plan source of a fill with the AI plan script in the bundle: the form's plan is asked for
// once, merged with the rules on every scan, extended to entries added later, completed by
// supplementary plans for fields that appear after adds or in dialogs, and summed up in the
// review's headline. Without AI (switched off, or no plan came) the rules plan alone.
import { core } from './dom.js';
import { offInfo, EMPTY_PAGE } from './aids.js';
import {
  requestPlan, aiHeadline, supplementFailedNote, addSupplementInfo, takeSupplement, repointDialogItems,
} from './ai-request.js';

const NO_BUTTONS = Object.freeze({ buttons: [] });

/** The plan source for one fill with the planning profile `planning`. */
export function makeAiPlans(planning) {
  const ai = window.__zindleAI;
  // byRules: fields whose supplementary plan failed; the rules plan them as without AI.
  const state = { plan: null, refMap: {}, items: new Map(), addList: null, byRules: new Set() };

  // A plan for fields that appeared later: its items fill the gaps; a failure is a note for
  // their review rows, and the rules fill them.
  async function supplement(fields, scanned) {
    const r = await requestPlan(fields, NO_BUTTONS, planning);
    addSupplementInfo(source.info, r.info);
    if (r.plan) {
      state.items = takeSupplement(state.items, r.plan, r.refMap, scanned.fields);
      return null;
    }
    const ids = fields.map((f) => f.id);
    ids.forEach((id) => state.byRules.add(id));
    return { ids, note: supplementFailedNote(r.info.reason) };
  }

  const source = {
    info: offInfo(),
    stats: null,
    async start(scanned) {
      const r = await requestPlan(scanned.fields, scanned.page, planning);
      source.info = r.info;
      if (!r.plan) return;
      Object.assign(state, { plan: r.plan, refMap: r.refMap, items: ai.itemsById(r.plan, r.refMap) });
    },
    plan({ fields, page }, { noAdds = false } = {}) {
      if (!state.plan) return core().buildPlan(fields, planning, noAdds ? EMPTY_PAGE : page);
      const merged = ai.mergePlan(fields, planning, state.plan, state.items, state.refMap,
        { noAdds, pageEntries: page?.entries, byRules: state.byRules });
      source.stats = merged.stats;
      return { actions: merged.actions, status: merged.status };
    },
    rescanned(scanned) {
      if (state.plan) state.items = ai.extendItems(state.items, scanned.fields);
    },
    async afterAdds(scanned, firstIds, doneInDialog) {
      if (!state.plan) return null;
      const fresh = scanned.fields.filter((f) => !firstIds.has(f.id) && !f.hidden && !state.items.has(f.id) && !doneInDialog.has(f.id));
      return fresh.length ? supplement(fresh, scanned) : null;
    },
    async forDialog(scanned, dialogFields, k) {
      if (!state.plan) return null;
      // A page may reuse the dialog, handles and all, for the next entry: its old items go.
      const ids = dialogFields.map((f) => f.id);
      state.items = new Map([...state.items].filter(([id]) => !ids.includes(id)));
      state.items = ai.extendItems(state.items, scanned.fields);
      const gaps = dialogFields.filter((f) => !f.hidden && !state.items.has(f.id));
      const note = gaps.length ? await supplement(gaps, scanned) : null;
      if (state.addList) state.items = repointDialogItems(state.items, ids, state.addList, k);
      return note;
    },
    // An add from the plan names only its button; the section comes from the page's own texts,
    // so that a dialog it opens is filed under the right section.
    prepareAdd(action) {
      state.addList = action.list ?? String(action.source_ref ?? '').replace(/\[\d+\]$/, '');
      const button = Object.values(state.refMap).find((r) => r.target && r.target.wid === action.target?.wid);
      if (!button || action.target.sec !== undefined) return action;
      return { ...action, target: { ...action.target, sec: button.sec } };
    },
    headline() {
      return aiHeadline(source.info, source.stats?.conflicts ?? 0);
    },
  };
  return source;
}
