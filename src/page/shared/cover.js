// What is drawn over a point of the page. A layer that lets clicks through (pointer-events
// none) still hides what lies beneath it, and a shadow or an outline draws far beyond its
// element's box, where no hit test finds it.
import { isOwnUi } from './own-ui.js';
import { MIN_OPACITY, styleOf, opacityOf, alphaOf } from './styles.js';

const MEDIA_TAGS = new Set(['IMG', 'VIDEO', 'CANVAS', 'IFRAME', 'EMBED', 'OBJECT']);
const SIDES = ['Top', 'Right', 'Bottom', 'Left'];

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

export const inRect = (r, x, y) => x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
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
export function farPainters() {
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

const HITS_CSS = '*,*::before,*::after{pointer-events:auto!important}';

/**
 * Runs `fn` with hit tests that find every element, whatever its pointer-events: a layer that
 * lets clicks through still hides what lies beneath it.
 */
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

/**
 * Whether something other than `el` (and the engine's own elements) draws opaquely over the
 * point (x, y) of it; `painters` as farPainters gives them. Call inside withHitsForced.
 */
export function coveredAt(el, x, y, painters) {
  const top = document.elementFromPoint(x, y);
  if (top === el || el.contains(top)) return farPaintAt(painters, el, x, y);
  for (const hit of document.elementsFromPoint(x, y)) {
    if (hit === el || el.contains(hit)) return farPaintAt(painters, el, x, y);
    if (!isOwnUi(hit) && paintsAt(hit, x, y)) return true;
  }
  return true;
}
