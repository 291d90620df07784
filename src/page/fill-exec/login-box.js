// Log-in boxes: sites tuck a phone-number log-in form into their pages, often out of sight. Its
// fields look like the applicant's own (phone, name) but are never filled, and its buttons are
// never pressed.
import { clsOf } from './dom.js';

const DIALOG_CLASS_RE = /modal|Modal|dialog|Dialog|login|Login/;
const LOGIN_TEXT_RE = /登录|注册|验证码|log\s*in|sign\s*in/i;

const isDialogLike = (el) => el.getAttribute('role') === 'dialog' || el.getAttribute('aria-modal') === 'true'
  || DIALOG_CLASS_RE.test(clsOf(el));

/** Whether the element, or one of the dialog-like containers around it, is a log-in box. */
export function inLoginBox(el) {
  for (let a = el; a && a !== document.body && a !== document.documentElement; a = a.parentElement) {
    if (!isDialogLike(a)) continue;
    if (a.querySelector('input[type="password"]') || LOGIN_TEXT_RE.test(a.textContent || '')) return true;
  }
  return false;
}
