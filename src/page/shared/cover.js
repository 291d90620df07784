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

/**
 * What hit tests miss, in one pass over the page: `ghosts`, elements that let clicks through
 * (pointer-events none) and so are never found by a hit test, and `painters`, elements whose
 * opaque outer shadow or outline draws beyond their own box, where no hit test finds it.
 */
export function pageLayers() {
  const ghosts = [];
  const painters = [];
  for (const el of document.querySelectorAll('*')) {
    const s = styleOf(el);
    if (s.pointerEvents === 'none' && !isOwnUi(el)) ghosts.push(el);
    const shadows = solidShadows(s.boxShadow);
    const outline = s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0 && alphaOf(s.outlineColor) >= MIN_OPACITY;
    if (shadows.length || outline) {
      painters.push({ el, shadows, outline: outline ? parseFloat(s.outlineWidth) + parseFloat(s.outlineOffset || 0) : 0 });
    }
  }
  return { ghosts, painters };
}

function farPaintAt(painters, target, x, y) {
  return painters.some(({ el, shadows, outline }) => {
    if (el === target || target.contains(el) || el.contains(target) || isOwnUi(el)) return false;
    const r = el.getBoundingClientRect();
    if (inRect(r, x, y) || opacityOf(el) < MIN_OPACITY) return false;
    return (outline > 0 && inRect(grow(r, outline), x, y)) || shadows.some((sh) => inRect(grow(r, sh.spread, sh.dx, sh.dy), x, y));
  });
}

/**
 * Every element at (x, y), topmost first, those that let clicks through included: the ghosts
 * (of pageLayers) whose box holds the point take part in the hit test for the moment.
 */
export function elementsAt(x, y, ghosts) {
  const here = ghosts.filter((g) => g.style && inRect(g.getBoundingClientRect(), x, y));
  const saved = here.map((g) => [g, g.style.getPropertyValue('pointer-events'), g.style.getPropertyPriority('pointer-events')]);
  for (const g of here) g.style.setProperty('pointer-events', 'auto', 'important');
  try {
    return document.elementsFromPoint(x, y);
  } finally {
    for (const [g, value, priority] of saved) {
      if (value) g.style.setProperty('pointer-events', value, priority);
      else g.style.removeProperty('pointer-events');
    }
  }
}

/**
 * Whether something other than `el` (and the engine's own elements) draws opaquely over the
 * point (x, y) of it; `layers` as pageLayers gives them.
 */
export function coveredAt(el, x, y, layers) {
  for (const hit of elementsAt(x, y, layers.ghosts)) {
    if (hit === el || el.contains(hit)) return farPaintAt(layers.painters, el, x, y);
    if (!isOwnUi(hit) && paintsAt(hit, x, y)) return true;
  }
  return true;
}
