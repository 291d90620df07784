// A label that names a family member ("母亲姓名", "父亲工作单位") asks for that member's entry,
// whatever the label's place among the section's fields.
import { isPlainObject } from './profile.js';

// Words for one relation; the first is how a profile usually writes it.
const RELATIONS = [
  ['父亲', '爸爸'], ['母亲', '妈妈'], ['配偶', '爱人', '丈夫', '妻子'],
  ['哥哥'], ['姐姐'], ['弟弟'], ['妹妹'], ['爷爷', '祖父'], ['奶奶', '祖母'], ['外公', '外祖父'], ['外婆', '外祖母'],
];
const FAMILY_REF_RE = /^family\[(\d+)\]\.([a-z_]+)$/;

const relationOf = (text) => RELATIONS.find((words) => words.some((w) => String(text ?? '').includes(w))) || null;

/**
 * The reference a family field takes when its label names a relation: that relation's entry in
 * the profile; null when the profile has no such member; `ref` itself for other fields.
 */
export function relationRef(ref, label, profile) {
  const m = FAMILY_REF_RE.exec(String(ref ?? ''));
  const named = m && relationOf(label);
  if (!named) return ref;
  const list = isPlainObject(profile) && Array.isArray(profile.family) ? profile.family : [];
  const i = list.findIndex((e) => isPlainObject(e) && relationOf(e.relation) === named);
  return i < 0 ? null : `family[${i}].${m[2]}`;
}
