// A press on the engine's own controls counts only where it lands on them as drawn. The page
// owns its style sheets: it can make a control transparent and lay it over its own "agree"
// button, move it, enlarge it, or lay a look-alike over it that lets clicks through.
import { renderParent } from './styles.js';
import { foreignAfter } from './keep-last.js';
import { masked, viewport } from './sight.js';
import { inRect, pageLayers, elementsAt } from './cover.js';

export const PRESS_REFUSED = '按钮被页面遮挡或改了样式，这次点击不算';

const untouched = (s) => s.opacity === '1' && s.transform === 'none' && s.filter === 'none'
  && [s.translate, s.scale, s.rotate].every((v) => v === undefined || v === 'none')
  && (s.zoom === undefined || s.zoom === '1' || s.zoom === 'normal')
  && s.visibility === 'visible' && s.contentVisibility !== 'hidden' && !masked(s);

/**
 * Why a press does not count as a press on `el` as the engine drew it ('' when it does). `host`
 * is what the engine mounted (el, or the host of the shadow root el lies in): it must still be
 * a child of the root with nothing but the engine's own elements after it, and neither it nor
 * the root may be transparent, transformed, filtered, zoomed or clipped. `placed(rect, view)`
 * tells whether el's box has its own size and place; the press must lie inside that box, and
 * a hit test that sees every layer must find the host there first.
 */
export function pressRefusal(event, el, host, placed) {
  if (!event.isTrusted) return 'untrusted';
  const root = document.documentElement;
  if (!host.isConnected || host.parentNode !== root) return 'moved';
  if (foreignAfter(host)) return 'covered';
  for (let a = el; a; a = renderParent(a)) if (!untouched(getComputedStyle(a))) return 'restyled';
  const r = el.getBoundingClientRect();
  const view = viewport();
  if (!placed(r, view) || r.left < 0 || r.top < 0 || r.right > view.w || r.bottom > view.h) return 'restyled';
  const { clientX: x, clientY: y } = event;
  if (!inRect(r, x, y)) return 'missed';
  // A shadow root's inside is found as its host; a control in the light DOM as itself.
  const [hit] = elementsAt(x, y, pageLayers().ghosts);
  return hit === host || (hit && host.contains(hit) && el.contains(hit)) ? '' : 'covered';
}

// A press lasts from the button going down to its click; one never ended counts as ended then.
const PRESS_MAX_MS = 2000;

/**
 * Listens for presses on `el` (see pressRefusal for `host` and `placed`): `onPress` runs for one
 * that counts where it begins and where it ends, since the user judged what they pressed before
 * pressing it; `onRefused` for a real press that does not count. Returns `pressing()`: whether
 * a press on `el` is under way. `signal` ends the listening.
 */
export function onDrawnPress(el, host, placed, onPress, onRefused, { signal } = {}) {
  let armed = false;
  let downAt = 0;
  el.addEventListener('pointerdown', (event) => {
    downAt = Date.now();
    armed = event.button === 0 && pressRefusal(event, el, host, placed) === '';
  }, { signal });
  // The press can end anywhere (a release off the button brings no click); a click comes in
  // the same task as its release.
  const ended = () => setTimeout(() => { downAt = 0; });
  window.addEventListener('pointerup', ended, { capture: true, signal });
  window.addEventListener('pointercancel', ended, { capture: true, signal });
  el.addEventListener('click', (event) => {
    downAt = 0;
    if (!event.isTrusted) return;
    const counts = armed && pressRefusal(event, el, host, placed) === '';
    armed = false;
    if (counts) onPress();
    else onRefused();
  }, { signal });
  return () => downAt !== 0 && Date.now() - downAt < PRESS_MAX_MS;
}
