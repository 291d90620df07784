// Draws the window's top row (window buttons, navigation, tabs, drag area) in the main page and
// gives the service's site its page-side hooks: tabs for new windows, the profile, talk uploads.
import { bridge, rootElement } from './bridge.js';
import { profileObject } from '../shared/profile.js';
import { fsState, setTabs } from './state.js';
import { renderStrip, applyStripPadding, setStripProperty } from './render.js';
import { replacementOpen, onDocumentClick } from './links.js';
import { uploadTalks } from './talks.js';
import { showLoginBanner, removeLoginBanner } from './login-banner.js';

const HELLO_DELAY_MS = 600;

function setRootClass(name, on) {
  const root = document.documentElement;
  if (root) root.classList.toggle(name, on);
}

function start() {
  if (window.__ZINDLE_INJECTED__) return;
  window.__ZINDLE_INJECTED__ = true;

  // The site's sticky layout reads this before the first push arrives.
  if (rootElement()) setStripProperty();
  else document.addEventListener('DOMContentLoaded', setStripProperty, { once: true });

  window.__zindleSetTabs = (payload) => {
    if (payload) setTabs(payload);
    renderStrip();
  };
  window.__zindleSetProfile = (profile) => {
    window.__zindleProfile = profileObject(profile);
  };
  window.__zindleSetWindowActive = (active) => setRootClass('zindle-inactive', !active);
  window.__zindleSetFullscreen = (on) => {
    fsState.fs = Boolean(on);
    setRootClass('zindle-fullscreen', fsState.fs);
    applyStripPadding();
  };
  window.__zindleTalksPush = (payload) => {
    uploadTalks(payload);
  };
  window.__zindleTalksNeedLogin = (url) => showLoginBanner(url);
  window.__zindleTalksLoginDone = () => removeLoginBanner();

  window.open = replacementOpen;
  document.addEventListener('click', onDocumentClick, true);
  // Restores the strip after a full reload: the answer is the tab payload and the profile.
  window.addEventListener('load', () => setTimeout(() => bridge({ action: 'hello' }), HELLO_DELAY_MS));
}

start();
