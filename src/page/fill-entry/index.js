// The fill engine's entry: the profile's delivery point, the "一键填写" button and what its press
// does. It runs in the engine's own script world, so the page sees neither the profile nor these
// functions, and only a real press on the button as drawn (never a page's scripted click, nor a
// press through a layer the page put over it) starts a fill.
import { deriveProfile } from './derive.js';
import { createButton, keepMounted, BUTTON_TEXT } from './button.js';
import { runFill } from './flow.js';
import { onLinkClick } from './links.js';
import { showDiag } from './diag.js';
import { showToast } from '../shared/toast.js';
import { PRESS_REFUSED } from '../shared/press.js';

function start() {
  if (window.__ZINDLE_FILL__ === true) return;

  window.__zindleSetProfile = (profile) => {
    window.__zindleProfile = deriveProfile(profile);
  };
  window.__zindleDiag = () => {
    showDiag(window.__zindleProfile);
  };

  const state = {
    running: false,
    set(on) {
      state.running = on;
      button.setText(on ? BUTTON_TEXT.running : BUTTON_TEXT.idle);
    },
  };
  const button = createButton(() => {
    const engine = { exec: window.__zindleExec, attachFill: window.__zindleAttachFill };
    runFill(window.__zindleProfile, engine, state);
  }, () => showToast(PRESS_REFUSED, false));
  button.setText(BUTTON_TEXT.idle);
  keepMounted(button, () => window.__ZINDLE_FILL__ === true);
  document.addEventListener('click', onLinkClick, true);

  // Last: a run that failed part-way leaves the guard unset, so the next delivery runs it again.
  window.__ZINDLE_FILL__ = true;
}

start();
