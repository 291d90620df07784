// The fill core as the bundle publishes it; this script reads it at call time and never bundles
// a copy of its own.
export const core = () => globalThis.__zindleCore;

export const isPlainObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
export const own = (obj, key) => isPlainObject(obj) && Object.prototype.hasOwnProperty.call(obj, key);
