// The per-field agent: fills one hard control at a time (multi-selects, value ranges, stubborn date
// panels, suggestion boxes) by observing it, deciding one action by rules (or, when they are stuck,
// by a model step), guarding it, acting and reading back. It needs no other fill script; without a
// page its pure functions still work.
import { parseQuantity, parseBucket, pickBucket } from './quantity.js';
import {
  splitMulti, dateParts, dateNum, optionMatches, allowSuffix, prefixOther,
} from './values.js';
import { planField, STEP_KINDS, MULTI_KINDS } from './task.js';
import { guardAction, approveOptionClick, allowedTypeTexts } from './guard.js';
import { isIdentityTask, maskPII } from './identity.js';
import { buildStepRequest, parseStepResponse } from './step.js';
import { makeRuleDecide } from './rules.js';
import { makeHybridDecide, newStats } from './hybrid.js';
import {
  snapshotVisible, watchAdded, findCandidates, observe, panelYear, findPager,
} from './observe.js';
import { execAction, checkReadback, nativeSelectFill } from './exec.js';
import { runField, runPage, cleanupField, limitOf } from './loop.js';

const root = typeof window !== 'undefined' ? window : globalThis;

root.__zindleAgent = {
  parseQuantity,
  parseBucket,
  pickBucket,
  splitMulti,
  dateParts,
  dateNum,
  optionMatches,
  allowSuffix,
  prefixOther,
  planField,
  STEP_KINDS,
  MULTI_KINDS,
  guardAction,
  approveOptionClick,
  allowedTypeTexts,
  isIdentityTask,
  maskPII,
  buildStepRequest,
  parseStepResponse,
  makeRuleDecide,
  makeHybridDecide,
  newStats,
  snapshotVisible,
  watchAdded,
  findCandidates,
  observe,
  panelYear,
  findPager,
  execAction,
  checkReadback,
  nativeSelectFill,
  runField,
  runPage,
  cleanupField,
  limitOf,
};
