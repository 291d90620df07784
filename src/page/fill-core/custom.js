// The user's own question-and-answer entries, matched by name.
import { CUSTOM_SYN } from './schema.js';
import { fieldText, isFreeTextQuestion } from './labels.js';
import { customEntries } from './profile.js';

export { customEntries };

// "请输入您的驾照：" and "驾照" are the same name.
export function customNorm(text) {
  return String(text ?? '')
    .normalize('NFKC')
    .replace(/\(\s*必填\s*\)/g, '')
    .replace(/请填写|请输入|请选择|请选|请填|请补充|请提供/g, '')
    .replace(/您的|你的/g, '')
    .replace(/的/g, '')
    .replace(/[\s:：*＊]/g, '')
    .toLowerCase();
}

const SYN_SETS = CUSTOM_SYN.map((group) => new Set(group.map(customNorm)));

function synonyms(a, b) {
  return SYN_SETS.some((set) => set.has(a) && set.has(b));
}

export function customMatch(field, profile) {
  if (!field || isFreeTextQuestion(field)) return null;
  const label = customNorm(fieldText(field));
  if (!label) return null;
  const entries = customEntries(profile);
  const names = entries.map((e) => customNorm(e.name));
  let i = names.indexOf(label);
  if (i >= 0) return { ref: `custom[${i}].value`, confidence: 'high', name: entries[i].name };
  i = names.findIndex((n) => synonyms(n, label));
  if (i >= 0) return { ref: `custom[${i}].value`, confidence: 'low', name: entries[i].name };
  return null;
}
