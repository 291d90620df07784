// Hard rules: reasons why a reference must not go into a field, whoever proposed it.
// A rule can only keep a field empty.
import { VALUE_HINTS, SECTIONS, PERSON_LISTS } from './schema.js';
import {
  norm, containsAny, fieldText, isFreeTextQuestion, isOtherPersonLabel, isRecordNumberLabel,
  excluded, fieldListOf,
} from './labels.js';
import { resolveRef, leafKey, present, isDateValue } from './profile.js';
import { isDateish, dateRoleBase } from './annotate.js';
import { uninformative, synGroupOf } from './values.js';

const LIST_REF_RE = /^([A-Za-z0-9_-]+)\[(\d+)\]\.([A-Za-z0-9_-]+)$/;
const SINGLE_REF_RE = /^[A-Za-z0-9_-]+$/;

// { list, index, key } of "education[1].school", or null.
export function parseListRef(ref) {
  const m = typeof ref === 'string' ? LIST_REF_RE.exec(ref) : null;
  return m ? { list: m[1], index: Number(m[2]), key: m[3] } : null;
}

// Index of the first bracketed index anywhere in the reference, or null.
function refIndex(ref) {
  const m = /\[(\d+)\]/.exec(String(ref ?? ''));
  return m ? Number(m[1]) : null;
}

const AREA_CODE_RE = /区号|国家.?地区|国际.?代码|国家代码|country\s*code|calling\s*code/i;

export function isAreaCodeLabel(text) {
  return AREA_CODE_RE.test(String(text ?? ''));
}

// An unlabelled choice whose options name an enumeration's values ("男"/"女").
function optionsSpeakFor(leaf, options) {
  const hints = VALUE_HINTS[leaf];
  if (!hints || !Array.isArray(options) || options.length === 0) return false;
  const words = Object.values(hints).flat();
  return options.some((o) => {
    const t = String(o ?? '').toLowerCase();
    return words.some((w) => t.includes(w));
  });
}

const CHOICE_KINDS = ['select_popup', 'native_select', 'cascader', 'radio'];
const TYPED_KEYS = ['phone', 'email', 'idcard', 'name', 'english_name', 'qq', 'wechat', 'postcode', 'address'];
const RANK_RE = /排名|排序|满绩|满分|总人数|位次|base(?![A-Za-z0-9_])/i;
const DESC_WORDS = ['描述', '内容', '介绍', '简介', '说明'];
const DESC_LEAVES = ['desc', 'content', 'intro', 'evaluation', 'duty', 'note', 'summary'];
const NOTE_WORDS = ['情况说明', '补充说明', '其他说明', '其它说明', '附加说明', '备注'];
const EXPERIENCE_WORDS = ['工作内容', '实习内容', '项目内容', '经历描述', '职责', '描述', '主要工作', '工作业绩'];
const DATE_KEYS = ['date', 'year', 'birth', 'graduation', 'grad_date'];
const GRADUATION_RE = /毕业(?:时间|日期|年份|年月|年|月)|预计毕业/;
const ENROL_RE = /入学(?:时间|日期|年份|年月|年|月)/;
const TITLE_RE = /职称|专业技术(?:职务|资格|等级)|技术职务|职业资格等级|技术等级/;
const TITLE_LEAVES = ['title_name', 'professional_title', 'pro_title'];
const INTERN_RE = /实习|intern/i;
const TYPE_END_RE = /(?:类型|形式|方式|性质|类别)$/;
const TYPE_LEAF_RE = /(?:type|kind|form|mode|category)$/;
const AI_RE = /(?<![A-Za-z])ai(?![A-Za-z])|人工智能|大模型|aigc/i;
const AI_LEAVES = ['skills', 'specialty', 'hobby', 'evaluation', 'english_level'];
const NUMBER_KEY_RE = /(?:number|no|phone|code)$/;

// The rules in order; the first that applies gives its reason, none gives "".
export function hardRuleConflict(field, ref, profile) {
  const f = field || {};
  const L = fieldText(f);
  const LP = `${f.label ?? ''} ${f.placeholder ?? ''}`;
  const leaf = leafKey(ref);
  const listRef = parseListRef(ref);
  const single = typeof ref === 'string' && SINGLE_REF_RE.test(ref);
  const secList = fieldListOf(f.section, L);
  const secText = String(f.section ?? '');
  const hasProfile = profile !== null && profile !== undefined;
  const value = hasProfile ? resolveRef(profile, ref) : undefined;

  if (f.hidden) return '隐藏字段';
  if (isFreeTextQuestion(f)) return '开放题';
  if (/^custom\[\d+\]\.value$/.test(String(ref ?? ''))) {
    // The entry's name already matched the label; only its value's shape can disagree.
    return f.kind === 'date' && present(value) && !isDateValue(value) ? '非日期值不能填进日期框' : '';
  }
  if (uninformative(f) && !optionsSpeakFor(leaf, f.options)) {
    return '标签只有「请选择」之类，看不出是什么字段';
  }
  if (CHOICE_KINDS.includes(f.kind) && TYPED_KEYS.includes(leaf)
      && (single || (listRef && PERSON_LISTS.includes(listRef.list)))) {
    return `下拉框（多半是区号/类型）不能放${leaf}`;
  }
  if (isAreaCodeLabel(LP) && leaf !== 'phone_cc') return '区号字段';
  if (leaf === 'english_score' && hasProfile) {
    // "六级分数" holds a CET-6 score only.
    const asked = synGroupOf('english_level', L);
    if (asked && asked !== synGroupOf('english_level', resolveRef(profile, 'english_level'))) return `${asked} 的分数，档案的英语等级不同`;
  }
  if (containsAny(L, ['是否', '有无', '是不是', '有没有'])) return '是/否问题';
  if (RANK_RE.test(L) && !leaf.includes('rank') && !leaf.includes('base')) return `排名/满分类≠${leaf}`;
  if (L.includes('职责') && leaf === 'role') return '职责≠职务';
  if (containsAny(L, DESC_WORDS) && !DESC_LEAVES.some((w) => leaf.includes(w))) return `描述类字段≠${leaf}`;
  const nL = norm(L);
  if ((containsAny(nL, NOTE_WORDS) || nL === '说明') && !containsAny(nL, EXPERIENCE_WORDS)
      && ['desc', 'duty', 'content'].includes(leaf)) {
    return '说明/备注类标签不一定是经历描述';
  }
  const group = f.dateGroup;
  const roleBase = dateRoleBase(group?.role);
  if (group && roleBase) {
    const index = refIndex(ref);
    if (leaf !== roleBase || index === null || index !== group.idx) {
      return `起止成对的日期框：这里应是第 ${group.idx + 1} 段的 ${roleBase}`;
    }
  }
  if (group && ['year', 'month', 'day'].includes(group.role)) {
    if (!DATE_KEYS.includes(leaf)) return `单日期拆框（年/月/日）：这里应填日期键，不是 ${leaf}`;
    const index = refIndex(ref);
    if (index !== null && index !== group.idx) return `单日期拆框：这里应是第 ${group.idx + 1} 条的日期`;
  }
  if (!group && GRADUATION_RE.test(L) && !['end', 'graduation', 'grad_date'].includes(leaf)) {
    return `毕业时间≠${leaf}`;
  }
  if (ENROL_RE.test(L) && leaf !== 'start') return `入学时间≠${leaf}`;
  if (f.linkedName) return '名称与 ID/代码联动（多半由下拉带出）';
  if (hasProfile && present(value) && isDateValue(value) && !isDateish(f)) return '日期不能填进非日期字段';
  if (hasProfile && present(value) && !isDateValue(value) && f.kind === 'date') return '非日期值不能填进日期框';
  if (TITLE_RE.test(L) && !TITLE_LEAVES.includes(leaf)) {
    return `职称≠${listRef ? `${listRef.list}.${leaf}` : leaf}`;
  }
  if (listRef?.list === 'internships' && L.includes('工作') && !INTERN_RE.test(L) && !INTERN_RE.test(secText)) {
    return '工作经历≠实习经历';
  }
  if (listRef && L.includes('实习') && !L.includes('工作')
      && !['internships', 'work', 'projects'].includes(listRef.list)) {
    return `实习字段≠${listRef.list}`;
  }
  if (TYPE_END_RE.test(nL) && !TYPE_LEAF_RE.test(leaf)) return `类型字段≠${leaf}`;
  if ((AI_RE.test(L) || AI_RE.test(secText)) && AI_LEAVES.includes(leaf)) return `AI 工具/技能≠${leaf}`;

  const otherPerson = isOtherPersonLabel(L);
  const personSection = PERSON_LISTS.includes(secList);
  if (single) {
    if (otherPerson || personSection) return '别人的信息≠本人';
    if (excluded(ref, L)) return `标签排除「${ref}」`;
    if (ref === 'city' && containsAny(L, ['意向', '期望', '目标', '希望'])) return '意向城市≠现居城市';
    if (ref === 'expected_city' && containsAny(L, ['现居', '当前', '居住', '现住', '所在'])) {
      return '现居城市≠意向城市';
    }
    return '';
  }
  if (!listRef) return '';
  const { list, index, key } = listRef;
  if (PERSON_LISTS.includes(list) && !otherPerson && !personSection) return `本人字段≠${list}`;
  if (list === 'internships' && secText.trim() && !INTERN_RE.test(secText) && /工作|work|职业/i.test(secText)) {
    return '工作经历≠实习经历';
  }
  if (secList && list !== secList && Object.prototype.hasOwnProperty.call(SECTIONS, list)) {
    return `分区是${secList}，不是${list}`;
  }
  // A highest-degree block stands for the highest entry, whatever its place in the list.
  if (secList === list && f.entryIndexReliable !== false && !f.highest) {
    const ei = Number.isInteger(f.entryIndex) ? f.entryIndex : 0;
    if (index !== ei) return `条目序号不符（第 ${ei + 1} 段 ≠ ${list}[${index}]）`;
  }
  if (isRecordNumberLabel(L) && !NUMBER_KEY_RE.test(key)) {
    return `编号类标签≠${key}`;
  }
  return '';
}
