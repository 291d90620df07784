// The AI fill plan's page side: the redacted outline and profile structure that may leave the
// machine, the checks on the model's answer and its merge with the rules. Pure logic over the
// fill core; without the core it publishes nothing.
import { core } from './core.js';
import { FORMATS, PRICE, enumsOf } from './constants.js';
import { profileValues, redactor } from './redact.js';
import { profileSchema } from './schema.js';
import { buildOutline, fingerprint, outlineFingerprint } from './outline.js';
import {
  validatePlan, acceptPlan, repairMessage, listButtonConflict, srcOk,
} from './validate.js';
import {
  itemsById, extendItems, mergePlan, reliableSections,
} from './merge.js';
import { costCny } from './cost.js';

const root = typeof window !== 'undefined' ? window : globalThis;

if (core()) {
  root.__zindleAI = {
    ENUMS: enumsOf(core().VALUE_HINTS),
    FORMATS,
    PRICE,
    profileSchema,
    profileValues,
    redactor,
    buildOutline,
    outlineFingerprint,
    fingerprint,
    validatePlan,
    acceptPlan,
    repairMessage,
    itemsById,
    extendItems,
    mergePlan,
    reliableSections,
    listButtonConflict,
    srcOk,
    costCny,
  };
}
