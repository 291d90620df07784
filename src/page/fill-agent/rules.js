// The rule strategy: walks a task's steps, goes back to the last step that makes candidates
// appear when one fails, pages a date panel towards the wanted year, and picks options by the
// value alone. One instance per field. Pure.
import { planField, itemsOf, isMulti } from './task.js';
import { pickBucket } from './quantity.js';
import { optionMatches, dateParts, dateNum } from './values.js';
import { isYearAlone, isDayGrid } from './guard.js';
import { valueText } from './text.js';

const FLIP_LIMIT = 15;
const PRODUCER_OPS = ['open', 'type'];
const HEADER_JUMP_YEARS = 3;
const YEAR_LIST_MIN = 3;

const rule = (action) => ({ ...action, origin: 'rule' });
// A click without text: nothing to click yet.
const nothing = (reason, extra = {}) => rule({ op: 'click_option', text: '', reason, ...extra });
const clickOn = (opt, extra = {}) => rule({ op: 'click_option', id: opt.id, text: opt.text, ...extra });

const tagged = (obs, item) => (obs.tags ?? []).some((t) => optionMatches('text', item, t));
const pickedAlready = (progress, item) => (progress?.items ?? []).some((p) => optionMatches('text', item, p));

/** A fresh rule strategy: `(obs, task, history, progress) => action`. */
export function makeRuleDecide() {
  const st = {
    steps: null, pos: 0, producer: null, yearPhase: false, flips: 0, gaveUp: '', consumed: null, headerTried: false,
    stuckAt: null, taken: new Set(),
  };
  const giveUp = (reason) => {
    st.gaveUp = reason;
    return rule({ op: 'give_up', reason });
  };

  // The date panel's month click while the panel may still show another year.
  function yearStep(obs, want, history, progress) {
    // A panel that shows its year list beside the months keeps showing it after the pick.
    if (progress.parts?.y) return null;
    const years = (obs.options ?? []).filter((o) => isYearAlone(o.text));
    let action = null;
    let flip = null;
    if (years.length >= YEAR_LIST_MIN) {
      const hit = years.find((o) => dateNum('y', o.text) === want);
      if (hit) action = clickOn(hit, { part: 'y' });
      else flip = want < Math.min(...years.map((o) => dateNum('y', o.text))) ? 'prev' : 'next';
    } else if (obs.panelYear != null && obs.panelYear !== want) {
      const header = years.find((o) => dateNum('y', o.text) === obs.panelYear);
      const last = history.filter((h) => !h.guardReject).at(-1);
      const pagerFailed = last && !last.ok && last.action?.op === 'click_pager';
      if (header && !st.headerTried && (pagerFailed || Math.abs(want - obs.panelYear) > HEADER_JUMP_YEARS)) {
        st.headerTried = true;
        action = clickOn(header, { nav: true });
      } else {
        flip = want < obs.panelYear ? 'prev' : 'next';
      }
    } else {
      return null;
    }
    if (flip) {
      st.flips += 1;
      if (st.flips > FLIP_LIMIT) return giveUp('pager-flip-limit');
      action = rule({ op: 'click_pager', dir: flip });
    }
    st.producer = st.pos;
    return action;
  }

  function concreteClick(step, obs, task, progress, history, taken) {
    const options = obs.options ?? [];
    if (task.kind === 'range_select') {
      const pick = pickBucket(valueText(task.value), options.map((o) => o.text));
      const opt = pick.choice === null ? null : options.find((o) => o.text === pick.choice);
      return opt ? clickOn(opt) : nothing(pick.reason);
    }
    // The agent's panel is a month grid; a day panel is the rules' own date pick.
    if (task.kind === 'date_panel' && isDayGrid(obs)) return giveUp('day-grid');
    if (step.part) {
      const opt = options.find((o) => optionMatches(step.part, step.want, o.text));
      return opt ? clickOn(opt, { part: step.part }) : nothing('no-matching-candidate', { part: step.part });
    }
    const wants = [step.item];
    if (task.kind === 'multi_suggest') wants.push(history.filter((h) => h.ok && h.action?.op === 'type').at(-1)?.action.text);
    // Another item is only tried when it is not chosen yet: a second click on a chosen item
    // takes it off again in most multi-selects.
    const rest = isMulti(task) ? itemsOf(task) : [valueText(task.value)];
    wants.push(...rest.filter((i) => !taken.has(i) && !tagged(obs, i) && !pickedAlready(progress, i)));
    for (const want of wants) {
      const opt = want ? options.find((o) => optionMatches('text', want, o.text)) : null;
      if (opt) return clickOn(opt, { item: step.item });
    }
    return nothing('no-matching-candidate', { item: step.item });
  }

  return function decide(obs, task, history = [], progress = {}) {
    if (st.gaveUp) return rule({ op: 'give_up', reason: st.gaveUp });
    if (!st.steps) st.steps = planField(task);
    const lastIndex = history.map((h, i) => (h.guardReject ? -1 : i)).filter((i) => i >= 0).at(-1);
    const last = lastIndex === undefined ? null : history[lastIndex];
    if (last && !last.ok && st.consumed !== lastIndex) {
      st.consumed = lastIndex;
      // Candidates made to appear by the model's own opening or typing count as the rules' own.
      if (st.producer === null && history.some((h) => h.ok && PRODUCER_OPS.includes(h.action?.op))) {
        st.producer = st.steps.findIndex((x) => PRODUCER_OPS.includes(x.op));
      }
      if (st.producer === null || st.producer < 0) return giveUp(last.reason || 'failed');
      st.pos = st.producer;
    }
    // Where the rules found nothing to click, a pick the model made instead stands for that item.
    if (last?.ok && last.action?.op === 'click_option' && last.action.origin === 'model' && st.stuckAt === st.pos
        && st.steps[st.pos]?.op === 'click_option') {
      if (st.steps[st.pos].item) st.taken.add(st.steps[st.pos].item);
      st.pos += 1;
    }
    st.stuckAt = null;
    const date = dateParts(valueText(task.value));
    for (;;) {
      const step = st.steps[st.pos];
      if (!step) return rule({ op: 'readback' });
      const somethingOpen = obs.panelYear != null || (obs.options ?? []).length > 0;
      if (step.op === 'open' && somethingOpen) {
        st.pos += 1;
        continue;
      }
      if (step.op === 'click_option' && isMulti(task)
          && (st.taken.has(step.item) || tagged(obs, step.item) || pickedAlready(progress, step.item))) {
        st.pos += 1;
        continue;
      }
      if (step.op === 'open' || step.op === 'type') st.producer = st.pos;
      if (step.op === 'read_panel') st.yearPhase = true;
      if (step.op === 'click_option' && task.kind === 'date_panel' && st.yearPhase && date) {
        const paging = yearStep(obs, date.y, history, progress);
        if (paging) return paging;
        st.yearPhase = false;
      }
      if (step.op === 'click_option') {
        const click = concreteClick(step, obs, task, progress, history, st.taken);
        // Nothing to click yet: the same step again once more of the list shows.
        if (click.text) st.pos += 1;
        else st.stuckAt = st.pos;
        return click;
      }
      st.pos += 1;
      const { item, want, ...action } = step;
      return rule(action);
    }
  };
}
