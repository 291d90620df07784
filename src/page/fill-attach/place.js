// Putting a file into an input the way a user's choice would, and watching whether the page
// takes it up. Nothing on the page is clicked: uploading stays with the user.

export const FEEDBACK_POLL_MS = 300;
export const FEEDBACK_WAIT_MS = 6000;
const PROGRESS_WORDS = ['上传中', '解析中', '已上传'];

/** Sets the input's file list to this one file and fires input and change; { ok, reason }. */
export function inject(input, file) {
  try {
    const transfer = new DataTransfer();
    transfer.items.add(file);
    input.files = transfer.files;
    input.dispatchEvent(new Event('input', { bubbles: true }));
    input.dispatchEvent(new Event('change', { bubbles: true }));
    const first = input.files && input.files[0];
    if (!first) return { ok: false, reason: '回读为空' };
    return { ok: first.name === file.name, reason: '' };
  } catch (err) {
    return { ok: false, reason: String(err?.message ?? err) };
  }
}

function snapshot() {
  const body = document.body;
  return { text: body ? body.innerText || body.textContent || '' : '', images: document.images.length };
}

/**
 * Resolves true once the page shows the file: its name in the text, a progress word that was not
 * there before, or another image; false after 6 s without any.
 */
export function waitFeedback(name) {
  const before = snapshot();
  const newWord = (text) => PROGRESS_WORDS.some((w) => text.includes(w) && !before.text.includes(w));
  return new Promise((resolve) => {
    const started = Date.now();
    const check = () => {
      const now = snapshot();
      if ((name && now.text.includes(name)) || newWord(now.text) || now.images > before.images) {
        resolve(true);
      } else if (Date.now() - started >= FEEDBACK_WAIT_MS) {
        resolve(false);
      } else {
        setTimeout(check, FEEDBACK_POLL_MS);
      }
    };
    setTimeout(check, FEEDBACK_POLL_MS);
  });
}
