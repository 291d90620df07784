// A delivered profile as pages keep it: anything but a plain object counts as empty.
export function profileObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : {};
}
