// A place spread over a row of drop-downs (省, 市, 区 after one label): a later level's options
// are loaded once the level before it is chosen, so its option is found on the page, from what
// the earlier levels of the row show and what is left of the profile's text.
import { FIELD_SEL, core } from './dom.js';
import { waitUntil } from './wait.js';

const OPTIONS_WAIT_MS = 1500;

const shownText = (el) => (el.tagName === 'SELECT'
  ? (el.selectedIndex >= 0 && el.value !== '' ? el.options[el.selectedIndex].text.trim() : '')
  : String(el.value ?? '').trim());

// The `part` controls of the row before `sel`, first to last.
function earlierParts(sel, part) {
  const out = [];
  for (let sib = sel.previousElementSibling; sib && out.length < part; sib = sib.previousElementSibling) {
    if (sib.matches(FIELD_SEL)) out.unshift(sib);
  }
  return out;
}

const choices = (sel) => [...sel.options].filter((o) => o.value !== '').map((o) => o.text.trim()).filter(Boolean);

/**
 * The option text of native select `sel` for level `action.regionPart` of the row, with the row's
 * path up to it: { option, path } or { reason }.
 */
export async function regionRowChoice(sel, action) {
  const c = core();
  let rest = String(action.value ?? '');
  let previous;
  const path = [];
  for (const el of earlierParts(sel, action.regionPart)) {
    const shown = shownText(el);
    const step = shown ? c.regionStep(rest, [shown], previous) : null;
    if (!step) return { reason: '上一级没选上，这一级不填' };
    rest = step.rest;
    previous = shown;
    path.push(shown);
  }
  await waitUntil(() => choices(sel).length > 0, OPTIONS_WAIT_MS);
  const step = c.regionStep(rest, choices(sel), previous);
  if (!step) return { reason: 'option-not-found' };
  return { option: step.option, path: [...path, step.option] };
}
