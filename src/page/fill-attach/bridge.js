// The attachment library as the tab sees it: the list of stored files ("attach-meta") and one
// file's content in base64 pieces ("attach-get"), asked on the engine's own channel and answered
// by __zindleAttachMeta and __zindleAttachData. A stub on the window can stand in for both.
import { sendEngineRequest, documentToken } from '../shared/engine-request.js';

export const META_TIMEOUT_MS = 5000;
export const DATA_TIMEOUT_MS = 20000;
export const MESSAGES = {
  timeout: '附件读取超时（20 秒）',
  failed: '读取失败',
  notInStub: '测试桩里没有这个文件：',
};

const state = { meta: null, seq: 0, pending: new Map() };

const stub = () => window.__zindleAttachStub;

// Every read names this document: the desktop side answers it here or nowhere.
export function bridgeIframe(params) {
  sendEngineRequest(new URLSearchParams({ ...params, doc: documentToken() }).toString());
}

/** The library's list; an empty one when it does not answer within 5 s. */
export function getMeta() {
  const s = stub();
  if (s && 'meta' in s) return Promise.resolve(Array.isArray(s.meta) ? s.meta : []);
  if (state.meta) return state.meta.promise;
  let resolve;
  const promise = new Promise((r) => { resolve = r; });
  const call = {
    promise,
    finish(list) {
      if (state.meta !== call) return;
      clearTimeout(call.timer);
      state.meta = null;
      resolve(list);
    },
  };
  call.timer = setTimeout(() => call.finish([]), META_TIMEOUT_MS);
  state.meta = call;
  bridgeIframe({ action: 'attach-meta' });
  return promise;
}

/** Receives the answer to attach-meta; anything but a list counts as an empty library. */
export function onMeta(answer) {
  state.meta?.finish(Array.isArray(answer) ? answer : []);
}

function decode(b64) {
  const binary = atob(b64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function toFile(pieces, name, mime) {
  return new File(pieces.map(decode), name || 'attachment', { type: mime || 'application/octet-stream' });
}

/** The stored file with that id, as a File. */
export function fetchFile(id) {
  const s = stub();
  if (s && s.files) {
    const f = s.files[id];
    if (!f) return Promise.reject(new Error(MESSAGES.notInStub + id));
    return Promise.resolve(toFile([f.b64 || ''], f.name, f.mime));
  }
  state.seq += 1;
  const req = 'att' + state.seq;
  return new Promise((resolve, reject) => {
    const call = { resolve, reject, pieces: [], name: '', mime: '', timer: 0 };
    call.arm = () => {
      clearTimeout(call.timer);
      call.timer = setTimeout(() => {
        state.pending.delete(req);
        reject(new Error(MESSAGES.timeout));
      }, DATA_TIMEOUT_MS);
    };
    call.arm();
    state.pending.set(req, call);
    bridgeIframe({ action: 'attach-get', id, req });
  });
}

/** Receives one answer to attach-get; answers to requests this page did not make are ignored. */
export function onData(answer) {
  if (!answer || typeof answer !== 'object' || !answer.req) return;
  const call = state.pending.get(answer.req);
  if (!call) return;
  const end = () => {
    clearTimeout(call.timer);
    state.pending.delete(answer.req);
  };
  if (answer.ok === false) {
    end();
    call.reject(new Error(answer.msg || MESSAGES.failed));
    return;
  }
  // The desktop asks the user before the first piece: no time limit while the user decides,
  // a fresh one once the answer is there.
  if (answer.asking === true) {
    clearTimeout(call.timer);
    call.asking = true;
    return;
  }
  if (call.asking) {
    call.asking = false;
    call.arm();
  }
  if (answer.name) call.name = answer.name;
  if (answer.mime) call.mime = answer.mime;
  if (typeof answer.b64 === 'string' && answer.b64) {
    call.pieces.push({ seq: Number(answer.seq), b64: answer.b64 });
  }
  if (answer.last === true) {
    end();
    const ordered = call.pieces.sort((a, b) => a.seq - b.seq).map((p) => p.b64);
    try {
      call.resolve(toFile(ordered, call.name, call.mime));
    } catch (err) {
      call.reject(err);
    }
  }
}
