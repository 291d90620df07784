// Which attachment a file input wants, and whether a stored file suits it: pure functions over
// the input's label, its accept attribute and the size limit written near it.

export const KIND_NAME = Object.freeze({
  photo: '证件照',
  life: '生活照',
  cert: '证书',
  resume: '简历',
});

const PHOTO_WORDS = ['证件照', '免冠', '一寸', '二寸', '头像', '个人照片'];
const LIFE_WORDS = ['生活照', '全身照', '近照'];
const CERT_WORDS = ['证书', '资格证', '获奖证明', '成绩单扫描'];
const RESUME_WORD_RE = /\b(?:cv|resume)\b/i;
const IMAGE_EXTENSIONS = ['.png', '.jpg', '.jpeg', '.gif', '.webp', '.bmp'];

const hasAny = (text, words) => words.some((w) => text.includes(w));

/** The accept attribute's tokens: trimmed, lower-case, without empty ones. */
export function acceptTokens(accept) {
  return String(accept ?? '').split(',').map((t) => t.trim().toLowerCase()).filter(Boolean);
}

export function acceptIsImage(accept) {
  return acceptTokens(accept).some((t) => t.startsWith('image/') || IMAGE_EXTENSIONS.includes(t));
}

/** The kind of attachment a slot with this label and accept attribute wants, or null. */
export function classifySlot(text, accept) {
  const t = String(text ?? '');
  if (!t) return null;
  if (hasAny(t, PHOTO_WORDS)) return 'photo';
  if (hasAny(t, LIFE_WORDS)) return 'life';
  if (hasAny(t, CERT_WORDS)) return 'cert';
  if (t.includes('简历') || RESUME_WORD_RE.test(t)) return 'resume';
  // A bare "照片" is an ID photo only where the input takes images.
  if (t.includes('照片') && acceptIsImage(accept)) return 'photo';
  return null;
}

/** Whether the stored file (name and mime) is one the input's accept attribute takes. */
export function acceptFits(meta, accept) {
  const tokens = acceptTokens(accept);
  if (tokens.length === 0) return true;
  const name = String(meta?.name ?? '').toLowerCase();
  const mime = String(meta?.mime ?? '').toLowerCase();
  return tokens.some((t) => {
    if (t.startsWith('.')) return name.endsWith(t);
    if (t.endsWith('/*')) return mime.startsWith(t.slice(0, -1));
    if (t.includes('/')) return mime === t;
    return name.endsWith('.' + t);
  });
}

const SIZE_HINT_RE = /(?:不超过|小于|≤|最大|上限)\s*(\d+(?:\.\d+)?)\s*(MB|M|KB|K)/i;
const KIB = 1024;
const MIB = 1024 * 1024;

/** The first size limit the text states ("大小不超过 2MB"), as { bytes, text }, or null. */
export function parseSizeHint(text) {
  const m = SIZE_HINT_RE.exec(String(text ?? ''));
  if (!m) return null;
  const mega = m[2].toUpperCase().startsWith('M');
  return { bytes: Math.round(Number(m[1]) * (mega ? MIB : KIB)), text: m[1] + (mega ? 'MB' : 'KB') };
}

/** Whether the stored file suits the slot: { ok } or { ok: false, reason }. */
export function fitCheck(meta, slot) {
  if (slot?.accept && !acceptFits(meta, slot.accept)) return { ok: false, reason: '格式不符合页面要求' };
  if (slot?.limit && Number(meta?.size) > slot.limit.bytes) {
    return { ok: false, reason: '超过页面上限' + slot.limit.text };
  }
  return { ok: true };
}

/**
 * The file to offer first: on an English page ("en") one whose note says it is the English
 * version, elsewhere the Chinese one; failing that the newest, which the library lists last.
 */
export function pickDefault(list, lang) {
  const files = Array.isArray(list) ? list : [];
  const note = (f) => String(f?.note ?? '');
  const wanted = lang === 'en'
    ? files.find((f) => note(f).includes('英文') || /\ben\b/i.test(note(f)))
    : files.find((f) => note(f).includes('中文'));
  return wanted ?? files[files.length - 1];
}

export function fmtSize(n) {
  const bytes = Number(n) || 0;
  if (bytes < KIB) return `${bytes}B`;
  if (bytes < MIB) return `${(bytes / KIB).toFixed(bytes < 10 * KIB ? 1 : 0)}KB`;
  return `${(bytes / MIB).toFixed(1)}MB`;
}
