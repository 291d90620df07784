// Native input: when a page ignores script-made events, the desktop side clicks and types for
// real into the tab's web view. Requests go out through the bridge and are answered by
// __zindleNativeDone; a banner asks the user to keep hands off meanwhile. Right before each press
// and each key the desktop side asks __zindleNativeCheck whether the point still hits the element
// the request aimed at (or the focus is still in it): the page may have moved anything since.
import { vis, inputOf, core } from './dom.js';
import { isOwnUi } from '../shared/own-ui.js';
import { setText, escapeSafe, enterSafe, describe } from './primitives.js';
import { sendEngineRequest } from '../shared/engine-request.js';
import { actAndSettle } from './wait.js';

const CLEANUP_BLUR_MS = 120;
const CLEANUP_ESCAPE_MS = 150;
const FATAL_WORDS = ['tab-not-active', 'window-not-front', 'focus-lost', 'unsupported'];
export const NOTICE_ID = 'zindle-native-notice';
export const NOTICE_TEXT = '正在自动填写，请勿打字/切换窗口';

const state = { seq: 0, pending: new Map(), stopWord: '', notices: 0 };

export const nativeTimeoutMs = (text = '') => 20000 + 120 * [...String(text)].length;

export const stopWord = () => state.stopWord;
export function clearStopWord() {
  state.stopWord = '';
}

/** Called by the desktop side when a native request has finished. Unknown numbers are ignored. */
export function nativeDone(id, ok, msg) {
  const call = state.pending.get(Number(id));
  if (!call) return;
  state.pending.delete(Number(id));
  clearTimeout(call.timer);
  call.resolve({ ok: ok === true || ok === 'true', msg: String(msg ?? '') });
}

// Elements that would take a press or the keys into another document.
const FRAME_TAGS = new Set(['IFRAME', 'FRAME', 'OBJECT', 'EMBED', 'PORTAL']);
const isFrame = (el) => Boolean(el && FRAME_TAGS.has(el.tagName));

// Whether a press at a point where `top` is the element drawn reaches `el`: on it, on something
// inside it, or on a container it lets the press through to.
const reaches = (el, top) => !isFrame(top) && (top === el || el.contains(top) || top.contains(el));

function pointOf(el) {
  el.scrollIntoView({ block: 'center', inline: 'center' });
  if (!vis(el)) return { error: 'target-not-visible' };
  const r = el.getBoundingClientRect();
  const x = r.left + r.width / 2;
  const y = r.top + r.height / 2;
  // A native click outside the view would land elsewhere in the window, such as on the strip.
  if (x < 0 || y < 0 || x >= window.innerWidth || y >= window.innerHeight) return { error: 'target-not-visible' };
  const top = document.elementFromPoint(x, y);
  if (!top) return { error: 'target-not-visible' };
  // Only what the engine itself made may lie over the target (the attribute a page can copy).
  if (!(reaches(el, top) || isOwnUi(top))) return { error: 'target-covered' };
  return { x: Math.round(x), y: Math.round(y) };
}

const checked = (ok, msg, el) => {
  const d = el ? describe(el) : null;
  return JSON.stringify({ ok, msg, text: d ? d.text : '', type: d ? d.type.slice(0, 40) : '' });
};

/**
 * The desktop side's question right before a press ("press") or a key ("key") of request `id`:
 * whether the element at the point (x, y) is still the one the request aimed at, and no frame;
 * or whether the focus is still where the keys are meant to go. Answers JSON text: ok, a failure
 * word in msg, and the text and type of the element under the point, which the desktop side's
 * submit guard judges as it is now. Our own marker attribute proves nothing here: a page can
 * put it on anything.
 */
export function nativeCheck(id, x, y, phase) {
  const call = state.pending.get(Number(id));
  if (!call) return checked(false, 'target-gone');
  const el = call.target;
  if (phase === 'key') {
    const focused = document.activeElement;
    if (isFrame(focused)) return checked(false, 'focus-moved');
    if (el ? !(focused === el || el.contains(focused)) : focused && focused !== document.body && focused !== document.documentElement) {
      return checked(false, 'focus-moved');
    }
    return checked(true, '');
  }
  if (!el || !el.isConnected) return checked(false, 'target-gone');
  const top = document.elementFromPoint(Number(x), Number(y));
  if (!top) return checked(false, 'target-not-visible');
  if (!reaches(el, top)) return checked(false, 'target-covered');
  if (core().isSubmitLike(describe(top))) return checked(false, 'blocked-submit', top);
  return checked(true, '', top);
}

/** One native request: op "click", "type" or "key"; resolves to { ok, msg }. */
export function nativeCall(op, el, extras = {}) {
  if (state.stopWord) return Promise.resolve({ ok: false, msg: state.stopWord });
  const q = new URLSearchParams();
  q.set('action', 'native');
  const id = ++state.seq;
  q.set('id', String(id));
  q.set('op', op);
  if (el) {
    const p = pointOf(el);
    if (p.error) return Promise.resolve({ ok: false, msg: p.error });
    const d = describe(el);
    if (core().isSubmitLike(d)) return Promise.resolve({ ok: false, msg: 'blocked-submit' });
    q.set('x', String(p.x));
    q.set('y', String(p.y));
    q.set('target_text', d.text.slice(0, 40));
    q.set('target_type', d.type.slice(0, 40));
    q.set('target_cls', d.cls.slice(0, 40));
  }
  if (op === 'type' && extras.insert) q.set('insert', '1');
  if (op === 'key') {
    q.set('key', extras.key);
    q.set('enter_safe', extras.enterSafe ? '1' : '0');
  }
  // What the user's profile says never goes into the query: even a failed interception must
  // not send it to the site's server.
  const text = op === 'type' ? String(extras.text ?? '') : '';
  const fragment = op === 'type' ? `t=${encodeURIComponent(text)}` : '';
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      state.pending.delete(id);
      resolve({ ok: false, msg: 'native-timeout' });
    }, nativeTimeoutMs(text));
    state.pending.set(id, { resolve, timer, target: el || null });
    sendEngineRequest(q.toString(), fragment);
  }).then((r) => {
    if (!r.ok && !state.stopWord && FATAL_WORDS.some((w) => r.msg.includes(w))) state.stopWord = r.msg;
    return r;
  });
}

function showNotice() {
  if (document.getElementById(NOTICE_ID)) return;
  const bar = document.createElement('div');
  bar.id = NOTICE_ID;
  bar.setAttribute('data-zindle-ui', '1');
  bar.textContent = NOTICE_TEXT;
  // Pointer events pass through: native clicks must reach the page under the bar.
  bar.style.cssText = 'position:fixed;top:0;left:0;right:0;z-index:2147483647;pointer-events:none;padding:8px;'
    + 'text-align:center;background:rgba(242,153,0,.95);color:#202124;font-weight:600;font-size:14px;line-height:1.4;'
    + 'font-family:-apple-system,"PingFang SC",sans-serif';
  (document.body || document.documentElement).appendChild(bar);
}

async function withNotice(fn) {
  state.notices += 1;
  showNotice();
  try {
    return await fn();
  } finally {
    state.notices -= 1;
    if (state.notices <= 0) {
      state.notices = 0;
      document.getElementById(NOTICE_ID)?.remove();
    }
  }
}

export const nativeClick = (el) => withNotice(() => nativeCall('click', el));

/**
 * Types `text` into the input at `el` by real input: key by key, paced as a person types, unless
 * `insert` (a box that does not react to keys), where it goes in in one step.
 */
export function nativeType(el, text, { insert = false } = {}) {
  return withNotice(() => {
    setText(el, '');
    return nativeCall('type', inputOf(el), { text, insert });
  });
}

export function nativeKey(key) {
  const focused = document.activeElement && document.activeElement !== document.body ? document.activeElement : null;
  const safe = !(key === 'Enter' && focused && !enterSafe(focused));
  return withNotice(() => nativeCall('key', focused, { key, enterSafe: safe }));
}

// A pop-up left open by a failed field must not cover the next one, nor pass for its options.
// Save and confirm buttons are never pressed here.
export async function cleanupField() {
  await actAndSettle(() => document.activeElement?.blur?.(), CLEANUP_BLUR_MS);
  await actAndSettle(() => escapeSafe(), CLEANUP_ESCAPE_MS);
}

export async function nativeClickClean(el) {
  const first = await nativeClick(el);
  if (first.ok || first.msg !== 'target-covered') return first;
  await cleanupField();
  return nativeClick(el);
}
