// Section headings and the section an element lies in.
import {
  ITEM_LABEL_RE, isHeadingClass, headingTextOk, isStructuralHeadingText, cleanHeading,
} from './patterns.js';
import { FIELD_SEL, clsOf, collapse, isOwn, holdsField, indexAtOrBefore } from './dom.js';
import { paneTitles, mergeInOrder } from './panes.js';

const CANDIDATE_SEL = 'h1, h2, h3, h4, [class*="title"], [class*="Title"], [class*="header"], div, span, p';

function fieldsIn(el) {
  return el ? el.querySelectorAll(FIELD_SEL).length : 0;
}

function qualifies(el) {
  // Cheap tests first: the text length decides for almost every element.
  const text = collapse(el.textContent);
  if (!headingTextOk(text)) return null;
  const isH = /^H[1-4]$/.test(el.tagName);
  const cls = clsOf(el);
  const byClass = isHeadingClass(cls);
  const structural = !isH && !byClass && el.childElementCount === 0 && isStructuralHeadingText(text.replace(/\s+/g, ''));
  if (!isH && !byClass && !structural) return null;
  if (isOwn(el) || holdsField(el) || el.closest('label')) return null;
  if (ITEM_LABEL_RE.test(cls) || ITEM_LABEL_RE.test(clsOf(el.parentElement))) return null;
  if (structural) {
    if (fieldsIn(el.nextElementSibling) < 2) return null;
    if (el.closest('[class*="form-item"], [class*="formItem"], [class*="FormItem"]')) return null;
  }
  const shown = collapse(el.innerText || text);
  return headingTextOk(shown) ? shown : null;
}

/**
 * Every qualifying heading of the page in document order, as { el, text }, with the titles of
 * tab panes and panels (`pane` true: they head only what lies inside them).
 */
export function collectHeadings(root = document.body) {
  const out = [];
  if (!root) return out;
  for (const el of root.querySelectorAll(CANDIDATE_SEL)) {
    const text = qualifies(el);
    if (text) out.push({ el, text });
  }
  const panes = paneTitles(root).map((p) => ({ ...p, pane: true }));
  return panes.length ? mergeInOrder(out, panes) : out;
}

/** The heading an element lies under: the last before it, where a pane's title heads only its pane. */
export function headingEntryOf(el, headings) {
  let at = indexAtOrBefore(headings, el, (x) => x.el);
  while (at >= 0 && headings[at].pane && !headings[at].el.contains(el)) at--;
  return at >= 0 ? headings[at] : null;
}

/** The section of an element: its marked dialog's section, else the heading it lies under. */
export function headingOf(el, headings = collectHeadings()) {
  const marked = el.closest?.('[data-zindle-sec]');
  if (marked) return marked.getAttribute('data-zindle-sec');
  const h = headingEntryOf(el, headings);
  return h ? cleanHeading(h.text) : '';
}
