// The click step shared by the runner, the add step and the date pickers: a script click,
// and a native one when the page does not react.
import { synthClick } from './primitives.js';
import { nativeClickClean } from './native.js';
import { actAndSettle, watchPage, settleOn, waitUntil } from './wait.js';

export const CLICK_SETTLE_MS = 350;
const REACTION_GRACE_MS = 1500;

/**
 * Clicks by script, then natively when the verification (or, without one, a page change)
 * says the page did not react. Each wait ends once the page has answered and stands still, or
 * once `ready()` holds, after `settle` ms at most. Resolves to { ok, method, reason }.
 */
export async function clickStep(el, verify, settle = CLICK_SETTLE_MS, ready = null) {
  const waitFor = { until: ready, afterChange: true };
  const { changed } = await actAndSettle(() => synthClick(el), settle, waitFor);
  if (verify ? await verify() : changed) return { ok: true, method: 'js', reason: '' };
  // A page that reacted is given time to finish (a pop-up fading out on a slow machine): a
  // second, real click on what is leaving would land on whatever lies beneath it.
  if (changed && (await waitUntil(verify, REACTION_GRACE_MS))) return { ok: true, method: 'js', reason: '' };
  const watch = watchPage();
  try {
    const n = await nativeClickClean(el);
    if (!n.ok) return { ok: false, method: 'native', reason: n.msg };
    await settleOn(watch, settle, waitFor);
  } finally {
    watch.stop();
  }
  if (!verify || (await verify())) return { ok: true, method: 'native', reason: '' };
  return { ok: false, method: 'native', reason: 'verify-failed' };
}
