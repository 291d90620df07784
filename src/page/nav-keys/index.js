// Back, forward and reload inside a tab, which has no browser around it to offer them.

const KEY_COMMANDS = { '[': 'back', ']': 'forward', r: 'reload', R: 'reload' };
const ARROW_COMMANDS = { ArrowLeft: 'back', ArrowRight: 'forward' };
const BUTTON_COMMANDS = { 3: 'back', 4: 'forward' };

const RUN = {
  back: () => history.back(),
  forward: () => history.forward(),
  reload: () => location.reload(),
};

function keyCommand(e) {
  const command = e.metaKey && !e.ctrlKey && !e.altKey;
  // On Linux the Control key does what the Command key does elsewhere.
  const control = e.ctrlKey && !e.metaKey && !e.altKey;
  if (command || control) return KEY_COMMANDS[e.key] || null;
  // Alt+Left / Alt+Right: this platform's usual back and forward keys.
  if (e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey) return ARROW_COMMANDS[e.key] || null;
  return null;
}

const buttonCommand = (e) => BUTTON_COMMANDS[e.button] || null;

// Capture phase, so the shortcut runs before the page's own handlers; propagation is left alone
// so the page still sees the event.
function listen(type, commandOf) {
  document.addEventListener(type, (e) => {
    const command = commandOf(e);
    if (!command) return;
    e.preventDefault();
    RUN[command]();
  }, true);
}

listen('keydown', keyCommand);
listen('mousedown', buttonCommand);
// Engines also step through history when a side button is released; the press has already
// done it, so the release must not do it a second time.
document.addEventListener('mouseup', (e) => {
  if (buttonCommand(e)) e.preventDefault();
}, true);
