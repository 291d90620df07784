// Opening the sections a user opens before filling them. Collapsed panels are opened before the
// scan that plans their fields (libraries render a panel's fields only when it first opens);
// the panes of a tab bar show one at a time, so the fill visits them one after the other. A
// tab or a panel header is pressed like an expand button, never a step button ("下一步",
// "保存并继续"), which stays the user's.
import { isSaveLike } from './patterns.js';
import { collapse, core } from './dom.js';
import { describe } from './primitives.js';
import { clickStep } from './steps.js';
import { inLoginBox } from './login-box.js';
import { animationsSettled } from './seen.js';
import { tabGroups, isFormTabGroup, openableTab, isSelectedTab, closedPanels } from './panes.js';

const OPEN_SETTLE_MS = 350;
// Panels inside panels open round by round; a page that keeps making new ones is not followed.
const PANEL_ROUNDS = 3;
const MAX_OPENS = 40;

const STEP_WORD_RE = /下一步|上一步|下一页|保存|提交|继续|完成|确认|next|back|save|submit/i;

// A section's header is never a button that saves, submits or moves the form on.
function mayPress(el) {
  const text = collapse(el.textContent);
  return !STEP_WORD_RE.test(text) && !isSaveLike(text) && !core().isSubmitLike(describe(el));
}

async function press(el, opened) {
  if (!mayPress(el)) return false;
  const r = await clickStep(el, () => opened(), OPEN_SETTLE_MS, () => opened());
  await animationsSettled();
  return r.ok;
}

/**
 * One fill's tour of the page's sections: `openPanels()` opens the collapsed panels now shown,
 * `next()` gives the next pane to visit (a tab not yet shown, or a panel an accordion closed
 * again), `open(pane)` shows it, `finish()` shows the tab the user had open at the start again.
 */
export function sectionTour() {
  const pressed = new Set();
  const queue = [];
  const startTabs = [];
  let opens = 0;

  const budget = () => opens < MAX_OPENS;

  // Tabs not visited yet; those in panes shown last come first (a tab bar inside a pane is
  // toured before the outer bar moves on).
  function discoverTabs() {
    const fresh = [];
    for (const group of tabGroups()) {
      if (!isFormTabGroup(group, inLoginBox)) continue;
      const start = group.tabs.find(isSelectedTab);
      if (start && !startTabs.some((s) => s.group.list === group.list)) startTabs.push({ group, tab: start });
      for (const tab of group.tabs) {
        if (start === tab) pressed.add(tab);
        if (pressed.has(tab) || queue.some((q) => q.el === tab) || !openableTab(tab)) continue;
        fresh.push({ el: tab, open: () => isSelectedTab(tab) });
      }
    }
    queue.unshift(...fresh);
  }

  async function openPanels() {
    const opened = [];
    for (let round = 0; round < PANEL_ROUNDS && budget(); round++) {
      const closed = closedPanels().filter((p) => !pressed.has(p.header) && !inLoginBox(p.header));
      if (!closed.length) break;
      for (const p of closed) {
        if (!budget()) break;
        pressed.add(p.header);
        opens++;
        if (await press(p.header, p.isOpen)) opened.push(p);
      }
    }
    // An accordion closes one panel as the next opens: those are visited one at a time.
    for (const p of opened) if (!p.isOpen()) queue.push({ el: p.header, open: p.isOpen, panel: true });
    return opened.length;
  }

  return {
    openPanels,
    next() {
      discoverTabs();
      while (queue.length) {
        const pane = queue.shift();
        if (pane.el.isConnected && (pane.panel || openableTab(pane.el))) return pane;
      }
      return null;
    },
    async open(pane) {
      if (!budget()) return false;
      pressed.add(pane.el);
      opens++;
      if (!(await press(pane.el, pane.open))) return false;
      // A tab's pane may hold collapsed panels of its own.
      if (!pane.panel) await openPanels();
      return true;
    },
    async finish() {
      for (const { tab } of startTabs) {
        if (tab.isConnected && !isSelectedTab(tab)) await press(tab, () => isSelectedTab(tab));
      }
    },
  };
}
