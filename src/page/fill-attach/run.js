// One pass over the page's file inputs after the field fill: each input that wants a kind of
// attachment gets the file the user confirms in the card, and every input ends in one of the
// review's four states.
import { KIND_NAME, classifySlot, fitCheck } from './match.js';
import { scanSlots } from './slots.js';
import { getMeta, fetchFile } from './bridge.js';
import { confirmUI } from './card.js';
import { inject, waitFeedback } from './place.js';
import { unseenReasons, UNSEEN_REASON } from '../shared/sight.js';

const ERROR_CHARS = 60;
const NO_LABEL = '(无标签)';

const item = (slot, state, reason) => ({ label: slot.label || NO_LABEL, state, reason, needCheck: true });
const HAS_FILE = ['已填', '页面已有文件'];
const MANUAL = ['需补充', '附件请手动上传'];
const UNSEEN = ['未填', UNSEEN_REASON];

// Only an upload a person can see gets a file: judged by its caption, else the element around
// it, since libraries hide the file input inside their own button. The page is scrolled to it,
// so that the user sees which upload the card asks about.
function unseen(slot) {
  const part = slot.el.closest('label') || slot.el.parentElement || slot.el;
  return unseenReasons([part], { keepScroll: true })[0] !== '';
}

async function handle(slot, kind, meta, countUploaded) {
  if (slot.existing > 0) return item(slot, ...HAS_FILE);
  if (!kind) return item(slot, ...MANUAL);
  const ofKind = meta.filter((m) => m && m.kind === kind);
  if (ofKind.length === 0) return item(slot, '需补充', '附件库里没有' + KIND_NAME[kind]);
  const candidates = [];
  const rejected = [];
  for (const file of ofKind) {
    const fit = fitCheck(file, slot);
    if (fit.ok) candidates.push(file);
    else rejected.push({ ...file, reason: fit.reason });
  }
  if (candidates.length === 0) {
    const why = rejected.map((f) => `${f.name} ${f.reason}`).join('；');
    return item(slot, '需补充', `附件库的${KIND_NAME[kind]}不可用：${why}`);
  }
  if (unseen(slot)) return item(slot, ...UNSEEN);
  const id = await confirmUI(slot, candidates, rejected);
  if (!id) return item(slot, '未填', '已跳过');
  let file;
  try {
    file = await fetchFile(id);
  } catch (err) {
    return item(slot, '不确定', '文件读取失败：' + String(err?.message ?? err));
  }
  // The card may have been up a while: the page may have hidden the upload meanwhile.
  if (unseen(slot)) return item(slot, ...UNSEEN);
  const placed = inject(slot.el, file);
  if (!placed.ok) return item(slot, '不确定', '写入未生效' + (placed.reason ? `（${placed.reason}）` : ''));
  countUploaded();
  return (await waitFeedback(file.name))
    ? item(slot, '已填', '已放入')
    : item(slot, '不确定', '不确定：页面没有显示已上传，请检查');
}

/** Handles every file input of the page in document order; resolves with { items, uploaded }. */
export async function run() {
  const slots = scanSlots().map((slot) => ({ slot, kind: classifySlot(slot.label, slot.accept) }));
  if (!slots.some(({ slot, kind }) => slot.existing === 0 && kind)) {
    // No input wants anything from the library: no need to wait for it.
    const items = slots.map(({ slot }) => item(slot, ...(slot.existing > 0 ? HAS_FILE : MANUAL)));
    return { items, uploaded: 0 };
  }
  const meta = await getMeta().catch(() => []);
  const items = [];
  let uploaded = 0;
  for (const { slot, kind } of slots) {
    try {
      items.push(await handle(slot, kind, meta, () => { uploaded += 1; }));
    } catch (err) {
      items.push(item(slot, '不确定', '出错：' + String(err?.message ?? err).slice(0, ERROR_CHARS)));
    }
  }
  return { items, uploaded };
}
