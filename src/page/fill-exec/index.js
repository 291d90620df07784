// The fill engine's hands: the page scan, the step runner and the date pickers, published as
// one object for the orchestration and the AI scripts.
import * as dom from './dom.js';
import * as handles from './handles.js';
import * as fields from './fields.js';
import * as headings from './headings.js';
import * as scan from './scan.js';
import * as buttons from './buttons.js';
import * as primitives from './primitives.js';
import * as native from './native.js';
import * as compare from './compare.js';
import * as options from './options.js';
import * as display from './display.js';
import * as steps from './steps.js';
import * as add from './add.js';
import * as dateParts from './date-parts.js';
import * as datePanel from './date-panel.js';
import * as datePick from './date-pick.js';
import * as run from './run.js';

const root = typeof window !== 'undefined' ? window : globalThis;

root.__zindleExec = {
  ...dom, ...handles, ...fields, ...headings, ...scan, ...buttons, ...primitives, ...native, ...compare,
  ...options, ...display, ...steps, ...add, ...dateParts, ...datePanel, ...datePick, ...run,
};

root.__zindleNativeDone = native.nativeDone;
