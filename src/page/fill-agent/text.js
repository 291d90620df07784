// Text helpers every comparison of the agent goes through. Pure: no page access.

/** NFKC, every white space removed, lower case. */
export function norm(s) {
  return String(s ?? '').normalize('NFKC').replace(/\s+/g, '').toLowerCase();
}

export const collapse = (s) => String(s ?? '').replace(/\s+/g, ' ').trim();

export const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/** The first `n` characters (code points, so a cut never splits a character). */
export const cut = (s, n) => [...String(s ?? '')].slice(0, n).join('');

// The agent never clicks or types anything that reads like submitting or saving.
const SUBMIT_RE = /提交|投递|申请|下一步|保存|确定|confirm|submit|save|next|apply/i;
export const readsLikeSubmit = (text) => SUBMIT_RE.test(String(text ?? ''));

/** The value as one text: a list is joined by "、". */
export const valueText = (v) => (Array.isArray(v) ? v.map((x) => String(x ?? '').trim()).filter(Boolean).join('、') : String(v ?? ''));
