// Application forms on the employer's host: the fill tests' forms, built with Element Plus, Ant
// Design, Arco Design and plain HTML, served from the build tree as they are, each with a small
// reporter of the stand-in's own.
#include <httplib.h>

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "forms.h"
#include "page_common.h"
#include "shared.h"

#ifndef STANDIN_FORMS_DIR
#error "STANDIN_FORMS_DIR must name the folder of the built forms"
#endif

namespace standin {

namespace {

constexpr std::array<const char *, 4> FORMS = {"element-plus", "antd", "arco", "plain"};
// Forms of hard controls for the per-field agent, served beside them but behind no job.
constexpr std::array<const char *, 3> AGENT_FORMS = {"agent-element-plus", "agent-antd", "agent-naive"};

// What the form holds and what the client shows on it, reported whenever it changes. A timer,
// not an observer: a form's model changes without touching the document.
const char *const FORM_REPORTER_JS = R"JS(
(function () {
  let last = '';
  const box = (el) => {
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return r.width > 0 ? { x: Math.round(r.x), y: Math.round(r.y), w: Math.round(r.width), h: Math.round(r.height) } : null;
  };
  setInterval(() => {
    const f = window.fixture || {};
    const review = document.getElementById('zindle-review');
    const toast = document.getElementById('zindle-fill-toast');
    const state = {
      path: location.pathname,
      model: f.model ? f.model() : null,
      counts: f.counts || null,
      button: box(document.getElementById('zindle-fill-btn')),
      buttonText: (document.getElementById('zindle-fill-btn') || {}).textContent || '',
      toast: toast ? toast.textContent : '',
      review: review && review.children[1] ? review.children[1].textContent : '',
      rows: review ? [...review.children].slice(3).map((r) => r.textContent) : [],
    };
    const key = JSON.stringify(state);
    if (key === last) return;
    last = key;
    report('form-state', state);
  }, 250);
})();
)JS";

bool known_form(const std::string &name) {
    for (const char *form : FORMS) {
        if (name == form) return true;
    }
    for (const char *form : AGENT_FORMS) {
        if (name == form) return true;
    }
    return false;
}

std::optional<std::string> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string content_type(const std::string &file) {
    if (file.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (file.ends_with(".css")) return "text/css; charset=utf-8";
    return "text/html; charset=utf-8";
}

// The page's own scripts come first: the reporter reads what they expose.
std::string with_reporter(std::string html) {
    const std::string script = std::string("<script>") + PAGE_COMMON_JS + FORM_REPORTER_JS + "</script>\n";
    const auto at = html.rfind("</body>");
    html.insert(at == std::string::npos ? html.size() : at, script);
    return html;
}

}  // namespace

void reply_built_form(httplib::Response &res, const std::string &name, const std::string &file) {
    const auto body = read_file(std::string(STANDIN_FORMS_DIR) + "/" + name + "/" + file);
    if (!body) {
        res.status = 404;
        res.set_content("没有这份表单（先构建 page_fixtures）", "text/plain; charset=utf-8");
        return;
    }
    if (file == "index.html") {
        reply_html(res, with_reporter(*body));
        return;
    }
    res.set_content(*body, content_type(file));
}

std::string application_form_path(int job) {
    if (job >= 1 && job <= static_cast<int>(FORMS.size())) return std::string("/apply/forms/") + FORMS[job - 1] + "/";
    return "/apply/basic";
}

void add_application_forms(httplib::Server &srv, Shared &) {
    srv.Get(R"(/apply/forms/([a-z-]+)/([a-z]+\.(?:html|js|css))?)", [](const httplib::Request &req, httplib::Response &res) {
        const std::string name = req.matches[1].str();
        const std::string file = req.matches[2].matched ? req.matches[2].str() : "index.html";
        if (!known_form(name)) {
            res.status = 404;
            res.set_content("没有这份表单", "text/plain; charset=utf-8");
            return;
        }
        reply_built_form(res, name, file);
    });
}

}  // namespace standin
