// The order a section asks its entries in ("由近及远", "从大学填起"), and which profile entry
// stands in each place of the page's list.

const LATEST_FIRST = ['由近及远', '从近到远', '倒序', '从最高学历', '最高学历填起', '从最近', '最近的在前', '由高到低', '从高到低'];
const EARLIEST_FIRST = ['由远及近', '从远到近', '时间先后', '时间顺序', '从早到晚', '由早到晚', '从大学', '从本科', '从高中', '从初中'];

const has = (text, words) => words.some((w) => text.includes(w));

/** "desc" (latest first), "asc" (earliest first) or null, from a section's title and notes. */
export function entryOrderOf(text) {
  const t = String(text ?? '').replace(/\s+/g, '');
  const desc = has(t, LATEST_FIRST);
  const asc = has(t, EARLIEST_FIRST);
  if (desc === asc) return null;
  return desc ? 'desc' : 'asc';
}

function dateKey(v) {
  const m = /(\d{4})\D{1,3}(\d{1,2})(?:\D{1,3}(\d{1,2}))?/.exec(String(v ?? ''));
  return m ? Number(m[1]) * 10000 + Number(m[2]) * 100 + Number(m[3] || 0) : null;
}

// One date per entry, the same member for all: their starts, else their ends.
function entryDates(entries) {
  for (const key of ['start', 'end', 'date']) {
    const dates = entries.map((e) => dateKey(e?.[key]));
    if (dates.every((d) => d !== null)) return dates;
  }
  return null;
}

/**
 * The profile entry of each place of a list shown in `order`: place k holds entry perm[k].
 * Without an order the profile's order; null when the order is asked but the entries' dates
 * cannot tell it.
 */
export function entryPermutation(profile, list, order) {
  const entries = Array.isArray(profile?.[list]) ? profile[list] : [];
  const identity = entries.map((_, i) => i);
  if (!order || entries.length < 2) return identity;
  const dates = entryDates(entries);
  if (!dates) return null;
  const sorted = [...identity].sort((a, b) => dates[a] - dates[b] || a - b);
  return order === 'desc' ? sorted.reverse() : sorted;
}
