// The service's website: the main page that the client shows in its main web
// view, and the log-in that sets the session cookie the client reads.
#include <httplib.h>

#include "forms.h"
#include "page_common.h"
#include "shared.h"

namespace standin {

namespace {

// Limit passed to utf8_prefix when trimming the name submitted at log-in.
constexpr size_t MAX_USER_LEN = 40;

// The sticky header's top offset follows the strip variable, so the header stays pinned just below
// an injected strip and at 0 without one.
const char *const MAIN_CSS = R"CSS(
.site-head {
  position: sticky; top: var(--zindle-strip, 0px); z-index: 10;
  display: flex; align-items: center; gap: 16px;
  background: #1f3b63; color: #fff; padding: 0 24px; height: 52px;
}
.site-head .logo { font-size: 18px; font-weight: 600; letter-spacing: 1px; }
.site-head nav a { color: #dce6f5; margin-right: 14px; text-decoration: none; }
#login-state { margin: 0 0 4px; }
.debug { border-style: dashed; }
.debug dt { float: left; width: 110px; color: #5f6368; }
.debug dd { margin: 0 0 4px 110px; }
#profile-card label { display: block; margin: 0 0 8px; }
#profile-card input, #profile-card textarea { font: inherit; width: 100%; padding: 5px 8px; border: 1px solid #c8ccd2; border-radius: 6px; }
#pf-result { font-weight: 600; }
#attach-card label { margin-right: 10px; }
#att-list { border-collapse: collapse; width: 100%; margin: 6px 0; }
#att-list th, #att-list td { text-align: left; padding: 4px 6px; border-bottom: 1px solid #e3e5e8; font-size: 13px; }
)CSS";

// Wraps the client's tab and profile callbacks on window, calling any earlier function rather than
// replacing it. Each tab payload is kept in window.__standinTabs, and the strip layout is reported
// 300 ms after each push. When no earlier profile callback exists, the wrapper stores the profile
// itself. The banner watcher reports only when its serialised state changes. The hello hook goes
// out on load only if the strip variable is unset. Top-level lookups need the ids that main_page
// writes.
const char *const MAIN_JS = R"JS(
const SET_TABS_LOG = [];
window.__standinTabs = SET_TABS_LOG;

function stripPresent() {
  return document.documentElement.style.getPropertyValue('--zindle-strip') !== '';
}

function showTabs(payload) {
  document.getElementById('tabs-count').textContent = String(SET_TABS_LOG.length);
  document.getElementById('tabs-last').textContent = JSON.stringify(payload);
}

// Wrap, never replace: the client's strip script owns the real callback.
(function wrapSetTabs() {
  const previous = window.__zindleSetTabs;
  window.__zindleSetTabs = function (payload) {
    SET_TABS_LOG.push(payload);
    showTabs(payload);
    report('set-tabs', { payload, n: SET_TABS_LOG.length });
    const result = typeof previous === 'function' ? previous.apply(this, arguments) : undefined;
    // Once the strip has drawn (and any closing tab is gone), tell tests where things are, in
    // page coordinates, so that they can point and click like a user.
    setTimeout(reportStripLayout, 300);
    return result;
  };
})();

function reportStripLayout() {
  const strip = document.getElementById('zindle-strip');
  if (!strip) return;
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) };
  };
  const pick = (selector, key) => Object.fromEntries(
    [...strip.querySelectorAll(selector)].map((el) => [el.dataset[key], box(el)]));
  const drag = strip.querySelector('.zindle-drag');
  report('strip-layout', {
    tabs: pick('.tab[data-label]', 'label'),
    lights: pick('.zindle-light', 'action'),
    drag: drag ? box(drag) : null,
  });
}

// The profile card: shows window.__zindleProfile (set by the client's strip script), edits a
// few keys including the education list, and saves the whole profile through profile-save.
function profileNow() {
  const p = window.__zindleProfile;
  return p && typeof p === 'object' && !Array.isArray(p) ? p : {};
}

function showProfile() {
  const p = profileNow();
  document.getElementById('pf-name').value = typeof p.name === 'string' ? p.name : '';
  document.getElementById('pf-phone').value = typeof p.phone === 'string' ? p.phone : '';
  const education = Array.isArray(p.education) ? p.education : [];
  document.getElementById('pf-education').value = education
    .map((e) => [e && e.school, e && e.degree].filter(Boolean).join(' / ')).join('\n');
  document.getElementById('pf-keys').textContent = Object.keys(p).join(', ') || '（空）';
}

// Each line is "school / degree"; an entry keeps the keys this card does not edit.
function editedProfile() {
  const next = Object.assign({}, profileNow());
  for (const key of ['name', 'phone']) {
    const value = document.getElementById('pf-' + key).value.trim();
    if (value) next[key] = value; else delete next[key];
  }
  const old = Array.isArray(next.education) ? next.education : [];
  const lines = document.getElementById('pf-education').value.split('\n').map((l) => l.trim()).filter(Boolean);
  next.education = lines.map((line, i) => {
    const [school, degree] = line.split('/').map((s) => s.trim());
    const entry = Object.assign({}, old[i] && typeof old[i] === 'object' ? old[i] : {}, { school });
    if (degree) entry.degree = degree; else delete entry.degree;
    return entry;
  });
  if (!next.education.length) delete next.education;
  return next;
}

(function wrapProfileCallbacks() {
  const previous = window.__zindleSetProfile;
  window.__zindleSetProfile = function (profile) {
    const result = typeof previous === 'function' ? previous.apply(this, arguments) : undefined;
    if (typeof previous !== 'function') window.__zindleProfile = profile;
    showProfile();
    report('profile-set', { profile: profileNow(), at: Date.now() });
    return result;
  };
  // The client answers after delivering the saved profile to every page, so the profile this
  // page holds at that moment is recorded with the answer.
  window.__zindleProfileSaved = function (word) {
    document.getElementById('pf-result').textContent = word;
    report('profile-saved', { word, profile: profileNow(), at: Date.now() });
  };
})();

document.getElementById('pf-save').addEventListener('click', () => {
  document.getElementById('pf-result').textContent = '';
  bridge({ action: 'profile-save', data: JSON.stringify(editedProfile()) });
  report('hook-sent', { fields: { action: 'profile-save' }, via: 'button' });
});
document.getElementById('pf-reload').addEventListener('click', () => bridge({ action: 'profile-get' }));
document.getElementById('open-profile').addEventListener('click', () => bridge({ action: 'open-profile' }));
// What a field holds once typing has paused, so that a test with real input knows its keys have
// all arrived before it clicks elsewhere (a click can overtake keys still queued for the page).
for (const id of ['pf-name', 'pf-phone', 'pf-education']) {
  let timer = 0;
  document.getElementById(id).addEventListener('input', (e) => {
    clearTimeout(timer);
    timer = setTimeout(() => report('card-input', { id, value: e.target.value }), 150);
  });
}
// Where the card's controls are, for tests that use them with real input.
window.addEventListener('load', () => {
  const rect = (id) => centreOf(document.getElementById(id));
  report('profile-card', { name: rect('pf-name'), phone: rect('pf-phone'), education: rect('pf-education'), save: rect('pf-save') });
});
reportControls(['nav-login']);

// The client's login banner for the career-centre site: whether it shows and where its buttons
// are, again after every resize (a tab in front shrinks this page to the strip).
(function watchTalksBanner() {
  let last = '';
  const check = () => {
    const banner = document.getElementById('zindle-talks-login');
    const buttons = banner ? Object.fromEntries(
      [...banner.querySelectorAll('button')].map((b) => [b.textContent, centreOf(b)])) : {};
    const state = { shown: Boolean(banner), text: banner ? banner.textContent : '', buttons, h: window.innerHeight };
    const key = JSON.stringify(state);
    if (key === last) return;
    last = key;
    report('talks-banner', state);
  };
  new MutationObserver(check).observe(document.documentElement, { childList: true, subtree: true });
  window.addEventListener('resize', check);
  check();
})();

document.getElementById('open-tab').addEventListener('click', (ev) => {
  sendHook({ action: 'open-tab', url: ev.currentTarget.dataset.url }, 'button');
});

window.addEventListener('load', () => {
  const strip = document.documentElement.style.getPropertyValue('--zindle-strip');
  document.getElementById('strip-state').textContent = strip ? '已注入（' + strip + '）' : '未注入';
  // Without the strip script nobody else asks for the tab payload.
  if (!stripPresent()) {
    bridge({ action: 'hello' });
    report('hello-sent', {});
  }
});

watchViewport(() => ({ strip: stripPresent() }));
)JS";

// Renders the main page for a user name, or for a logged-out visitor when user is empty.
std::string main_page(const Shared &shared, const std::optional<std::string> &user) {
    // Origin of the employer site, used as the base of every job and form link below.
    const std::string employer = shared.origin(shared.hosts.employer);
    // The sample-profile button sits inside the header bar, so the cards below keep their layout.
    std::string body = R"(<header class="site-head"><span class="logo">Zindle</span><nav>)"
                       R"(<a href="/">首页</a><a id="nav-login" href="/login">登录</a></nav>)" + sample_profile_button() +
                       R"(</header>
<main>
<section class="card">
<h1>Zindle 求职助手</h1>
<p id="login-state">)";
    if (user) {
        // The name comes from the log-in form, so it is escaped before insertion.
        body += "已登录：<b id=\"login-user\">" + html_escape(*user) + "</b> · <a href=\"/logout\">退出登录</a>";
    } else {
        body += "未登录 · <a href=\"/login\">登录</a>";
    }
    // The ids pf-name, pf-phone, pf-education, pf-save, pf-reload, pf-result, pf-keys and
    // open-profile are looked up at the top level of MAIN_JS; a missing one makes addEventListener
    // throw on null and halts the rest of that script.
    body += R"(</p>
<p class="muted">投递档案只保存在本机；在岗位页面点“一键填写”即可填表。</p>
</section>
<section class="card" id="profile-card">
<h2>投递档案</h2>
<p class="muted">档案只在本机：这里读的是客户端送来的 window.__zindleProfile，保存经 profile-save 写回本机。</p>
<label>姓名 <input id="pf-name" autocomplete="off"></label>
<label>手机 <input id="pf-phone" autocomplete="off"></label>
<label>教育经历（每行一段：学校 / 学历）<textarea id="pf-education" rows="3"></textarea></label>
<p class="muted">档案里的键：<span id="pf-keys">（空）</span></p>
<p><button id="pf-save" class="primary">保存档案</button><button id="pf-reload">重新读取</button><button id="open-profile">打开投递档案页</button>
结果：<span id="pf-result"></span></p>
</section>
)" + attach_manager_card() + R"(<section class="card">
<h2>推荐岗位</h2>
<ul class="links">
)";
    // One link per employer job, addressed by its number: job 3 links to the employer origin
    // followed by /jobs/3.
    for (const auto &job : employer_jobs()) {
        body += "<li><a target=\"_blank\" href=\"" + html_escape(employer) + "/jobs/" + std::to_string(job.n) +
                "\">" + html_escape(job.title) + " · " + html_escape(job.company) + "</a></li>\n";
    }
    // Direct links to the two application forms, so a form can be opened without going through a
    // job page.
    body += "<li><a target=\"_blank\" href=\"" + html_escape(employer) + "/apply/basic\">网申表单：基本信息</a></li>\n";
    body += "<li><a target=\"_blank\" href=\"" + html_escape(employer) + "/apply/attachments\">网申表单：附件材料</a></li>\n";
    // The open-tab click handler reads data-url and sends it in an open-tab hook, instead of
    // letting the page navigate.
    body += "</ul>\n<p><button id=\"open-tab\" class=\"primary\" data-url=\"" + html_escape(employer) +
            "/jobs/1\">在新标签打开岗位 1</button></p>\n</section>\n";
    // The debug card's ids are filled by scripts: strip-state on load, standin-size by
    // watchViewport, and tabs-count and tabs-last on each tab push.
    body += R"(<section class="card debug" id="standin-debug">
<h2>调试信息</h2>
<dl>
<dt>标签栏脚本</dt><dd id="strip-state">检查中</dd>
<dt>窗口大小</dt><dd id="standin-size">—</dd>
<dt>标签推送次数</dt><dd id="tabs-count">0</dd>
<dt>最后一次推送</dt><dd><pre id="tabs-last">（尚未收到）</pre></dd>
</dl>
</section>
</main>)";
    // The page script is MAIN_JS followed by the attachment manager's script, and both run after
    // the common helpers.
    return html_page("Zindle", MAIN_CSS, body, std::string(MAIN_JS) + ATTACH_MANAGER_JS);
}

// Credentials come prefilled, but the POST handler reads only the user field.
std::string login_page() {
    const std::string body = R"(<main>
<section class="card">
<h1>登录 Zindle</h1>
<form method="post" action="/login">
<p><label>用户名 <input name="user" value="demo" autocomplete="username"></label></p>
<p><label>密码 <input name="password" type="password" value="demo" autocomplete="current-password"></label></p>
<p><button id="login-submit" class="primary" type="submit">登录</button> <a href="/">返回首页</a></p>
</form>
</section>
</main>)";
    // Reports the submit button's centre so tests can click it with real input.
    return html_page("登录 - Zindle", "", body, "reportControls(['login-submit']);");
}

}  // namespace

// Handlers capture shared by reference, so it must outlive the server.
void add_service_pages(httplib::Server &srv, Shared &shared) {
    srv.Get("/", [&shared](const httplib::Request &req, httplib::Response &res) {
        // An absent or unknown session token gives an empty user and the logged-out view.
        reply_html(res, main_page(shared, shared.service_sessions.user_of(session_token(req))));
    });

    srv.Get("/login", [](const httplib::Request &, httplib::Response &res) { reply_html(res, login_page()); });

    srv.Post("/login", [&shared](const httplib::Request &req, httplib::Response &res) {
        std::string user = req.get_param_value("user");
        // An empty name falls back to "demo", and any name opens a session.
        if (user.empty()) user = "demo";
        user = utf8_prefix(user, MAX_USER_LEN);
        // Each log-in creates a new token, even for a name that already has one.
        const auto token = shared.service_sessions.create(user);
        shared.log.append(shared.hosts.service, "login", {{"user", user}});
        res.set_header("Set-Cookie", session_cookie(token));
        // A 303 makes the browser follow with a GET to "/", which then reads the new cookie and
        // shows the logged-in state.
        res.set_redirect("/", 303);
    });

    srv.Get("/logout", [&shared](const httplib::Request &req, httplib::Response &res) {
        // Drops the server session first; the expired cookie then clears the browser's copy.
        shared.service_sessions.drop(session_token(req));
        res.set_header("Set-Cookie", expired_session_cookie());
        res.set_redirect("/", 303);
    });
}

}  // namespace standin
