// The engine's floating controls stay the root's last children. Drawn at the highest z-index
// with nothing of the page after them, no element of the page's body can be drawn over them; a
// page that takes one away or moves it gets it back at once.
import { isOwnUi } from './own-ui.js';

// A page that keeps appending after them is followed this often a second, no more: a press
// while something foreign follows a control does not count (see pressRefusal).
const MOVES_PER_SECOND = 20;
const HOLD_RETRY_MS = 100;

/** Whether an element of the page that can be drawn (not display none) follows `el`. */
export function foreignAfter(el) {
  for (let n = el.nextElementSibling; n; n = n.nextElementSibling) {
    if (!isOwnUi(n) && getComputedStyle(n).display !== 'none') return true;
  }
  return false;
}

/**
 * Keeps `el` the last element of the document's root from now on; returns a stop function.
 * While `hold()` is true (a press on it is under way: a node moved under a press loses its
 * click) it is left where it is.
 */
export function keepLast(el, { hold = () => false } = {}) {
  let root = null;
  let moves = [];
  const observer = new MutationObserver(() => settle());
  // A page can replace its root element: the new one is watched instead.
  const watch = () => {
    if (root === document.documentElement) return;
    observer.disconnect();
    root = document.documentElement;
    observer.observe(document, { childList: true });
    if (root) observer.observe(root, { childList: true });
  };
  function settle() {
    watch();
    if (!root || (el.parentNode === root && !foreignAfter(el))) return;
    if (hold()) {
      setTimeout(settle, HOLD_RETRY_MS);
      return;
    }
    const now = Date.now();
    moves = moves.filter((t) => now - t < 1000);
    if (moves.length >= MOVES_PER_SECOND) return;
    moves.push(now);
    root.appendChild(el);
  }
  settle();
  return () => observer.disconnect();
}
