// The fill engine's logic core, published as one object for the other page scripts.
import * as schema from './schema.js';
import * as labels from './labels.js';
import * as profile from './profile.js';
import * as custom from './custom.js';
import * as classify from './classify.js';
import * as annotate from './annotate.js';
import * as dates from './dates.js';
import * as values from './values.js';
import * as segments from './segments.js';
import * as order from './order.js';
import * as rules from './rules.js';
import * as plan from './plan.js';
import * as highest from './highest.js';
import * as validate from './validate.js';
import * as review from './review.js';
import * as regions from './regions.js';
import * as relations from './relations.js';

const root = typeof window !== 'undefined' ? window : globalThis;

// Assigned afresh on every evaluation, so a re-injected bundle never keeps a stale core.
root.__zindleCore = {
  ...schema, ...labels, ...profile, ...custom, ...classify, ...annotate,
  ...dates, ...values, ...segments, ...order, ...rules, ...plan, ...highest, ...validate, ...review, ...regions, ...relations,
};
