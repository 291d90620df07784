// What a person can see. A page owns its DOM and its style sheets: it can keep a form out of
// sight (far off the page, a pixel large, transparent, clipped away, drawn over) while its
// fields stay in the DOM. The engine writes only into what passes these checks.
import { MIN_OPACITY, inBatch, once, styleOf, renderParent, opacityOf } from './styles.js';
import { pageLayers, coveredAt } from './cover.js';

export { MIN_OPACITY, opacityOf };
export const UNSEEN_REASON = '页面上看不到，未填';
export const MIN_SIDE_PX = 8;
const MIN_SHOWN_WIDTH_PX = 32;

const maskImage = (s) => s.maskImage || s.webkitMaskImage || 'none';
const clipped = (s) => (s.position === 'absolute' || s.position === 'fixed') && Boolean(s.clip) && s.clip !== 'auto';
/** Whether a clip path or a mask may cut anything of the element away. */
export const masked = (s) => (s.clipPath || 'none') !== 'none' || maskImage(s) !== 'none' || clipped(s);

/** The layout viewport, without scroll bars (in quirks mode the body stands for it). */
export function viewport() {
  return once('view', document, () => {
    const el = document.compatMode === 'BackCompat' && document.body ? document.body : document.documentElement;
    const w = el?.clientWidth || innerWidth;
    const h = el?.clientHeight || innerHeight;
    return { left: 0, top: 0, right: w, bottom: h, w, h };
  });
}

function drawn(el) {
  if (typeof el.checkVisibility === 'function') {
    return el.checkVisibility({ visibilityProperty: true, checkVisibilityCSS: true });
  }
  for (let a = el; a; a = renderParent(a)) if (styleOf(a).display === 'none') return false;
  return styleOf(el).visibility === 'visible';
}

// What the walk over a box's ancestors needs of each, read once per batch.
function boxOf(a) {
  return once('boxes', a, () => {
    const s = styleOf(a);
    const contained = /paint|strict|content/.test(s.contain);
    return {
      position: s.position,
      masked: masked(s),
      clipX: contained || s.overflowX !== 'visible',
      clipY: contained || s.overflowY !== 'visible',
      containsFixed: contained || /layout/.test(s.contain) || s.transform !== 'none' || s.filter !== 'none'
        || s.perspective !== 'none' || /transform|filter|perspective/.test(s.willChange),
    };
  });
}

// Whether an ancestor's box holds a box positioned `position`: its overflow clips a fixed box
// only when it contains fixed boxes, an absolute box only when it is positioned.
function holds(box, position) {
  if (position === 'fixed') return box.containsFixed;
  if (position === 'absolute') return box.containsFixed || box.position !== 'static';
  return true;
}

// The root's overflow belongs to the view; the body's too while the root leaves it visible.
function clipsOwnContent(a, box) {
  if (a === document.documentElement) return false;
  if (a === document.body) {
    const root = boxOf(document.documentElement);
    if (!root.clipX && !root.clipY) return false;
  }
  return box.clipX || box.clipY;
}

const intersect = (a, b) => {
  const r = { left: Math.max(a.left, b.left), top: Math.max(a.top, b.top), right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom) };
  return r.right > r.left && r.bottom > r.top ? r : null;
};

// The part of `rect` that `a`'s overflow lets through, on the axes it clips.
function throughOverflow(a, box, rect) {
  const r = a.getBoundingClientRect();
  const left = r.left + a.clientLeft;
  const top = r.top + a.clientTop;
  return intersect(rect, {
    left: box.clipX ? left : -Infinity,
    right: box.clipX ? left + a.clientWidth : Infinity,
    top: box.clipY ? top : -Infinity,
    bottom: box.clipY ? top + a.clientHeight : Infinity,
  });
}

/**
 * The part of `rect` (a part of `el`) that no ancestor's overflow cuts away; null when nothing
 * is left, or when an ancestor's clip path or mask may cut anything away.
 */
function unclipped(el, rect) {
  let position = boxOf(el).position;
  let out = rect;
  for (let a = renderParent(el); a && out; a = renderParent(a)) {
    const box = boxOf(a);
    if (box.masked) return null;
    if (!holds(box, position)) continue;
    if (clipsOwnContent(a, box)) out = throughOverflow(a, box, out);
    position = box.position;
  }
  return out;
}

// Enough of an element shows to read it: most of a line's height, and a few characters' width.
const readable = (part, whole) => part !== null
  && part.right - part.left >= Math.min(whole.width, MIN_SHOWN_WIDTH_PX)
  && part.bottom - part.top >= Math.min(whole.height, Math.max(MIN_SIDE_PX, whole.height / 2));

const sameRect = (a, b) => a !== null && ['left', 'top', 'right', 'bottom'].every((k) => Math.abs(a[k] - b[k]) < 0.5);

function reasonOf(el, layers) {
  if (!el || !el.isConnected || !drawn(el)) return 'hidden';
  let r = el.getBoundingClientRect();
  if (r.width < MIN_SIDE_PX || r.height < MIN_SIDE_PX) return 'tiny';
  if (opacityOf(el) < MIN_OPACITY) return 'transparent';
  if (boxOf(el).masked) return 'clipped';
  let inView = intersect(r, viewport());
  let shown = inView && unclipped(el, inView);
  // Scrolled to only where it is not wholly in sight already: a scroll costs a new layout of
  // what the next hit test sees.
  if (!sameRect(shown, r)) {
    el.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
    r = el.getBoundingClientRect();
    inView = intersect(r, viewport());
    shown = inView && unclipped(el, inView);
  }
  if (!readable(inView, r)) return 'offscreen';
  if (!readable(shown, r)) return 'clipped';
  return coveredAt(el, (shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2, layers) ? 'covered' : '';
}

// Every box around the elements that scrolls, with its position.
function scrollPositions(els) {
  const saved = new Map();
  const seen = new Set();
  for (const el of els) {
    for (let a = el && renderParent(el); a && !seen.has(a); a = renderParent(a)) {
      seen.add(a);
      if (a.scrollHeight > a.clientHeight || a.scrollWidth > a.clientWidth) saved.set(a, [a.scrollLeft, a.scrollTop]);
    }
  }
  return saved;
}

/**
 * Why a person could not see each of `els` ('' where they can): "hidden" (not drawn), "tiny"
 * (under 8 pixels a side), "transparent" (itself or its ancestors), "offscreen" (too little of
 * it comes into the view however the page scrolls), "clipped" (an ancestor's overflow leaves
 * too little of it, or a clip path or a mask may), "covered" (something opaque is drawn over
 * the middle of what shows).
 * Each element is scrolled to the middle of the view for the test; unless `keepScroll`, every
 * scroll position is put back afterwards, before anything is drawn.
 */
export function unseenReasons(els, { keepScroll = false } = {}) {
  const list = [...els];
  const page = [scrollX, scrollY];
  const saved = keepScroll ? null : scrollPositions(list);
  try {
    return inBatch(() => {
      const layers = pageLayers();
      return list.map((el) => reasonOf(el, layers));
    });
  } finally {
    if (saved) {
      for (const [a, [left, top]] of saved) a.scrollTo({ left, top, behavior: 'instant' });
      window.scrollTo({ left: page[0], top: page[1], behavior: 'instant' });
    }
  }
}
