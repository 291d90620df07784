// What a person can see. A page owns its DOM and its style sheets: it can keep a form out of
// sight (far off the page, a pixel large, transparent, clipped away, drawn over) while its
// fields stay in the DOM, and it can restyle or cover the engine's own buttons. The engine
// writes only into what passes these checks, and takes a press only where it lands on its
// button as drawn.
import { isOwnUi } from './own-ui.js';

export const UNSEEN_REASON = '页面上看不到，未填';
export const PRESS_REFUSED = '按钮被页面遮挡或改了样式，这次点击不算';
export const MIN_SIDE_PX = 8;
// Below this share of its colour an element is too faint to read; above it, a layer over a
// field hides it.
export const MIN_OPACITY = 0.5;
const MIN_SHOWN_WIDTH_PX = 32;

const MEDIA_TAGS = new Set(['IMG', 'VIDEO', 'CANVAS', 'IFRAME', 'EMBED', 'OBJECT']);
const SIDES = ['Top', 'Right', 'Bottom', 'Left'];

// Within one batch of checks no style changes: each element's style and opacity is read once.
let batch = null;

function styleOf(el) {
  if (!batch) return getComputedStyle(el);
  let s = batch.styles.get(el);
  if (!s) {
    s = getComputedStyle(el);
    batch.styles.set(el, s);
  }
  return s;
}

/** The element's parent as it is rendered: its slot, else its parent, across shadow roots. */
export function renderParent(el) {
  return el.assignedSlot || el.parentElement || el.parentNode?.host || null;
}

function filterOpacity(filter) {
  let o = 1;
  for (const m of String(filter).matchAll(/opacity\(\s*([\d.]+)(%?)\s*\)/g)) o *= m[2] ? Number(m[1]) / 100 : Number(m[1]);
  return o;
}

/** The share of the element's colour that shows through its own and its ancestors' opacity. */
export function opacityOf(el) {
  if (!el) return 1;
  if (batch?.opacities.has(el)) return batch.opacities.get(el);
  const s = styleOf(el);
  const o = Number(s.opacity) * filterOpacity(s.filter) * opacityOf(renderParent(el));
  batch?.opacities.set(el, o);
  return o;
}

/** The alpha of a computed colour (1 when it cannot be read: rather too strict than blind). */
export function alphaOf(colour) {
  const text = String(colour).trim();
  if (text === 'transparent') return 0;
  const inner = /\(([^)]*)\)/.exec(text)?.[1];
  if (!inner) return 1;
  const parts = inner.split(/[\s,/]+/).filter(Boolean);
  const slash = inner.includes('/');
  const last = parts[parts.length - 1];
  if (!(slash || (/^rgba?\(/.test(text) && parts.length === 4))) return 1;
  return last.endsWith('%') ? parseFloat(last) / 100 : Number(last);
}

const maskImage = (s) => s.maskImage || s.webkitMaskImage || 'none';
const clipped = (s) => (s.position === 'absolute' || s.position === 'fixed') && Boolean(s.clip) && s.clip !== 'auto';
// A clip path or a mask may cut anything away: such an element counts as cut.
const masked = (s) => (s.clipPath || 'none') !== 'none' || maskImage(s) !== 'none' || clipped(s);

// The layout viewport, without scroll bars (in quirks mode the body stands for it).
function viewport() {
  if (batch?.view) return batch.view;
  const el = document.compatMode === 'BackCompat' && document.body ? document.body : document.documentElement;
  const w = el?.clientWidth || innerWidth;
  const h = el?.clientHeight || innerHeight;
  const view = { left: 0, top: 0, right: w, bottom: h, w, h };
  if (batch) batch.view = view;
  return view;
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
  let box = batch?.boxes.get(a);
  if (box) return box;
  const s = styleOf(a);
  const contained = /paint|strict|content/.test(s.contain);
  box = {
    position: s.position,
    masked: masked(s),
    clipX: contained || s.overflowX !== 'visible',
    clipY: contained || s.overflowY !== 'visible',
    containsFixed: contained || /layout/.test(s.contain) || s.transform !== 'none' || s.filter !== 'none'
      || s.perspective !== 'none' || /transform|filter|perspective/.test(s.willChange),
  };
  batch?.boxes.set(a, box);
  return box;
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

const fills = (s) => alphaOf(s.backgroundColor) >= MIN_OPACITY || s.backgroundImage !== 'none'
  || Boolean(s.backdropFilter && s.backdropFilter !== 'none');

function borderAt(el, s, x, y) {
  const r = el.getBoundingClientRect();
  const left = r.left + el.clientLeft;
  const top = r.top + el.clientTop;
  const inside = x >= left && x <= left + el.clientWidth && y >= top && y <= top + el.clientHeight;
  return !inside && SIDES.some((side) => parseFloat(s[`border${side}Width`]) > 0
    && s[`border${side}Style`] !== 'none' && alphaOf(s[`border${side}Color`]) >= MIN_OPACITY);
}

// Whether the element, found at (x, y) by a hit test, draws something opaque there: a
// background, a picture, a border. Text alone does not hide what lies beneath it.
function paintsAt(el, x, y) {
  if (opacityOf(el) < MIN_OPACITY) return false;
  if (MEDIA_TAGS.has(el.tagName)) return true;
  if (el instanceof SVGElement && !(el instanceof SVGSVGElement)) return true;
  const s = styleOf(el);
  if (fills(s)) return true;
  for (const pseudo of ['::before', '::after']) {
    const p = getComputedStyle(el, pseudo);
    if (p.content !== 'none' && p.content !== 'normal' && fills(p)) return true;
  }
  return borderAt(el, s, x, y);
}

const inRect = (r, x, y) => x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
const grow = (r, by, dx = 0, dy = 0) => ({
  left: r.left - by + dx, right: r.right + by + dx, top: r.top - by + dy, bottom: r.bottom + by + dy,
});

// Outer box shadows, as computed: colour first, then x, y, blur and spread.
function solidShadows(value) {
  if (!value || value === 'none') return [];
  return value.split(/,(?![^(]*\))/).filter((one) => !/\binset\b/.test(one)).map((one) => {
    const colour = /(?:rgba?|hsla?|color|lab|lch|oklab|oklch)\([^)]*\)|transparent/.exec(one)?.[0] ?? 'black';
    const [dx = 0, dy = 0, , spread = 0] = [...one.replace(colour, '').matchAll(/-?[\d.]+px/g)].map((m) => parseFloat(m[0]));
    return { alpha: alphaOf(colour), dx, dy, spread };
  }).filter((sh) => sh.alpha >= MIN_OPACITY);
}

// Elements whose outer shadow or outline is opaque: these draw beyond their own box, where no
// hit test finds them.
function farPainters() {
  const out = [];
  for (const el of document.querySelectorAll('*')) {
    const s = styleOf(el);
    const shadows = solidShadows(s.boxShadow);
    const outline = s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0 && alphaOf(s.outlineColor) >= MIN_OPACITY;
    if (shadows.length || outline) {
      out.push({ el, shadows, outline: outline ? parseFloat(s.outlineWidth) + parseFloat(s.outlineOffset || 0) : 0 });
    }
  }
  return out;
}

function farPaintAt(painters, target, x, y) {
  return painters.some(({ el, shadows, outline }) => {
    if (el === target || target.contains(el) || el.contains(target) || isOwnUi(el)) return false;
    const r = el.getBoundingClientRect();
    if (inRect(r, x, y) || opacityOf(el) < MIN_OPACITY) return false;
    return (outline > 0 && inRect(grow(r, outline), x, y)) || shadows.some((sh) => inRect(grow(r, sh.spread, sh.dx, sh.dy), x, y));
  });
}

// Hit tests that see every element, whatever its pointer-events: a layer that lets clicks
// through still hides what lies beneath it.
const HITS_CSS = '*,*::before,*::after{pointer-events:auto!important}';

export function withHitsForced(fn) {
  let undo;
  try {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(HITS_CSS);
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
    undo = () => { document.adoptedStyleSheets = document.adoptedStyleSheets.filter((s) => s !== sheet); };
  } catch {
    const style = document.createElement('style');
    style.textContent = HITS_CSS;
    document.documentElement.appendChild(style);
    undo = () => style.remove();
  }
  // A declaration in a style attribute outranks any sheet's: set those aside for the moment.
  const inline = [...document.querySelectorAll('[style*="pointer-events"]')].map((el) => [
    el, el.style.getPropertyValue('pointer-events'), el.style.getPropertyPriority('pointer-events')]);
  for (const [el] of inline) el.style.setProperty('pointer-events', 'auto', 'important');
  try {
    return fn();
  } finally {
    for (const [el, value, priority] of inline) {
      if (value) el.style.setProperty('pointer-events', value, priority);
      else el.style.removeProperty('pointer-events');
    }
    undo();
  }
}

function coveredAt(el, x, y, painters) {
  const top = document.elementFromPoint(x, y);
  if (top === el || el.contains(top)) return farPaintAt(painters, el, x, y);
  for (const hit of document.elementsFromPoint(x, y)) {
    if (hit === el || el.contains(hit)) return farPaintAt(painters, el, x, y);
    if (!isOwnUi(hit) && paintsAt(hit, x, y)) return true;
  }
  return true;
}

const sameRect = (a, b) => a !== null && ['left', 'top', 'right', 'bottom'].every((k) => Math.abs(a[k] - b[k]) < 0.5);

function reasonOf(el, painters) {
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
  return coveredAt(el, (shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2, painters) ? 'covered' : '';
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
  batch = { styles: new Map(), opacities: new Map(), boxes: new Map(), view: null };
  try {
    return withHitsForced(() => {
      const painters = farPainters();
      return list.map((el) => reasonOf(el, painters));
    });
  } finally {
    batch = null;
    if (saved) {
      for (const [a, [left, top]] of saved) a.scrollTo({ left, top, behavior: 'instant' });
      window.scrollTo({ left: page[0], top: page[1], behavior: 'instant' });
    }
  }
}

const untouched = (s) => s.opacity === '1' && s.transform === 'none' && s.filter === 'none'
  && [s.translate, s.scale, s.rotate].every((v) => v === undefined || v === 'none')
  && (s.zoom === undefined || s.zoom === '1' || s.zoom === 'normal')
  && s.visibility === 'visible' && s.contentVisibility !== 'hidden' && !masked(s);

/**
 * Why a press does not count as a press on `el` as the engine drew it ('' when it does). `host`
 * is what the engine mounted (el, or the host of the shadow root el lies in): it must still be
 * a child of the root with nothing but the engine's own elements after it, and neither it nor
 * the root may be transparent, transformed, filtered, zoomed or clipped. `placed(rect, view)`
 * tells whether el's box has its own size and place; the press must lie inside that box, and
 * a hit test that sees every layer must find the host there first.
 */
export function pressRefusal(event, el, host, placed) {
  if (!event.isTrusted) return 'untrusted';
  const root = document.documentElement;
  if (!host.isConnected || host.parentNode !== root) return 'moved';
  for (let n = host.nextElementSibling; n; n = n.nextElementSibling) if (!isOwnUi(n)) return 'covered';
  for (let a = el; a; a = renderParent(a)) if (!untouched(getComputedStyle(a))) return 'restyled';
  const r = el.getBoundingClientRect();
  const view = viewport();
  if (!placed(r, view) || r.left < 0 || r.top < 0 || r.right > view.w || r.bottom > view.h) return 'restyled';
  const { clientX: x, clientY: y } = event;
  if (!inRect(r, x, y)) return 'missed';
  // A shadow root's inside is found as its host; a control in the light DOM as itself.
  const hit = withHitsForced(() => document.elementFromPoint(x, y));
  return hit === host || (hit && host.contains(hit) && el.contains(hit)) ? '' : 'covered';
}

/**
 * Listens for presses on `el` (see pressRefusal for `host` and `placed`): `onPress` runs for one
 * that counts where it begins and where it ends, since the user judged what they pressed before
 * pressing it; `onRefused` for a real press that does not count.
 */
export function onDrawnPress(el, host, placed, onPress, onRefused) {
  let armed = false;
  el.addEventListener('pointerdown', (event) => {
    armed = event.button === 0 && pressRefusal(event, el, host, placed) === '';
  });
  el.addEventListener('click', (event) => {
    if (!event.isTrusted) return;
    const counts = armed && pressRefusal(event, el, host, placed) === '';
    armed = false;
    if (counts) onPress();
    else onRefused();
  });
}
