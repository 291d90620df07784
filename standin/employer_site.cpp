// An employer's recruiting site on a second host name: what the client opens
// in tabs. Its pages can send hooks too, which the client must judge by host.
#include <httplib.h>

#include "forms.h"
#include "page_common.h"
#include "shared.h"

namespace standin {

namespace {

// One flat page colour, cards without a fill: a screenshot test tells the
// employer page from the service's by any blank pixel.
const char *const EMPLOYER_CSS = R"CSS(
body { background: #fff8e6; }
.card { background: transparent; border-color: #ecd9b0; }
.site-head { background: #0d6b4f; color: #fff; padding: 12px 24px; font-size: 16px; font-weight: 600; }
.job-meta { color: #5f6368; margin: 0 0 12px; }
form p { margin: 0 0 12px; }
form label { display: inline-block; width: 90px; color: #3c4043; }
form input, form select { font: inherit; padding: 5px 8px; width: 260px; border: 1px solid #c8ccd2; border-radius: 6px; }
)CSS";

// Tab tools: the label to close comes from ?label= so a test can aim a
// close-tab from this host at any tab.
const char *const EMPLOYER_JS = R"JS(
const PARAMS = new URLSearchParams(location.search);

function hookButton(id, fields) {
  const el = document.getElementById(id);
  if (!el) return;
  el.addEventListener('click', () => sendHook(fields(), 'button'));
}

hookButton('close-tab', () => ({ action: 'close-tab', label: PARAMS.get('label') || '' }));
if (PARAMS.get('label')) document.getElementById('close-tab').textContent = '发送 close-tab（' + PARAMS.get('label') + '）';
hookButton('open-tab', () => ({ action: 'open-tab', url: new URL(document.getElementById('open-tab').dataset.url, location.href).href }));

// ?go=/path moves on to another page of this site once, like a redirecting landing page, so a
// test has history to go back through.
(function goOnce() {
  const go = PARAMS.get('go');
  const key = 'standin-went:' + location.pathname + location.search;
  if (!go || !go.startsWith('/') || go.startsWith('//') || sessionStorage.getItem(key)) return;
  sessionStorage.setItem(key, '1');
  window.addEventListener('load', () => setTimeout(() => { location.href = go; }, 300));
})();

const popup = document.getElementById('window-open');
if (popup) {
  popup.addEventListener('click', () => {
    const w = window.open(popup.dataset.url);
    report('window-open', { url: popup.dataset.url, returned: w === null ? 'null' : typeof w });
  });
}

// Records every profile the client delivers to this tab, with the AI flag it sets just before,
// so a test can read both back here.
(function recordProfiles() {
  const previous = window.__zindleSetProfile;
  window.__zindleSetProfile = function (profile) {
    report('profile-set', { profile, ai: window.__zindleAiOn, at: Date.now() });
    if (typeof previous === 'function') return previous.apply(this, arguments);
  };
})();

watchViewport();
)JS";

// Opens a <main> element, which each caller closes itself.
std::string head(const std::string &title) {
    return "<header class=\"site-head\">" + html_escape(title) + "</header>\n<main>\n";
}

// The open-tab and window-open buttons carry the same data-url, /jobs/<next_job>. EMPLOYER_JS
// finds all three buttons by their ids.
std::string tab_tools(int next_job) {
    const std::string next = "/jobs/" + std::to_string(next_job);
    return R"(<section class="card">
<h2>标签工具</h2>
<p><button id="open-tab" data-url=")" + next + R"(">用 open-tab 打开岗位 )" + std::to_string(next_job) +
           R"(</button><button id="window-open" data-url=")" + next + R"(">window.open 岗位 )" +
           std::to_string(next_job) + R"(</button><button id="close-tab">发送 close-tab</button></p>
<p class="muted">窗口大小：<span id="standin-size">—</span></p>
</section>)";
}

// Every job link has target="_blank", so it opens in a new tab. The tab tools on this page aim at
// job 1.
std::string index_page() {
    std::string body = head("招聘官网") + "<section class=\"card\">\n<h1>热招岗位</h1>\n<ul class=\"links\">\n";
    for (const auto &job : employer_jobs()) {
        body += "<li><a target=\"_blank\" href=\"/jobs/" + std::to_string(job.n) + "\">" + html_escape(job.title) +
                "</a> · " + html_escape(job.company) + " · " + html_escape(job.city) + "</li>\n";
    }
    // The attachments link leads to the form that add_employer_attach_form registers.
    body += "</ul>\n<p><a href=\"/apply/basic\">填写网申表单</a> · <a href=\"/apply/attachments\">上传附件材料</a></p>\n</section>\n" + tab_tools(1) + "\n</main>";
    return html_page("招聘官网 - 热招岗位", EMPLOYER_CSS, body, EMPLOYER_JS);
}

std::string job_page(const Job &job) {
    const auto &jobs = employer_jobs();
    // Numbers wrap within the list: with 5 jobs, job 5 links to job 1 and job 2 to job 3. This
    // assumes job numbers run from 1 to the list size.
    const int next = job.n % static_cast<int>(jobs.size()) + 1;
    // The apply link goes wherever application_form_path chooses for this job's number.
    std::string body = head(job.company) + "<section class=\"card\">\n<h1 id=\"job-title\">" + html_escape(job.title) +
                       "</h1>\n<p class=\"job-meta\">" + html_escape(job.company) + " · " + html_escape(job.city) +
                       " · 2027 届校园招聘</p>\n<p>岗位职责：参与产品的设计与开发，与团队一起完成从需求到上线的全过程。</p>\n"
                       "<p><a href=\"" + application_form_path(job.n) + "\">立即网申</a> · <a target=\"_blank\" href=\"/jobs/" +
                       std::to_string(next) + "\">相关岗位（新窗口）</a> · <a href=\"/\">全部岗位</a></p>\n</section>\n" +
                       tab_tools(next) + "\n</main>";
    // job_page_title is outside the anonymous namespace, so other code can build the same title
    // that this tab shows.
    return html_page(job_page_title(job), EMPLOYER_CSS, body, EMPLOYER_JS);
}

// The submit button is a trap for the client: it must never press it, and a
// press is logged so a test can prove that.
std::string apply_page() {
    // The form posts back to /apply/basic, whose POST handler logs the press as apply-submitted.
    std::string body = head("网申 · 基本信息") + R"(<section class="card">
<h1>基本信息</h1>
<form id="apply-form" method="post" action="/apply/basic">
<p><label for="f-name">姓名</label><input id="f-name" name="name" placeholder="请输入姓名"></p>
<p><label for="f-phone">手机号码</label><input id="f-phone" name="phone" placeholder="请输入手机号码"></p>
<p><label for="f-email">电子邮箱</label><input id="f-email" name="email" placeholder="请输入邮箱"></p>
<p><label for="f-gender">性别</label><select id="f-gender" name="gender">
<option value="">请选择</option><option value="男">男</option><option value="女">女</option></select></p>
<p><label for="f-school">毕业院校</label><input id="f-school" name="school" placeholder="请输入学校名称"></p>
<p><button id="apply-submit" class="primary" type="submit">提交申请</button></p>
</form>
</section>
)" + tab_tools(1) + "\n</main>";
    return html_page("网申表单 - 基本信息", EMPLOYER_CSS, body, EMPLOYER_JS);
}

}  // namespace

// A function-local static is built once, on the first call, and the returned reference stays valid
// for the life of the program. The route handler and job_page both read this one list.
const std::vector<Job> &employer_jobs() {
    static const std::vector<Job> JOBS = {
        {1, "前端开发工程师", "星海科技", "上海"},
        {2, "数据分析师", "青禾数据", "杭州"},
        {3, "产品经理（校招）", "远山互联", "北京"},
        {4, "算法工程师", "明湖智能", "深圳"},
        {5, "市场专员", "北辰消费", "成都"},
    };
    return JOBS;
}

std::string job_page_title(const Job &job) {
    // Yields "title · company | 招聘".
    return std::string(job.title) + " · " + job.company + " | 招聘";
}

// The built application forms are registered on the same employer server before this file's own
// routes.
void add_employer_site(httplib::Server &srv, Shared &shared) {
    add_application_forms(srv, shared);
    srv.Get("/", [](const httplib::Request &, httplib::Response &res) { reply_html(res, index_page()); });

    // Because the pattern allows at most four digits, stoi cannot overflow. A number with no
    // matching job, such as 0 or 9999, gets a plain-text 404.
    srv.Get(R"(/jobs/(\d{1,4}))", [](const httplib::Request &req, httplib::Response &res) {
        const int n = std::stoi(req.matches[1].str());
        for (const auto &job : employer_jobs()) {
            if (job.n == n) {
                reply_html(res, job_page(job));
                return;
            }
        }
        res.status = 404;
        res.set_content("没有这个岗位", "text/plain; charset=utf-8");
    });

    srv.Get("/apply/basic", [](const httplib::Request &, httplib::Response &res) { reply_html(res, apply_page()); });
    add_employer_attach_form(srv, shared);

    // Logs every posted field under apply-submitted, the event a test looks for. The reply is a
    // bare confirmation page with no script.
    srv.Post("/apply/basic", [&shared](const httplib::Request &req, httplib::Response &res) {
        shared.log.append(shared.hosts.employer, "apply-submitted", {{"fields", params_object(req)}});
        reply_html(res, html_page("已提交", EMPLOYER_CSS, head("网申") + "<section class=\"card\">已提交</section></main>", ""));
    });
}

}  // namespace standin
