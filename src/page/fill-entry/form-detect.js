// Whether a page looks like an application form, which decides whether the fill button shows.

export const FILLABLE_SEL = 'input:not([type=hidden]):not([type=submit]):not([type=button])'
  + ':not([type=checkbox]):not([type=radio]):not([type=file]):not([type=password]), textarea, select';

const FORM_PATH_RE = /apply|application|resume|\/cv|投递|申请|简历|信息填写|完善/i;
const SEARCH_WORDS = ['search', '搜索', 'keyword'];
const MIN_FIELDS = 3;

function isSearchBox(el) {
  const clue = [el.id, el.getAttribute('name'), el.getAttribute('placeholder')]
    .map((v) => v || '').join(' ').toLowerCase();
  return SEARCH_WORDS.some((w) => clue.includes(w));
}

export function looksLikeForm(doc, pathname) {
  let path = pathname;
  try {
    path = decodeURIComponent(pathname);
  } catch {
    // keep the raw path
  }
  if (FORM_PATH_RE.test(path)) return true;
  let count = 0;
  for (const el of doc.querySelectorAll(FILLABLE_SEL)) {
    if (el.disabled || el.readOnly || isSearchBox(el)) continue;
    if (++count >= MIN_FIELDS) return true;
  }
  return false;
}
