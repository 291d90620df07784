// The user's identity and contact data never reach the model: such tasks are decided by the
// rules alone, and every text of a step request is masked. Pure.

const IDENTITY_LEAVES = ['name', 'full_name', 'fullname', 'english_name', 'phone', 'mobile', 'tel', 'telephone', 'email',
  'e_mail', 'id_card', 'idcard', 'id_no', 'idno', 'passport', 'address', 'addr', 'wechat', 'weixin', 'qq'];
const PERSON_LIST_RE = /^(?:family|emergency|reference)/i;
const IDENTITY_LABEL_RE = /姓名|名字|手机|电话|身份证|证件|护照|邮箱|地址|住址|微信|qq|家庭|亲属|紧急联系人|父亲|母亲/i;

/** Whether a task is about the user's identity or contact, or about another person (a missing task counts). */
export function isIdentityTask(task) {
  if (!task) return true;
  const key = String(task.key ?? '');
  const leaf = key.replace(/\[\d+\]/g, '').split('.').pop().toLowerCase();
  return IDENTITY_LEAVES.includes(leaf) || PERSON_LIST_RE.test(key) || IDENTITY_LABEL_RE.test(String(task.label ?? ''));
}

export const MASK = '‹隐›';
const ID_NUMBER_RE = /(?<![0-9A-Za-z])\d{17}[\dXx](?![0-9A-Za-z])/g;
// With its country code in front, or written in groups, it is a mobile number all the same.
const MOBILE_RE = /(?<!\d)(?:\+?86[\s-]?)?1[3-9]\d(?:[\s-]?\d{4}){2}(?!\d)/g;
const EMAIL_RE = /[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}/g;

/** The text with mobile numbers, identity numbers and e-mail addresses replaced by ‹隐›. */
export function maskPII(text) {
  return String(text ?? '').replace(ID_NUMBER_RE, MASK).replace(MOBILE_RE, MASK).replace(EMAIL_RE, MASK);
}
