// The fill engine's hands and its orchestration: the page scan, the step runner, the date
// pickers and the whole fill, published as one object for the entry script and the AI scripts.
import * as dom from './dom.js';
import * as handles from './handles.js';
import * as fields from './fields.js';
import * as headings from './headings.js';
import * as panes from './panes.js';
import * as sections from './sections.js';
import * as scan from './scan.js';
import * as buttons from './buttons.js';
import * as primitives from './primitives.js';
import * as native from './native.js';
import * as compare from './compare.js';
import * as options from './options.js';
import * as display from './display.js';
import * as steps from './steps.js';
import * as wait from './wait.js';
import * as add from './add.js';
import * as dateParts from './date-parts.js';
import * as datePanel from './date-panel.js';
import * as datePick from './date-pick.js';
import * as run from './run.js';
import * as loginBox from './login-box.js';
import * as present from './present.js';
import * as dialogFill from './dialog-fill.js';
import * as checkPass from './check-pass.js';
import * as seen from './seen.js';
import * as reviewPanel from './review-panel.js';
import * as aids from './aids.js';
import * as fill from './fill.js';
import * as aiRequest from './ai-request.js';
import { makeAiPlans } from './ai-plans.js';
import { showToast } from '../shared/toast.js';
import * as agentTask from './agent-task.js';
import * as agentRun from './agent-run.js';

const root = typeof window !== 'undefined' ? window : globalThis;

// One executor per document, and none without the core it plans with.
if (!root.__zindleExec && root.__zindleCore) {
  root.__zindleExec = {
    ...dom, ...handles, ...fields, ...headings, ...panes, ...sections, ...scan, ...buttons, ...primitives, ...native, ...compare,
    ...options, ...display, ...steps, ...wait, ...add, ...dateParts, ...datePanel, ...datePick, ...run,
    ...loginBox, ...present, ...dialogFill, ...checkPass, ...seen, ...reviewPanel, ...aids, ...fill, ...aiRequest,
    ...agentTask, ...agentRun,
  };
  root.__zindleNativeDone = native.nativeDone;
  root.__zindleNativeCheck = native.nativeCheck;
  // The desktop side shows a page's script dialogs, from any of its frames, in the toast.
  root.__zindleSay = (message) => {
    showToast(String(message ?? ''), true);
  };
  root.__zindleAiDone = aiRequest.aiDone;
  // Used only when the AI plan script is in the bundle (see aids.js).
  aids.registerAiPlans(makeAiPlans);
  // Used only when the agent script is in the bundle.
  aids.registerAgent(agentRun.makeAgent);
}
