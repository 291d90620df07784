// The click step shared by the runner, the add step and the date pickers: a script click,
// and a native one when the page does not react.
import { sleep } from './dom.js';
import { synthClick, changeProbe } from './primitives.js';
import { nativeClickClean } from './native.js';

export const CLICK_SETTLE_MS = 350;
const REACTION_GRACE_MS = 1500;
const REACTION_POLL_MS = 100;

/**
 * Clicks by script, then natively when the verification (or, without one, a page change)
 * says the page did not react. Resolves to { ok, method, reason }.
 */
export async function clickStep(el, verify, settle = CLICK_SETTLE_MS) {
  const probe = changeProbe();
  synthClick(el);
  await sleep(settle);
  const changed = probe();
  if (verify ? await verify() : changed) return { ok: true, method: 'js', reason: '' };
  // A page that reacted is given time to finish (a pop-up fading out on a slow machine): a
  // second, real click on what is leaving would land on whatever lies beneath it.
  if (changed) {
    for (let t = 0; t < REACTION_GRACE_MS; t += REACTION_POLL_MS) {
      await sleep(REACTION_POLL_MS);
      if (await verify()) return { ok: true, method: 'js', reason: '' };
    }
  }
  const n = await nativeClickClean(el);
  if (!n.ok) return { ok: false, method: 'native', reason: n.msg };
  await sleep(settle);
  if (!verify || (await verify())) return { ok: true, method: 'native', reason: '' };
  return { ok: false, method: 'native', reason: 'verify-failed' };
}
