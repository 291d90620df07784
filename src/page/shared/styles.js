// Computed styles as the sight checks read them. Within one batch of checks no style changes:
// each element's style, opacity and box is read once.

// Below this share of its colour an element is too faint to read; above it, a layer over a
// field hides it.
export const MIN_OPACITY = 0.5;

let batch = null;

/** Runs `fn` as one batch: what it reads through `once` is read once. */
export function inBatch(fn) {
  batch = new Map();
  try {
    return fn();
  } finally {
    batch = null;
  }
}

/** `compute()` for `key` of `kind`, once per batch (every time outside one). */
export function once(kind, key, compute) {
  if (!batch) return compute();
  if (!batch.has(kind)) batch.set(kind, new Map());
  const table = batch.get(kind);
  if (!table.has(key)) table.set(key, compute());
  return table.get(key);
}

export const styleOf = (el) => once('styles', el, () => getComputedStyle(el));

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
  return once('opacities', el, () => {
    const s = styleOf(el);
    return Number(s.opacity) * filterOpacity(s.filter) * opacityOf(renderParent(el));
  });
}

/** The alpha of a computed colour (1 when it cannot be read: rather too strict than blind). */
export function alphaOf(colour) {
  const text = String(colour).trim();
  if (text === 'transparent') return 0;
  const inner = /\(([^)]*)\)/.exec(text)?.[1];
  if (!inner) return 1;
  const parts = inner.split(/[\s,/]+/).filter(Boolean);
  const last = parts[parts.length - 1];
  if (!(inner.includes('/') || (/^rgba?\(/.test(text) && parts.length === 4))) return 1;
  return last.endsWith('%') ? parseFloat(last) / 100 : Number(last);
}
