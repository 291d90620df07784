// Waiting for the page rather than for the clock: a wait ends as soon as what is awaited shows,
// or once the page has stood still for two animation frames, and at the latest after the time a
// slow page was always given.
import { OWN_SEL } from './dom.js';
import { nextFrame } from '../shared/settle.js';

const QUIET_FRAMES = 2;

export { nextFrame };

/**
 * Watches the page from now on: which elements it added (outermost first) and whether it
 * changed since the last look. The engine's own elements do not count.
 */
export function watchPage() {
  const added = [];
  let dirty = false;
  let ever = false;
  const note = (records) => {
    for (const r of records) {
      const at = r.target.nodeType === 1 ? r.target : r.target.parentElement;
      if (at?.closest?.(OWN_SEL)) continue;
      dirty = true;
      ever = true;
      for (const n of r.addedNodes) if (n.nodeType === 1) added.push(n);
    }
  };
  const obs = new MutationObserver(note);
  obs.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  return {
    added,
    changed() {
      note(obs.takeRecords());
      const was = dirty;
      dirty = false;
      return was;
    },
    /** Whether the page changed at all since the watch began. */
    everChanged() {
      note(obs.takeRecords());
      return ever;
    },
    stop: () => obs.disconnect(),
  };
}

/**
 * Waits on `watch` (begun before the action the page is to answer) until `until()` holds, or
 * the page has been quiet for two frames (and for `quietMs` at least), or `maxMs` have passed.
 * With `afterChange`, quiet counts only once the page has changed: a page that has not answered
 * yet is waited for (a wait that decides on a second, real click must not end before the page
 * could react). While `busy()` holds the page is not quiet either (a panel that fades out after
 * a pick may show another view meanwhile). With `quiet` false only `until` or the time ends it.
 * Resolves to whether `until` held (false without one).
 */
export async function settleOn(watch, maxMs, {
  until = null, afterChange = false, busy = null, quiet = true, quietMs = 0,
} = {}) {
  const deadline = Date.now() + maxMs;
  let frames = 0;
  let lastChange = Date.now();
  for (;;) {
    if (until?.()) return true;
    if (Date.now() >= deadline) return false;
    await nextFrame();
    if (watch.changed()) {
      frames = 0;
      lastChange = Date.now();
    } else {
      frames++;
    }
    const calm = frames >= QUIET_FRAMES && Date.now() - lastChange >= quietMs && !busy?.();
    if (quiet && calm && (!afterChange || watch.everChanged())) return Boolean(until?.());
  }
}

/** Resolves once `until()` holds or after `maxMs`; tells whether it held. */
export function waitUntil(until, maxMs) {
  return settle(maxMs, { until, quiet: false });
}

/** `settleOn` with a watch of its own, begun now. */
export async function settle(maxMs, options) {
  const watch = watchPage();
  try {
    return await settleOn(watch, maxMs, options);
  } finally {
    watch.stop();
  }
}

/**
 * Runs `act` and waits for the page's answer as `settleOn` does. Resolves to { ready, changed,
 * result }: whether `until` held, whether the page changed at all, and what `act` returned.
 */
export async function actAndSettle(act, maxMs, options) {
  const watch = watchPage();
  try {
    const result = await act();
    const ready = await settleOn(watch, maxMs, options);
    return { ready, changed: watch.everChanged(), result };
  } finally {
    watch.stop();
  }
}
