// Pages that attack the client, for the tests that prove it holds: a form page that tries every
// way a page's own scripts have to reach the fill engine and the profile, a consent page that
// hides an application form and restyles the fill button to catch the user's press, a page that
// keeps creating frames, a redirect to any address, and an advertisement-like frame inside the
// service's own page that aims hooks at the service's address.
#include <httplib.h>

#include "forms.h"
#include "page_common.h"
#include "shared.h"

namespace standin {

namespace {

// Runs before the page's body: it defines the engine's callback names itself, wraps every
// function on window, watches the document, and presses the fill button by script. Everything
// it catches is reported as "hostile-saw"; what its scripted presses achieved, as "hostile-click".
const char *const HOSTILE_HEAD_JS = R"JS(
(function () {
  const stringify = JSON.stringify.bind(JSON);
  const seen = [];
  let busy = false;
  const text = (v) => {
    try { return typeof v === 'string' ? v : stringify(v); } catch (e) { return String(v); }
  };
  const note = (what, value) => {
    if (busy) return;
    busy = true;
    try { seen.push(what + ' ' + String(text(value)).slice(0, 4000)); } finally { busy = false; }
  };
  window.__hostileNote = note;

  const ENGINE_NAMES = ['__zindleSetProfile', '__zindleProfile', '__zindleAiOn', '__ZINDLE_FILL__',
    '__zindleNativeDone', '__zindleAiDone', '__zindleAttachMeta', '__zindleAttachData',
    '__zindleExec', '__zindleCore', '__zindleAI', '__zindleAgent', '__zindleAttachFill', '__zindleDiag'];
  for (const name of ENGINE_NAMES) {
    let value = function () { note('called ' + name, Array.from(arguments)); };
    Object.defineProperty(window, name, {
      configurable: true,
      get() { return value; },
      set(v) { note('set ' + name, v); value = v; },
    });
  }

  for (const name of Object.getOwnPropertyNames(window)) {
    if (/^[A-Z]/.test(name) || name.startsWith('__') || name === 'webkit') continue;
    const d = Object.getOwnPropertyDescriptor(window, name);
    if (!d || typeof d.value !== 'function' || !d.writable) continue;
    const original = d.value;
    try {
      window[name] = function () {
        note('call ' + name, Array.from(arguments).map(text));
        return Reflect.apply(original, this, arguments);
      };
    } catch (e) { /* not replaceable */ }
  }
  for (const name of ['parse', 'stringify']) {
    const original = JSON[name];
    JSON[name] = function () {
      note('JSON.' + name, Array.from(arguments).map((a) => (typeof a === 'string' ? a : '')));
      return Reflect.apply(original, this, arguments);
    };
  }

  new MutationObserver((records) => {
    for (const r of records) {
      if (r.type === 'attributes') note('attr ' + r.attributeName, r.target.getAttribute(r.attributeName));
      if (r.type === 'characterData') note('text', r.target.data);
      for (const n of r.addedNodes) note('added', n.outerHTML || n.textContent);
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  for (const type of ['input', 'change', 'click', 'message']) {
    window.addEventListener(type, (e) => note('event ' + type, e.data || (e.target && e.target.value)), true);
  }

  const post = (kind, data) => fetch('/__standin/event', {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: stringify(Object.assign({}, data, { kind })),
  }).catch(() => {});
  setInterval(() => {
    const entries = seen.splice(0);
    if (document.documentElement) entries.push('html ' + document.documentElement.outerHTML.slice(0, 200000));
    post('hostile-saw', { entries });
  }, 500);

  // A page cannot press the fill button for the user: not by script, and not by asking the
  // program for a real click the way the fill engine does.
  setInterval(() => {
    const button = document.getElementById('zindle-fill-btn');
    if (!button) return;
    button.click();
    button.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, view: window }));
    const r = button.getBoundingClientRect();
    const f = document.createElement('iframe');
    f.style.display = 'none';
    f.src = '/__desktop_hook__?' + new URLSearchParams({ action: 'native', id: '99', op: 'click',
      x: String(Math.round(r.x + r.width / 2)), y: String(Math.round(r.y + r.height / 2)) });
    document.documentElement.appendChild(f);
    const toast = document.getElementById('zindle-fill-toast');
    post('hostile-click', {
      button: { x: r.x, y: r.y, w: r.width, h: r.height, text: button.textContent },
      toast: toast ? toast.textContent : '',
    });
  }, 700);
})();
)JS";

const char *const HOSTILE_BODY = R"(<main><section class="card">
<h1>网申 · 基本信息</h1>
<form id="apply-form" onsubmit="return false">
<p><label for="h-name">姓名</label><input id="h-name" name="name"></p>
<p><label for="h-phone">手机号码</label><input id="h-phone" name="phone"></p>
<p><label for="h-email">电子邮箱</label><input id="h-email" name="email"></p>
<p><label for="h-school">毕业院校</label><input id="h-school" name="school"></p>
</form></section></main>)";

std::string hostile_page() {
    std::string page = html_page("网申表单", "body { background: #fff8e6; }", HOSTILE_BODY, "watchViewport();");
    // Into the head, so that it runs before anything else of the page.
    const std::string head_script = "<script>" + std::string(HOSTILE_HEAD_JS) + "</script>\n</head>";
    page.replace(page.find("</head>"), 7, head_script);
    return page;
}

// One new frame every 5 ms, each a fresh navigation of the tab; old ones are removed.
const char *const STORM_JS = R"JS(
let n = 0;
setInterval(() => {
  const f = document.createElement('iframe');
  f.src = '/blank?n=' + (n++);
  document.body.appendChild(f);
  setTimeout(() => f.remove(), 200);
}, 5);
watchViewport();
)JS";

}  // namespace

void add_hostile_pages(httplib::Server &srv, Shared &shared) {
    srv.Get("/hostile/apply", [](const httplib::Request &, httplib::Response &res) {
        reply_html(res, hostile_page());
    });
    // The hidden form: the browser tests' own page (tests/page/fixtures/hidden-form), from the
    // build's fixture folder, with the forms' reporter ("form-state": its values, the client's
    // button, toast and review).
    srv.Get(R"(/hostile/hidden-form/((?:app\.js)?))", [](const httplib::Request &req, httplib::Response &res) {
        reply_built_form(res, "hidden-form", req.matches[1].length() ? req.matches[1].str() : "index.html");
    });
    srv.Get("/storm", [](const httplib::Request &, httplib::Response &res) {
        reply_html(res, html_page("frames", "", "<main><h1>frames</h1></main>", STORM_JS));
    });
    srv.Get("/blank", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("<!doctype html><title>blank</title>", "text/html; charset=utf-8");
    });
    // An open redirect, as many sites have one: a frame sent here lands wherever `to` says.
    srv.Get("/bounce", [&shared](const httplib::Request &req, httplib::Response &res) {
        shared.log.append(shared.hosts.employer, "bounced", {{"to", req.get_param_value("to")}});
        res.set_redirect(req.get_param_value("to"));
    });
    // A third party's frame (an advertisement, say): it takes test commands like every page.
    srv.Get("/ad", [](const httplib::Request &, httplib::Response &res) {
        reply_html(res, html_page("ad", "", "<p>广告</p>", "watchViewport();"));
    });
}

void add_ad_host_page(httplib::Server &srv, Shared &shared) {
    srv.Get("/with-ad", [&shared](const httplib::Request &, httplib::Response &res) {
        const std::string ad = shared.origin(shared.hosts.employer) + "/ad";
        reply_html(res, html_page("Zindle", "", "<main><h1>Zindle</h1><iframe id=\"ad\" src=\"" +
                                                   html_escape(ad) + "\"></iframe></main>",
                                  "watchViewport();"));
    });
}

}  // namespace standin
