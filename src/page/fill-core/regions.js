// Walking a cascader level by level from one profile text ("浙江省杭州市", "江苏苏州", "上海"):
// each level takes the option whose name begins what is left of the text, with or without the
// suffixes 省/市/自治区/特别行政区 on either side. Nothing is added that the text does not say,
// except the one child a municipality lists below itself ("上海市/上海市", "上海/市辖区").

// Longest first: "自治区" before "区".
const SUFFIXES = ['特别行政区', '维吾尔自治区', '壮族自治区', '回族自治区', '自治区', '自治州', '地区', '省', '市', '盟', '区', '县'];
// A level that only stands in for a municipality's own city.
const FILLERS = ['市辖区', '市辖县', '县'];
// Separators a profile may write between the levels.
const SEPARATORS_RE = /[\s/／>＞、,，·-]+/g;

// Keys whose value names a place level by level.
export const REGION_KEYS = ['hukou', 'native_place', 'city'];

export const regionText = (s) => String(s ?? '').normalize('NFKC').replace(SEPARATORS_RE, '');

/** A region name without its administrative suffix ("杭州市" → "杭州"); short names stay whole. */
export function regionCore(name) {
  const n = regionText(name);
  const s = SUFFIXES.find((x) => n.endsWith(x) && n.length - x.length >= 2);
  return s ? n.slice(0, -s.length) : n;
}

// What is left of `rest` once `option` names its beginning; null when it does not.
function consume(rest, option) {
  const o = regionText(option);
  if (!o) return null;
  const core = regionCore(o);
  if (rest.startsWith(o) && core !== o) return rest.slice(o.length);
  if (!rest.startsWith(core)) return null;
  // A short name ("浙江") in the options, a full one ("浙江省杭州市") in the profile.
  const after = rest.slice(core.length);
  const suffix = SUFFIXES.find((x) => after.startsWith(x));
  return suffix ? after.slice(suffix.length) : after;
}

const isSoleChildOf = (options, previous) => options.length === 1 && previous !== undefined
  && (FILLERS.includes(regionText(options[0])) || regionCore(options[0]) === regionCore(previous));

/**
 * One level of the walk: of `options` (texts), the one that names the beginning of `rest`
 * (the longest such name; two different names of one length choose nothing), or the only child
 * a municipality `previous` lists below itself. Resolves to { option, rest } or null.
 */
export function regionStep(rest, options, previous) {
  const r = regionText(rest);
  const opts = Array.isArray(options) ? options.map((o) => String(o ?? '').trim()).filter(Boolean) : [];
  let best = null;
  let tie = false;
  if (r) {
    for (const option of opts) {
      const left = consume(r, option);
      if (left === null) continue;
      const used = r.length - left.length;
      if (!best || used > best.used) {
        best = { option, rest: left, used };
        tie = false;
      } else if (used === best.used && regionCore(option) !== regionCore(best.option)) {
        tie = true;
      }
    }
  }
  if (best && !tie) return { option: best.option, rest: best.rest };
  if (isSoleChildOf(opts, previous)) return { option: opts[0], rest: r };
  return null;
}

/**
 * Whether the path (texts, level by level) is what the walk may choose for `value`: every level
 * names the next part of the text or is a municipality's only child, and it names at least one.
 * Text left over belongs to levels the control does not have (a street after the district).
 */
export function regionPathOf(value, path) {
  if (!Array.isArray(path) || !path.length) return false;
  let rest = regionText(value);
  let named = false;
  for (let i = 0; i < path.length; i++) {
    const left = rest ? consume(rest, path[i]) : null;
    if (left !== null) {
      rest = left;
      named = true;
    } else if (!(i > 0 && (FILLERS.includes(regionText(path[i])) || regionCore(path[i]) === regionCore(path[i - 1])))) {
      return false;
    }
  }
  return named;
}
