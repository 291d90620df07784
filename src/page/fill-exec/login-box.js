// Log-in boxes: sites tuck a phone-number log-in form into their pages, often out of sight. Its
// fields look like the applicant's own (phone, name) but are never filled, and its buttons are
// never pressed.
import { clsOf, collapse } from './dom.js';

const DIALOG_CLASS_RE = /modal|Modal|dialog|Dialog|login|Login/;
const LOGIN_TEXT_RE = /登录|注册|验证码|log\s*in|sign\s*in/i;

const isDialogLike = (el) => el.getAttribute('role') === 'dialog' || el.getAttribute('aria-modal') === 'true'
  || DIALOG_CLASS_RE.test(clsOf(el));

const LOGIN_BUTTON_RE = /^(?:(?:立即|快速|账号|短信)?登\s*录(?:\s*\/\s*注\s*册)?|注\s*册|log\s*in|sign\s*in)$/i;
const BUTTON_SEL = 'button, [role="button"], input[type="submit"], input[type="button"], a';
const INPUT_SEL = 'input:not([type="hidden"]), select, textarea';
// A log-in card asks for an account, a password or a code, and little else.
const CARD_MAX_INPUTS = 4;

// A small block beside the form (a side card) holding a password or a button that logs in.
function inLoginCard(el) {
  for (let a = el.parentElement; a && a !== document.body && a !== document.documentElement; a = a.parentElement) {
    if (a.querySelectorAll(INPUT_SEL).length > CARD_MAX_INPUTS) return false;
    if (a.querySelector('input[type="password"]')) return true;
    if ([...a.querySelectorAll(BUTTON_SEL)].some((b) => LOGIN_BUTTON_RE.test(collapse(b.textContent || b.value || '')))) return true;
  }
  return false;
}

/** Whether the element, or one of the dialog-like containers or small cards around it, is a log-in box. */
export function inLoginBox(el) {
  for (let a = el; a && a !== document.body && a !== document.documentElement; a = a.parentElement) {
    if (!isDialogLike(a)) continue;
    if (a.querySelector('input[type="password"]') || LOGIN_TEXT_RE.test(a.textContent || '')) return true;
  }
  return inLoginCard(el);
}
