// Text and class patterns the scan and the step runner read pages by. Pure: no page access,
// so they can be checked without a browser.

// A form item's own label part, in the class names of the common component libraries.
export const ITEM_LABEL_RE = /formily-item-label|form-item-label|form-item__label|form-item__title|FormItem-label|formItem-label|Form-label|form__label|item-label|field-label|field__label/;
// A form item's boundary: one class name ending in "form-item".
export const ITEM_BOUND_RE = /(?:form-item|formItem|FormItem)$/;
// A control's own display layer, never a title.
export const PLACEHOLDERISH_RE = /placeholder|placeHolder|PlaceHolder|selection-item|select__|select-selection|single-value|prefix|addon|calcEle/;

export const isItemBoundClass = (cls) => String(cls ?? '').split(/\s+/).some((c) => ITEM_BOUND_RE.test(c));

const HEADING_CLASS_RES = [
  /(?:section|module|group|block|card|part|header)[-_]?(?:title|head(?:er)?|name)/i,
  /(?:^|[\s_-])title(?=$|\s)/i,
  /-title(?![a-z0-9])/i,
];
export const isHeadingClass = (cls) => HEADING_CLASS_RES.some((re) => re.test(String(cls ?? '')));

const NOT_HEADING_TEXTS = ['必填', '选填', '非必填', '可选', 'required', 'optional'];
export function headingTextOk(text) {
  const t = String(text ?? '');
  return t.length >= 2 && t.length <= 16 && !NOT_HEADING_TEXTS.includes(t.toLowerCase());
}

// Titles of sections on sites whose styles carry no meaningful class names.
const STRUCTURAL_RE = /^(?:联系方式|求职意向|期望.{0,4}|\S{0,8}(?:信息|经历|经验|背景|情况|成果|技能|能力|证书|奖项|荣誉|作品|论文|专著|著作|出版物|实践|活动|附件|评价|其他))$/;
export const isStructuralHeadingText = (text) => STRUCTURAL_RE.test(String(text ?? ''));

// A section title without its trailing "必填"/"选填".
export const cleanHeading = (text) => String(text ?? '').replace(/\s*(?:必填|选填)$/, '');

// A title without its bracketed notes: "家庭主要成员（请填写父母及兄弟姐妹）" is titled "家庭主要成员".
export const withoutNote = (text) => String(text ?? '').replace(/\s*[（(][^（）()]*[）)]/g, '').trim();

// A label found beside a control, without its required mark and trailing colon.
export function cleanLabel(text) {
  return String(text ?? '').replace(/^[\s*＊]+/, '').replace(/[*＊]\s*$/, '').replace(/[:：]\s*$/, '').trim();
}

const SEARCH_WORDS_RE = /搜索|search|关键字|keyword/i;
export const isSearchText = (text) => SEARCH_WORDS_RE.test(String(text ?? ''));

const REQUIRED_CLASS_RE = /(?:^|[\s-])(?:is-required|required)(?=\s|$)/;
// "asterisk-left"/"asterisk-right" only say where a mark would go, on every item alike.
const ASTERISK_RE = /asterisk(?!-(?:left|right)(?![\w-]))/i;
export const isRequiredClass = (cls) => REQUIRED_CLASS_RE.test(String(cls ?? '')) || ASTERISK_RE.test(String(cls ?? ''));

// A year alone: "选择年份", "请选择年", a label "毕业年份".
const YEAR_ONLY_RE = /^[^月日]*年[^月日]*$/;

// The date format a page asks for, from the input's type or its placeholder; failing those, a
// label that names a year alone ("毕业年份") asks for the year, one that names a date the day.
export function dateFmtOf(type, placeholder, label = '') {
  if (type === 'date') return 'YYYY-MM-DD';
  if (type === 'month') return 'YYYY-MM';
  const p = String(placeholder ?? '');
  if (/y{2,4}\D{0,3}m{1,2}\D{0,3}d{1,2}/i.test(p)) return 'YYYY-MM-DD';
  if (/y{2,4}\D{0,3}m{1,2}/i.test(p)) return 'YYYY-MM';
  if (/y{2,4}/i.test(p)) return 'YYYY';
  if (p.includes('日')) return 'YYYY-MM-DD';
  if (YEAR_ONLY_RE.test(p)) return 'YYYY';
  // Libraries in English name the precision in their placeholders ("Select date", "Select month").
  if (/\b(?:date|day)\b/i.test(p)) return 'YYYY-MM-DD';
  if (/\byear\b/i.test(p) && !/\bmonth\b/i.test(p)) return 'YYYY';
  if (!/[年月日]|date|day|month|year/i.test(p) && /年份?$/.test(cleanLabel(label))) return 'YYYY';
  // A label that names a date ("开始日期", "可到岗日期") asks for the day, as a date picker holds it.
  if (!/[年月日]|date|day|month|year/i.test(p) && /日期$/.test(cleanLabel(label))) return 'YYYY-MM-DD';
  return 'YYYY-MM';
}

// A numbered section title: "实习经历-2", "实习经历 #1", "第 2 段 实习经历" style titles.
const NUMBERED_DASH_RE = /^(.*\S)\s*[-－—#]\s*(\d{1,2})(?=\s|$)/;
const NUMBERED_ORDINAL_RE = /^(.*\S)\s*第\s*(\d{1,2})\s*[段条项]/;
export function splitNumberedTitle(title) {
  const t = String(title ?? '');
  const m = NUMBERED_DASH_RE.exec(t) || NUMBERED_ORDINAL_RE.exec(t);
  return m ? { base: m[1], num: Number(m[2]) } : { base: t, num: null };
}

export const EXPAND_TEXTS = ['展开', '展开更多', '展开全部', '显示更多', '查看更多', '更多信息'];
const ADD_TEXT_RE = /^[+＋]?\s*(?:添加|新增|增加|继续添加)/;
const SAVE_LIKE_RE = /保存|提交|确定|确认|下一步|完成|submit|save|next/i;
export const isSaveLike = (text) => SAVE_LIKE_RE.test(String(text ?? ''));
export function isAddText(text) {
  const t = String(text ?? '');
  return t.length <= 12 && ADD_TEXT_RE.test(t) && !isSaveLike(t);
}
// A button that reads "+" alone adds a row; beside an input it steps a number instead.
export const isBarePlus = (text) => /^[+＋]$/.test(String(text ?? '').trim());
const ICON_ADD_RES = [/(?:^|[\s_-])(?:add|plus|create|edit|tianjia)(?=$|[\s_-])/i, /__(?:add|edit|plus)(?![a-z0-9])/i, /添加|新增/];
export const namesAddAction = (text) => ICON_ADD_RES.some((re) => re.test(String(text ?? '')));

const EMPTY_STATE_RE = /^(?:暂无|还没有|尚未|未添加|没有|点击|请添加|no data|empty)/i;
export const isEmptyStateText = (text) => EMPTY_STATE_RE.test(String(text ?? '').trim());
