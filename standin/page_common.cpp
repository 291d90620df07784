#include "page_common.h"

#include "shared.h"

namespace standin {

// report merges kind in last, so a kind inside data is overwritten, and it swallows failures.
// pollCommands keeps one request in flight and schedules the next 150 ms after the previous one
// settles, whether it succeeded or failed. A non-200 answer counts as no command, and fields win
// over src. watchViewport updates the size label on every resize but reports only after 60 ms of
// quiet: resizes at 0, 30 and 50 ms give one report at about 110 ms.
const char *const PAGE_COMMON_JS = R"JS(
const STANDIN_EVENT_PATH = '/__standin/event';
const RESIZE_SETTLE_MS = 60;
const COMMAND_POLL_MS = 150;

function frameTo(src) {
  const frame = document.createElement('iframe');
  frame.style.display = 'none';
  frame.src = src;
  (document.documentElement || document.body).appendChild(frame);
  setTimeout(() => frame.remove(), 3000);
}

function bridge(fields) {
  frameTo('/__desktop_hook__?' + new URLSearchParams(fields));
}

function report(kind, data) {
  const body = JSON.stringify(Object.assign({}, data, { kind }));
  return fetch(STANDIN_EVENT_PATH, {
    method: 'POST', keepalive: true, body,
    headers: { 'Content-Type': 'application/json' },
  }).catch(() => {});
}

// A hook sent on a test's or a button's behalf, logged with which of them asked.
function sendHook(fields, via) {
  bridge(fields);
  report('hook-sent', { fields, via });
}

function viewportData(why, extra) {
  return Object.assign({
    why, w: window.innerWidth, h: window.innerHeight,
    title: document.title, path: location.pathname + location.search,
  }, extra ? extra() : {});
}

// An element's centre in page coordinates, for tests that point and click like a user.
function centreOf(el) {
  const r = el.getBoundingClientRect();
  return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };
}

// Reports where the elements with these ids are, once the page has loaded.
function reportControls(ids) {
  const send = () => {
    const controls = {};
    for (const id of ids) {
      const el = document.getElementById(id);
      if (el) controls[id] = centreOf(el);
    }
    report('controls', { path: location.pathname, controls });
  };
  if (document.readyState === 'complete') send();
  else window.addEventListener('load', send);
}

// Tests ask a page to send a hook by queueing it for the page's path: fields for its own hook
// address, or any address (another site's hook, a redirect) for a hidden frame.
function pollCommands() {
  const url = '/__standin/command?page=' + encodeURIComponent(location.pathname);
  const next = () => setTimeout(poll, COMMAND_POLL_MS);
  const poll = () => fetch(url, { cache: 'no-store' })
    .then((res) => (res.status === 200 ? res.json() : null))
    .then((cmd) => {
      if (cmd && cmd.fields) sendHook(cmd.fields, 'command');
      else if (cmd && cmd.src) {
        frameTo(cmd.src);
        report('frame-sent', { src: cmd.src });
      }
    })
    .catch(() => {})
    .then(next);
  poll();
}
pollCommands();

// A timer, not requestAnimationFrame: a tab shrunk to nothing may get no frames.
function watchViewport(extra) {
  let timer = 0;
  const show = () => {
    const el = document.getElementById('standin-size');
    if (el) el.textContent = window.innerWidth + ' × ' + window.innerHeight;
  };
  window.addEventListener('resize', () => {
    show();
    clearTimeout(timer);
    timer = setTimeout(() => report('viewport', viewportData('resize', extra)), RESIZE_SETTLE_MS);
  });
  const onLoad = () => { show(); report('viewport', viewportData('load', extra)); };
  if (document.readyState === 'complete') onLoad();
  else window.addEventListener('load', onLoad);
}
)JS";

namespace {

// The body's top padding follows the strip variable, falling back to 0px, so content starts below
// an injected strip and at the very top when there is none.
const char *const BASE_CSS = R"CSS(
* { box-sizing: border-box; }
body {
  margin: 0;
  padding-top: var(--zindle-strip, 0px);
  font: 14px/1.6 -apple-system, "PingFang SC", "Noto Sans CJK SC", sans-serif;
  color: #202124;
  background: #f4f5f7;
}
main { max-width: 880px; margin: 0 auto; padding: 20px 24px 40px; }
.card {
  background: #fff; border: 1px solid #e3e5e8; border-radius: 10px;
  padding: 16px 20px; margin: 0 0 16px;
}
h1 { font-size: 22px; margin: 0 0 8px; }
h2 { font-size: 16px; margin: 0 0 10px; }
a { color: #1a5fd0; }
button {
  font: inherit; padding: 6px 14px; border-radius: 8px; border: 1px solid #c8ccd2;
  background: #fff; cursor: pointer; margin: 4px 8px 4px 0;
}
button.primary { background: #1a73e8; border-color: #1a73e8; color: #fff; }
ul.links { margin: 0; padding-left: 20px; }
pre {
  white-space: pre-wrap; word-break: break-all; background: #f7f8fa; border-radius: 6px;
  padding: 8px 10px; margin: 6px 0 0; font-size: 12px; max-height: 180px; overflow: auto;
}
.muted { color: #5f6368; }
)CSS";

}  // namespace

std::string html_page(const std::string &title, const std::string &style, const std::string &body,
                      const std::string &script) {
    std::string out = "<!doctype html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    // Only the title is escaped here; callers must pass style, body and script already safe to
    // insert.
    out += html_escape(title);
    out += "</title>\n<style>";
    out += BASE_CSS;
    // Base rules come first, so a page rule of equal specificity overrides them.
    out += style;
    out += "</style>\n</head>\n<body>\n";
    // The body precedes the script, so top-level getElementById calls in page scripts find their
    // elements.
    out += body;
    out += "\n<script>";
    out += PAGE_COMMON_JS;
    // The page script shares one script element with the common code and follows it, so it can
    // call bridge, report, sendHook, reportControls and watchViewport at top level; the common
    // pollCommands() call has already run by then.
    out += script;
    out += "</script>\n</body>\n</html>\n";
    return out;
}

}  // namespace standin
