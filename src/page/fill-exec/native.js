// Native input: when a page ignores script-made events, the desktop side clicks and types for
// real into the tab's web view. Requests go out through the bridge and are answered by
// __zindleNativeDone; a banner asks the user to keep hands off meanwhile.
import { vis, isOwn, inputOf, sleep, core } from './dom.js';
import { setText, escapeSafe, enterSafe, describe } from './primitives.js';
import { sendEngineRequest } from '../shared/engine-request.js';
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
  if (!(top === el || el.contains(top) || top.contains(el) || isOwn(top))) return { error: 'target-covered' };
  return { x: Math.round(x), y: Math.round(y) };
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
    state.pending.set(id, { resolve, timer });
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

export function nativeType(el, text) {
  return withNotice(() => {
    setText(el, '');
    return nativeCall('type', inputOf(el), { text });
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
  document.activeElement?.blur?.();
  await sleep(120);
  escapeSafe();
  await sleep(150);
}

export async function nativeClickClean(el) {
  const first = await nativeClick(el);
  if (first.ok || first.msg !== 'target-covered') return first;
  await cleanupField();
  return nativeClick(el);
}
