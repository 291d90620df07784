// Drop-downs and cascaders that show their value in a label element and hold no input: known by
// their ARIA roles, else by a focusable element whose class names the control with a word that
// several libraries share. The scan takes each such trigger as a field of its own.
import { FIELD_SEL, clsOf, ownText, isOwn } from './dom.js';

export const LABEL_CONTROL_SEL = [
  '[role="combobox"]', '[aria-haspopup="listbox"]', '[aria-haspopup="tree"]', '[aria-haspopup="grid"]',
  '[tabindex][class*="select"]', '[tabindex][class*="Select"]', '[tabindex][class*="cascader"]', '[tabindex][class*="Cascader"]',
].join(', ');

const CONTROL_WORDS = ['select', 'selection', 'selector', 'cascader', 'combobox'];
// The parts of an open pop-up (its options, menus, panels) are no triggers.
const POPUP_WORDS = ['option', 'item', 'menu', 'dropdown', 'popup', 'panel', 'list', 'tag'];
const POPUP_ROLES = '[role="listbox"], [role="menu"], [role="tree"], [role="grid"], [role="option"], [role="dialog"][aria-modal="false"]';

function namesControl(el) {
  return clsOf(el).split(/\s+/).some((token) => {
    const words = token.toLowerCase().split(/[-_]+/);
    return words.some((w) => CONTROL_WORDS.includes(w)) && !words.some((w) => POPUP_WORDS.includes(w));
  });
}

// A grid with column headers of its own is a table of the form (rows of entries), not a pop-up.
function inPopup(el) {
  const popup = el.closest(POPUP_ROLES);
  return Boolean(popup) && !(popup.matches('[role="grid"]') && popup.querySelector('[role="columnheader"]'));
}

const byAria = (el) => el.getAttribute('role') === 'combobox' || /^(?:listbox|tree|grid)$/.test(el.getAttribute('aria-haspopup') || '');

// A hidden input inside a trigger only carries its value for a form post: the trigger is the field.
const holdsShownField = (el) => Boolean(el.querySelector('input:not([type="hidden"]), textarea, select'));

/** Whether a page element is such a trigger (and no input's part). `byClass` reports how it was known. */
export function labelControlKind(el) {
  if (el.matches(FIELD_SEL) || isOwn(el) || holdsShownField(el) || inPopup(el)) return null;
  if (el.getAttribute('aria-disabled') === 'true' || /(?:^|[\s_-])(?:is-)?disabled(?:$|\s)/.test(clsOf(el))) return null;
  if (byAria(el)) return 'aria';
  return el.tabIndex >= 0 && namesControl(el) ? 'class' : null;
}

/** The prompt such a control shows while empty ("请选择"), from its placeholder layer. */
export function shownPlaceholder(el) {
  const layer = el.querySelector('[class*="placeholder"], [class*="Placeholder"]');
  return layer ? ownText(layer) : '';
}
