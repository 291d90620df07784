// The redacted outline of a scanned form, the page-side map back to its elements, and the
// structural fingerprint that keys the native plan cache.
import { core } from './core.js';
import { redactor } from './redact.js';

const SEC_CHARS = 30;
const LABEL_CHARS = 40;
const BUTTON_CHARS = 16;
const MAX_OPTIONS = 40;
const BUTTON_KINDS = ['add', 'expand'];

const collapse = (text) => String(text ?? '').replace(/\s+/g, ' ').trim();

function fieldRecord(field, ref, redact) {
  const c = core();
  const kind = field.kind || 'text';
  const rec = {
    ref,
    sec: redact(field.section, SEC_CHARS),
    label: redact(field.label, LABEL_CHARS),
    kind,
  };
  const ph = collapse(field.placeholder);
  if (ph && ph !== collapse(field.label)) rec.ph = redact(ph, LABEL_CHARS);
  if (field.required) rec.req = 1;
  if (Number.isInteger(field.entryIndex) && field.entryIndex !== 0) rec.entry = field.entryIndex;
  if (kind === 'date' && field.typeable) rec.typeable = 1;
  const options = Array.isArray(field.options) ? field.options : [];
  if (options.length) {
    const opts = options.length <= MAX_OPTIONS ? redact.options(options) : null;
    if (opts) rec.opts = opts;
    else rec.opts_n = options.length;
  }
  if (c.isFreeTextQuestion(field)) rec.q = 1;
  return rec;
}

/**
 * { outline: { fields, buttons }, refMap } for the scanned fields, the page's buttons and the
 * profile. Hidden fields take no ref; submit-like buttons are never shown to the model.
 */
export function buildOutline(fields, page, profile) {
  const c = core();
  const redact = redactor(profile);
  const outline = { fields: [], buttons: [] };
  const refMap = {};
  const refOfField = new Map();
  for (const field of Array.isArray(fields) ? fields : []) {
    // A field nobody can see is never filled: the model need not see its label either.
    if (!field || field.hidden || field.unseen) continue;
    const ref = `f${outline.fields.length + 1}`;
    outline.fields.push(fieldRecord(field, ref, redact));
    refMap[ref] = { fieldId: field.id };
    refOfField.set(field.id, ref);
  }
  for (const b of Array.isArray(page?.buttons) ? page.buttons : []) {
    if (!b || !BUTTON_KINDS.includes(b.kind) || c.isSubmitLike({ text: b.text })) continue;
    const ref = `b${outline.buttons.length + 1}`;
    const rec = { ref, kind: b.kind, text: redact(b.text, BUTTON_CHARS), sec: redact(b.sec, SEC_CHARS) };
    const after = b.afterId ? refOfField.get(b.afterId) : undefined;
    if (after) rec.after = after;
    outline.buttons.push(rec);
    refMap[ref] = {
      target: { wid: b.wid, text: b.text ?? '' },
      kind: b.kind,
      sec: b.sec || '',
      afterId: b.afterId || null,
      icon: b.icon === true,
    };
  }
  return { outline, refMap };
}

function fnv1a(text, offset) {
  let h = offset;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619) >>> 0;
  return h.toString(16).padStart(8, '0');
}

/** 16 hexadecimal characters: two 32-bit FNV-1a hashes of the value's JSON text. */
export function fingerprint(value) {
  const text = JSON.stringify(value) ?? '';
  return fnv1a(text, 2166136261) + fnv1a(text, 33554467);
}

/**
 * The fingerprint of the form's structure only: sections, labels, kinds, entries and option
 * counts of the fields, kinds, texts and sections of the buttons. Wording of options,
 * placeholders and required marks do not enter it, so a form keeps its cached plan through them.
 */
export function outlineFingerprint(outline) {
  const fields = (outline?.fields ?? []).map((f) => [f.sec, f.label, f.kind, f.entry || 0, f.opts ? f.opts.length : 0]);
  const buttons = (outline?.buttons ?? []).map((b) => [b.kind, b.text, b.sec]);
  return fingerprint([fields, buttons]);
}
