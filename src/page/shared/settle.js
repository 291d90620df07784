// Pop-ups close and sections open with animations; what they show meanwhile is neither the old
// state nor the new one.
const SETTLE_MAX_MS = 1000;
const SETTLE_POLL_MS = 100;

/** Resolves once no animation or transition with an end runs on the page, after `maxMs` at most. */
export async function animationsSettled(maxMs = SETTLE_MAX_MS) {
  const running = () => (document.getAnimations?.() ?? []).some((a) => a.playState === 'running'
    && a.effect?.getComputedTiming?.().endTime !== Infinity);
  for (let t = 0; running() && t < maxMs; t += SETTLE_POLL_MS) {
    await new Promise((resolve) => setTimeout(resolve, SETTLE_POLL_MS));
  }
}
