// How many entries of a list a page already shows, read from labels that occur
// once per entry. Start and end dates occur twice and mark nothing.
import { norm } from './labels.js';

export const SEGMENT_MARKERS = {
  education: [
    ['学校', '学校名称', '院校', '院校名称', '毕业院校', '就读院校', 'school'],
    ['专业', '专业名称', '所学专业', 'major'],
    ['学历', '学位', '最高学历', 'degree'],
    ['学院', '院系', '所在院系', 'college'],
  ],
  internships: [
    ['公司', '公司名称', '单位', '单位名称', '实习单位', '实习公司', '工作单位', 'company'],
    ['职位', '职位名称', '岗位', '岗位名称', '职务', '实习岗位', 'title'],
  ],
  projects: [
    ['项目', '项目名称'],
    ['项目角色', '角色', '担任角色', '项目职务'],
  ],
  awards: [['奖项', '奖项名称', '获奖名称', '荣誉名称']],
  competitions: [['竞赛', '竞赛名称', '比赛名称']],
  certificates: [['证书', '证书名称']],
  languages: [
    ['语种', '语言', '外语语种', '语言类型'],
    ['英语等级证书', '外语等级', '语言等级', '掌握程度', '熟练程度'],
  ],
  papers: [['论文名称', '论文题目', '著作名称', '题目']],
  family: [
    ['姓名', '成员姓名', '家庭成员姓名'],
    ['与本人关系', '关系', '称谓'],
  ],
};

const markerSets = Object.fromEntries(
  Object.entries(SEGMENT_MARKERS).map(([list, sets]) => [list, sets.map((s) => new Set(s.map(norm)))]),
);

function buttonList(addButtons) {
  if (Array.isArray(addButtons)) return addButtons.filter(Boolean);
  return addButtons && typeof addButtons === 'object' ? Object.values(addButtons).filter(Boolean) : [];
}

// The fields that belong to the button: its section, or the run of fields from
// the previous add button up to this one (an add button ends its entries).
function regionOf(fields, button, addButtons) {
  // The scan read which fields lie in the entries the list shows.
  if (Array.isArray(button.area)) {
    const ids = new Set(button.area);
    return fields.filter((f) => f && ids.has(f.id));
  }
  if (button.sec) return fields.filter((f) => f && String(f.section ?? '') === button.sec);
  if (!button.afterId) return null;
  const pos = (id) => fields.findIndex((f) => f && f.id === id);
  const end = pos(button.afterId);
  if (end < 0) return null;
  let start = -1;
  for (const other of buttonList(addButtons)) {
    if (other === button || !other.afterId) continue;
    const p = pos(other.afterId);
    if (p < end && p > start) start = p;
  }
  return fields.slice(start + 1, end + 1);
}

// The number of entries shown, or null when it cannot be told.
export function countSegments(fields, button, addButtons, list) {
  if (!Array.isArray(fields) || !button) return null;
  const region = regionOf(fields, button, addButtons);
  if (region === null) return null;
  // Entries edited in a dialog show as cards, not fields: the scan counts those.
  if (region.length === 0) return Number.isInteger(button.cards) ? button.cards : 0;
  const sets = markerSets[list] || [];
  if (!sets.length && !Array.isArray(button.area)) return null;
  let count = 0;
  for (const set of sets) {
    const n = region.filter((f) => set.has(norm(f.label))).length;
    if (n > count) count = n;
  }
  // Entries the structure showed count even when their labels mark nothing.
  if (count === 0 && Array.isArray(button.area) && Number.isInteger(button.cards)) return button.cards;
  return count === 0 ? null : count;
}
