// Label tests shared by classification, annotation and the planner's hard rules.
import {
  OPEN_QUESTION_WORDS, OTHER_PERSON_WORDS, OTHER_PERSON_SCOPES, PERSON_LISTS, THING_NAME_WORDS, NUMBERING_WORDS, NUMBERING_KEYS,
  SECTIONS,
} from './schema.js';

export function norm(s) {
  return String(s ?? '').replace(/[\s:：*＊]/g, '').toLowerCase();
}

export function lower(s) {
  return String(s ?? '').toLowerCase();
}

export function containsAny(text, words) {
  const t = lower(text);
  return words.some((w) => t.includes(w));
}

// The field's text: its label, or its placeholder when the label is empty.
export function fieldText(field) {
  const label = String(field?.label ?? '');
  return label.trim() ? label : String(field?.placeholder ?? '');
}

const UNDERSTAND_RE = /对[\s\S]{0,6}?的?(?:理解|看法|认识)/;

export function isFreeTextQuestion(field) {
  const label = String(field?.label ?? '');
  if (containsAny(label, OPEN_QUESTION_WORDS) || UNDERSTAND_RE.test(label)) return true;
  const kind = field?.kind;
  const t = label.trim();
  return (kind === 'text' || kind === 'textarea') && t.length > 8 && /[?？]$/.test(t);
}

export function isOtherPersonLabel(text) {
  return containsAny(text, OTHER_PERSON_WORDS);
}

export function isThingNameLabel(text) {
  return containsAny(text, THING_NAME_WORDS);
}

export function isNumberingLabel(text) {
  return containsAny(text, NUMBERING_WORDS) || /\b(?:no|id)\b/i.test(String(text ?? ''));
}

const ID_NUMBER_WORDS = ['证件号码', '身份证'];

// A numbering label ("证书编号") that does not ask for an identity document's number.
export function isRecordNumberLabel(text) {
  return isNumberingLabel(text) && !containsAny(text, ID_NUMBER_WORDS);
}
const OTHER_PERSON_EXCLUDED = ['phone', 'email', 'gender', 'birth', 'political', 'idcard'];

// Which of the person's keys a label rules out ("学历证书编号" is not the degree).
// The label is read once; the returned test answers per key.
export function exclusionsFor(label) {
  const t = lower(label);
  const numbering = isRecordNumberLabel(t);
  const otherPerson = isOtherPersonLabel(t);
  const thingName = isThingNameLabel(t);
  const web = containsAny(t, ['邮箱', 'email', 'e-mail', '网址', '主页', 'url']);
  const certificate = containsAny(t, ['证书', '认证', '验证']);
  const code = t.includes('代码');
  const place = containsAny(t, ['地址', '住址']);
  return (key) => {
    if (numbering && !NUMBERING_KEYS.includes(key)) return true;
    switch (key) {
      case 'name':
      case 'english_name':
        return otherPerson || thingName;
      case 'address':
        return web;
      // "现居住地址" asks for the address, not the city.
      case 'city':
        return place;
      case 'degree':
        return certificate;
      case 'school':
        return code;
      default:
        return otherPerson && OTHER_PERSON_EXCLUDED.includes(key);
    }
  };
}

export function excluded(key, label) {
  return exclusionsFor(label)(key);
}

/** The list of other people a label names ("紧急联系人电话": emergency), or null. */
export function otherPersonScope(text) {
  const hit = OTHER_PERSON_SCOPES.find(({ words }) => containsAny(text, words));
  return hit ? hit.list : null;
}

/**
 * The list a field belongs to: its section's, unless that is one list of other people and the
 * label names another ("紧急联系人姓名" under 家庭情况 is the emergency contact's).
 */
export function fieldListOf(section, text) {
  const list = sectionListOf(section);
  if (!PERSON_LISTS.includes(list)) return list;
  return otherPersonScope(text) || list;
}

// The list a section title belongs to, or null.
export function sectionListOf(title) {
  const t = lower(title);
  if (!t) return null;
  for (const [list, { title: words }] of Object.entries(SECTIONS)) {
    if (words.some((w) => t.includes(w))) return list;
  }
  return null;
}
