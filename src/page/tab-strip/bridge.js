import { sendHookFrame } from '../shared/hook-frame.js';

export { rootElement } from '../shared/hook-frame.js';

export const HOOK_PATH = '/__desktop_hook__';

export function bridge(params) {
  sendHookFrame(HOOK_PATH + '?' + new URLSearchParams(params).toString());
}
