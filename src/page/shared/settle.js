// Pop-ups close and sections open with animations; what they show meanwhile is neither the old
// state nor the new one.
const SETTLE_MAX_MS = 1000;
// A hidden page draws no frames: a frame is also over after this long.
const FRAME_FALLBACK_MS = 50;

/** Resolves at the next animation frame, or after a short while when none is drawn. */
export const nextFrame = () => new Promise((resolve) => {
  const timer = setTimeout(resolve, FRAME_FALLBACK_MS);
  requestAnimationFrame(() => {
    clearTimeout(timer);
    resolve();
  });
});

// A button's own feedback (the ripple a press leaves, which fades for seconds in one library)
// neither hides nor moves a field.
const isButtonFeedback = (a) => Boolean(a.effect?.target?.closest?.('button, [role="button"]'));

const runningWithEnd = () => (document.getAnimations?.() ?? []).filter((a) => a.playState === 'running'
  && a.effect?.getComputedTiming?.().endTime !== Infinity && !isButtonFeedback(a));

/** Whether an animation or transition with an end runs on the page. */
export const animating = () => runningWithEnd().length > 0;

const LAYER_POSITIONS = ['absolute', 'fixed'];

/**
 * Whether a layer over the page (a pop-up, a panel, a dialog) is fading or sliding in or out.
 * A control's own transitions (a border that colours on focus) do not count.
 */
export const layerAnimating = () => runningWithEnd().some((a) => {
  const t = a.effect?.target;
  return t?.nodeType === 1 && LAYER_POSITIONS.includes(getComputedStyle(t).position);
});

/** Resolves once no animation or transition with an end runs on the page, after `maxMs` at most. */
export async function animationsSettled(maxMs = SETTLE_MAX_MS) {
  const deadline = Date.now() + maxMs;
  while (animating() && Date.now() < deadline) await nextFrame();
}
