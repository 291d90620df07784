// Classifying one form field to a profile reference.
import { SELF_KEYS, SECTIONS, OTHER_PERSON_WORDS, PERSON_LISTS } from './schema.js';
import {
  norm, lower, containsAny, fieldText, isFreeTextQuestion, isOtherPersonLabel, exclusionsFor,
  otherPersonScope, fieldListOf,
} from './labels.js';
import { dateRoleBase } from './annotate.js';

const normalisedTables = new WeakMap();

function normalised(table) {
  let rows = normalisedTables.get(table);
  if (!rows) {
    rows = Object.entries(table).map(([key, words]) => [key, words.map(norm)]);
    normalisedTables.set(table, rows);
  }
  return rows;
}

// The key whose word fits the text best: an exact label beats any containment and a
// longer word beats a shorter one; on a tie the earlier key and word win.
export function bestKey(text, table, isExcluded) {
  const l = norm(text);
  if (!l) return null;
  let best = null;
  for (const [key, words] of normalised(table)) {
    if (isExcluded && isExcluded(key)) continue;
    for (const w of words) {
      let score = 0;
      if (l === w) score = 100 + w.length;
      else if (l.includes(w)) score = w.length;
      if (score > 0 && (!best || score > best.score)) best = { key, word: w, exact: l === w, score };
    }
  }
  return best;
}

function withoutFirstOtherPersonWord(text) {
  const t = lower(text);
  const w = OTHER_PERSON_WORDS.find((word) => t.includes(word));
  if (!w) return t;
  const i = t.indexOf(w);
  return t.slice(0, i) + t.slice(i + w.length);
}

function result(ref, confidence, scope, freeText = false) {
  return { ref, confidence, freeText, scope };
}

const SCORE_WORDS = ['成绩', '分数', '得分', '考试成绩'];
// Keys of the person's own that no entry of a list carries: a label naming one inside a list
// section of their own is still theirs (外语水平 under 教育经历, 意向城市 under 实习与求职意向);
// never inside a list of other people.
const OWN_IN_LISTS = ['english_level', 'english_score', 'expected_city', 'expected_position', 'expected_salary', 'availability'];

// "预计毕业…" asks when the person will graduate: the highest degree's graduation, in an
// education section too (an entry's own dates are its start and end).
const EXPECTED_GRADUATION_RE = /预计毕业/;

function entryRef(field, list, text) {
  if (list === 'education' && EXPECTED_GRADUATION_RE.test(text) && !field.dateGroup) {
    return result('graduation', SELF_KEYS.graduation.map(norm).includes(norm(text)) ? 'high' : 'medium', 'self');
  }
  const keys = SECTIONS[list].keys;
  const best = bestKey(text, keys) || bestKey(withoutFirstOtherPersonWord(text), keys);
  if (!best) {
    const own = PERSON_LISTS.includes(list) ? null : selfRef(field);
    return own?.ref && OWN_IN_LISTS.includes(own.ref) && own.confidence !== 'low' ? own : result(null, 'low', list);
  }
  // All inputs of a "就读时间" range carry one label; the position decides.
  const key = dateRoleBase(field.dateGroup?.role) || best.key;
  const idx = Number.isInteger(field.entryIndex) && field.entryIndex >= 0 ? field.entryIndex : 0;
  return result(`${list}[${idx}].${key}`, best.exact ? 'high' : 'medium', list);
}

function selfRef(field) {
  const label = String(field.label ?? '');
  const placeholder = String(field.placeholder ?? '');
  const labelRules = exclusionsFor(label);
  let best = bestKey(label, SELF_KEYS, labelRules);
  let fromPlaceholder = false;
  if (!best && placeholder) {
    best = bestKey(placeholder, SELF_KEYS, exclusionsFor(placeholder));
    fromPlaceholder = true;
  }
  if (!best) return result(null, 'low', 'self');
  if (label.trim() && labelRules(best.key)) return result(null, 'low', 'self');
  const confidence = fromPlaceholder ? 'low' : best.exact ? 'high' : 'medium';
  return result(best.key, confidence, 'self');
}

export function classifyField(field) {
  const f = field || {};
  if (isFreeTextQuestion(f)) return result(null, 'high', 'question', true);
  if (f.hidden) return result(null, 'high', 'hidden');
  // A bare "成绩" right after the English level is that level's score.
  if (f.afterLevel && SCORE_WORDS.includes(norm(f.label))) return result('english_score', 'medium', 'self');
  const text = fieldText(f);
  let list = fieldListOf(f.section, text);
  if (!list && isOtherPersonLabel(text)) {
    list = otherPersonScope(text);
    // Somebody else's data is never filled from the person's own keys.
    if (!list) return result(null, 'low', 'other-person');
  }
  if (list) return entryRef(f, list, text);
  return selfRef(f);
}
