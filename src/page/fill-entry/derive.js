// The profile as the fill uses it: filling hints removed, and the simple per-person keys that the
// profile keeps only inside its lists (education, English) copied to the top level.

const HINT_PREFIX = '【填';
const DEGREE_RANK = {
  博士后: 6, 博士: 5, 硕士: 4, 研究生: 4, 本科: 3, 学士: 3, 大专: 2, 专科: 2, 高中: 1,
};
const FROM_EDUCATION = ['degree', 'school', 'major', 'gpa'];

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isEmpty = (v) => v === undefined || v === null || v === '';

// A value that begins with "【填" is a hint shown to the user and counts as not filled. Only object
// members are dropped; inside lists such strings stay as they are.
export function withoutHints(value) {
  if (Array.isArray(value)) return value.map(withoutHints);
  if (!isObject(value)) return value;
  const out = {};
  for (const [key, v] of Object.entries(value)) {
    if (typeof v === 'string' && v.startsWith(HINT_PREFIX)) continue;
    out[key] = withoutHints(v);
  }
  return out;
}

const rank = (block) => DEGREE_RANK[String(block.degree ?? '').trim()] ?? 0;

// The education block with the highest degree; the earliest one among equals.
function topEducation(education) {
  let best = null;
  for (const block of Array.isArray(education) ? education : []) {
    if (isObject(block) && (best === null || rank(block) > rank(best))) best = block;
  }
  return best;
}

function internshipSummary(internships) {
  return internships
    .filter(isObject)
    .map((item) => [item.company, item.role].filter((v) => !isEmpty(v)).join(' · '))
    .filter((line) => line !== '')
    .join('；');
}

/** The derived profile: anything but an object counts as the empty object. */
export function deriveProfile(profile) {
  const clean = withoutHints(isObject(profile) ? profile : {});
  const out = { ...clean };
  const setIfEmpty = (key, value) => {
    if (isEmpty(out[key]) && !isEmpty(value)) out[key] = value;
  };
  const education = topEducation(clean.education);
  if (education) for (const key of FROM_EDUCATION) setIfEmpty(key, education[key]);
  const english = Array.isArray(clean.english)
    ? clean.english.find((b) => isObject(b) && !isEmpty(b.type))
    : undefined;
  if (english) {
    setIfEmpty('english_level', english.type);
    setIfEmpty('english_score', english.score);
  }
  if (isEmpty(out.internship) && Array.isArray(clean.internships)) {
    setIfEmpty('internship', internshipSummary(clean.internships));
  }
  return out;
}
