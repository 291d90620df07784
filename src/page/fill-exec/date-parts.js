// Which parts of a profile date a control asks for. Pure.

const numbersOf = (s) => (String(s ?? '').match(/\d+/g) || []).map(Number);

/**
 * The parts to pick, [{ n, p }] with p "y", "m" or "d". A "date:" transform names them; else a
 * split box's placeholder ("年", "月", "日") does; else the count of numbers.
 * `split` is whether the control is one part of a date spread over several inputs.
 */
export function datePartsOf(value, transform, placeholder, split) {
  const nums = numbersOf(value);
  if (!nums.length) return [];
  const t = String(transform ?? '');
  if (t.startsWith('date:')) {
    const fmt = t.slice(5);
    const parts = [];
    if (/Y{2,4}/.test(fmt)) parts.push('y');
    if (/M{1,2}|Mon/.test(fmt)) parts.push('m');
    if (/D{1,2}/.test(fmt)) parts.push('d');
    return parts.slice(0, nums.length).map((p, i) => ({ n: nums[i], p }));
  }
  const ph = String(placeholder ?? '').trim();
  // "请选择月份" on a whole year-and-month control does not ask for the month alone.
  if (split || nums.length < 2 || ['年', '月', '日'].includes(ph)) {
    const has = (c) => ph.includes(c);
    if (has('月') && !has('年') && !has('日')) return [{ n: nums[nums.length - 1], p: 'm' }];
    if (has('年') && !has('月') && !has('日')) return [{ n: nums[0], p: 'y' }];
    if (has('日') && !has('年') && !has('月')) return [{ n: nums[nums.length - 1], p: 'd' }];
  }
  if (nums.length >= 3) return [{ n: nums[0], p: 'y' }, { n: nums[1], p: 'm' }, { n: nums[2], p: 'd' }];
  if (nums.length === 2) return [{ n: nums[0], p: 'y' }, { n: nums[1], p: 'm' }];
  return [{ n: nums[0], p: nums[0] >= 1900 ? 'y' : 'm' }];
}

/**
 * The parts with the profile's own day added, for a whole (unsplit) control given year and
 * month of a `raw` profile value that has a day: a panel that asks for the day gets the one the
 * profile holds, never a made-up one. Other parts are returned as they are.
 */
export function withProfileDay(parts, raw, split) {
  const nums = numbersOf(raw);
  if (split || parts.length !== 2 || parts[0].p !== 'y' || parts[1].p !== 'm' || nums.length < 3) return parts;
  if (nums[0] !== parts[0].n || nums[1] !== parts[1].n) return parts;
  return [...parts, { n: nums[2], p: 'd' }];
}
