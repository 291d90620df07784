// The attachment filler, part five of the fill bundle: after the field fill, it offers files from
// the attachment library for the page's file inputs, each only after the user confirms it in a
// card. It depends on no other part of the bundle and works injected alone.
import {
  classifySlot, parseSizeHint, fitCheck, acceptFits, acceptIsImage, pickDefault, fmtSize,
} from './match.js';
import { scanSlots } from './slots.js';
import { fetchFile, onData, onMeta } from './bridge.js';
import { inject } from './place.js';
import { confirmUI } from './card.js';
import { appendReview } from './review.js';
import { run } from './run.js';

const PURE = { classifySlot, parseSizeHint, fitCheck, acceptFits, acceptIsImage, pickDefault, fmtSize };

function install() {
  if (typeof window === 'undefined' || window.__zindleAttachFill) return;
  window.__zindleAttachMeta = onMeta;
  window.__zindleAttachData = onData;
  window.__zindleAttachFill = { run, scanSlots, ...PURE, fetchFile, inject, confirmUI, appendReview };
}

install();

// Loaded as a CommonJS module (tests of the pure parts), it exports them there as well.
if (typeof module !== 'undefined' && module && module.exports) Object.assign(module.exports, PURE);
