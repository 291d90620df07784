// What a press of the button does: fill the fields, then offer the attachments, then say how it
// went. Nothing is ever submitted; that stays with the user.
import { showToast } from '../shared/toast.js';
import { announceFill } from '../shared/engine-request.js';

export const MESSAGES = {
  noProfile: '本地还没有档案：回主标签点标签条右侧「档案」填写',
  noExecutor: '填写组件没加载上，请刷新页面再试',
  fillFailed: '填写出错：',
  attachFailed: '附件放置出错：',
};
const ERROR_CHARS = 60;

const errorText = (err) => String(err?.message ?? err).slice(0, ERROR_CHARS);

export function closingMessage(counts, attachments) {
  let text = `已填 ${counts['已填'] ?? 0} 项，需补充 ${counts['需补充'] ?? 0}，不确定 ${counts['不确定'] ?? 0}`;
  if (attachments) text += `；附件 ${attachments.placed} 个已放入，请检查`;
  return text + '——请在右侧核对，提交请自己点';
}

// Null when there was nothing to place; `failed` when placing went wrong (its toast is shown).
async function placeAttachments(engine) {
  if (!engine.attachFill) return null;
  try {
    const result = await engine.attachFill.run();
    if (!Array.isArray(result?.items) || result.items.length === 0) return null;
    engine.attachFill.appendReview(result.items);
    return { placed: result.uploaded ?? 0 };
  } catch (err) {
    showToast(MESSAGES.attachFailed + errorText(err), false);
    return { failed: true };
  }
}

/**
 * Runs one fill with `profile`. `engine` gives the executor and the attachment filler as the
 * bundle has them (either may be missing); `state` holds whether a fill runs (`running`) and
 * switches the button with `set`.
 */
export async function runFill(profile, engine, state) {
  if (!profile || Object.keys(profile).length === 0) {
    showToast(MESSAGES.noProfile, false);
    return;
  }
  if (state.running) return;
  if (!engine.exec) {
    showToast(MESSAGES.noExecutor, false);
    return;
  }
  state.set(true);
  // The desktop side shows its own notice while the fill runs: no page can hide that one does.
  announceFill('fill-start');
  try {
    const result = await engine.exec.fillPage(profile);
    const counts = result?.summary?.counts ?? {};
    const attachments = await placeAttachments(engine);
    // The attachment error stays readable; the field counts are in the review panel.
    if (attachments?.failed) return;
    const good = (counts['已填'] ?? 0) > 0 || (attachments?.placed ?? 0) > 0;
    showToast(closingMessage(counts, attachments), good);
  } catch (err) {
    showToast(MESSAGES.fillFailed + errorText(err), false);
  } finally {
    state.set(false);
    announceFill('fill-end');
  }
}
