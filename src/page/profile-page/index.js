// The profile page: edits the eight common profile fields and the AI switch. The document the
// program loads holds only this script; it puts the style sheet and the form in place first.
import PAGE_HTML from './page.html';
import STYLE_CSS from './style.css';
import { FIELDS, STATUS, inputId, displayValue, editedProfile, resultText } from './fields.js';
import { profileObject } from '../shared/profile.js';
import { send } from './hook.js';

const FIRST_REQUEST_DELAY_MS = 300;

let fullProfile = {};
// What each input showed after the last delivery: an input that differs holds the user's unsaved
// typing, which a delivery (after a save elsewhere, or the AI switch) must not wipe out.
const delivered = {};

const byId = (id) => document.getElementById(id);

function mount() {
  const style = document.createElement('style');
  style.textContent = STYLE_CSS;
  document.head.appendChild(style);
  document.body.insertAdjacentHTML('afterbegin', PAGE_HTML);
}

function setProfile(profile) {
  fullProfile = profileObject(profile);
  for (const key of FIELDS) {
    const input = byId(inputId(key));
    const value = displayValue(fullProfile[key]);
    if (input.value === (delivered[key] ?? '')) input.value = value;
    delivered[key] = value;
  }
  if (Object.keys(fullProfile).length === 0) byId('status').textContent = STATUS.EMPTY_PROFILE;
}

function save() {
  const inputs = Object.fromEntries(FIELDS.map((key) => [key, byId(inputId(key)).value]));
  send({ action: 'profile-save', data: JSON.stringify(editedProfile(fullProfile, inputs)) });
}

function start() {
  mount();
  window.__zindleSetProfile = setProfile;
  window.__zindleProfileSaved = (word) => {
    byId('status').textContent = resultText(word, STATUS.SAVED);
  };
  window.__zindleSettings = (settings) => {
    if (typeof settings?.fill_ai === 'boolean') byId('f-fill-ai').checked = settings.fill_ai;
  };
  window.__zindleSettingsSaved = (word) => {
    byId('settings-status').textContent = resultText(word, STATUS.SETTINGS_SAVED);
  };
  byId('save').addEventListener('click', save);
  byId('f-fill-ai').addEventListener('change', (event) => {
    send({ action: 'settings-set', fill_ai: event.target.checked ? 'true' : 'false' });
  });
  window.addEventListener('load', () => setTimeout(() => {
    send({ action: 'profile-get-tab' });
    send({ action: 'settings-get' });
  }, FIRST_REQUEST_DELAY_MS));
}

start();
