// The real WebKitGTK host under a virtual display: what the bridge relies on from the engine.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <chrono>
#include <mutex>
#include <thread>

#include "common/url.h"
#include "host/gtk/gtk_host.h"

namespace zindle {
namespace {

// Pages that report to the test through hook navigations, served from loopback.
const char* PAGE = R"(<!doctype html><html><head><title>host test</title></head><body>
<iframe src="/child"></iframe>
<script>
function hook(q, frag) {
  const f = document.createElement('iframe');
  f.style.display = 'none';
  f.src = '/__desktop_hook__?' + new URLSearchParams(q) + (frag ? '#' + frag : '');
  document.documentElement.appendChild(f);
}
window.addEventListener('load', () => {
  hook({report: 'init', seen: String(window.__initSeen)});
  hook({report: 'fragment'}, '%7B%22big%22%3A%22payload%22%7D');
  hook({report: 'open', returned: String(window.open('/elsewhere'))});
});
window.addEventListener('message', (e) => hook({report: 'child', seen: e.data}));
</script></body></html>)";

// The child frame reports to its parent what it sees of __initSeen; the test expects undefined,
// which shows the init script runs only in the top frame.
const char* CHILD = R"(<!doctype html><script>
parent.postMessage(String(window.__initSeen), '*');
</script>)";

// What the page's own scripts can see of the engine's world, and a frame sent through a redirect.
const char* WORLDS = R"(<!doctype html><html><body><script>
function hook(q) {
  const f = document.createElement('iframe');
  f.style.display = 'none';
  f.src = '/__desktop_hook__?' + new URLSearchParams(q);
  document.documentElement.appendChild(f);
}
window.__pageOwn = 'page';
window.addEventListener('load', () => {
  hook({report: 'page-sees', engine: String(window.__engineOwn),
        dom: String(document.documentElement.dataset.engine),
        channel: typeof (window.webkit && window.webkit.messageHandlers &&
                        window.webkit.messageHandlers.zindle)});
  const f = document.createElement('iframe');
  f.src = '/bounce';
  document.body.appendChild(f);
});
</script></body></html>)";

// Sets a global in the engine world and marks the shared document; WORLDS then reports the mark
// but not the global, so the two worlds share the DOM but not their scripts.
const char* ENGINE_SCRIPT = R"(window.__engineOwn = 'engine';
document.addEventListener('DOMContentLoaded', () => {
  document.documentElement.dataset.engine = 'ran';
});)";

// Sends a hook from whichever world it is evaluated in, saying what that world sees.
const char* REPORT_WORLD = R"((() => {
  const f = document.createElement('iframe');
  f.src = '/__desktop_hook__?report=' + (window.__engineOwn ? 'engine-world' : 'page-world')
    + '&page=' + String(window.__pageOwn);
  document.documentElement.appendChild(f);
})();)";

// Serves the test pages from loopback on a thread of its own and records in navigations every hook
// that a view's handler cancelled, plus engine messages in some tests.
struct HostTest : ::testing::Test {
  httplib::Server server;
  std::thread server_thread;
  int port = 0;
  // Atomic because the server thread increments it while the test reads it; a count above zero
  // means a hook reached the network.
  std::atomic<int> hook_requests{0};
  // Guards navigations, which the views' handlers append to and the test reads.
  std::mutex mu;
  std::vector<std::string> navigations;
  std::unique_ptr<Host> host;

  void SetUp() override {
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(PAGE, "text/html");
    });
    server.Get("/child", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(CHILD, "text/html");
    });
    server.Get("/worlds", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(WORLDS, "text/html");
    });
    server.Get("/bounce", [](const httplib::Request&, httplib::Response& res) {
      // A server redirect to the hook path, so the test can check that the navigation arrives
      // marked as a redirect.
      res.set_redirect("/__desktop_hook__?report=bounced");
    });
    server.Get("/__desktop_hook__", [this](const httplib::Request&, httplib::Response& res) {
      ++hook_requests;
      res.status = 204;
    });
    // Binding here gives a free port before any view loads; the thread then only runs the accept
    // loop.
    port = server.bind_to_any_port("127.0.0.1");
    server_thread = std::thread([this] { server.listen_after_bind(); });
    host = make_gtk_host();
  }

  void TearDown() override {
    // The window is closed and gone before the server stops, so no view is still talking to it.
    host->close_window();
    EXPECT_TRUE(run_until([&] { return !host->has_window("main"); }));
    server.stop();
    server_thread.join();
  }

  std::string url(const std::string& path = "/") {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  // Each view loads the index page, gets an init script that sets __initSeen, and has a handler
  // that lets ordinary loads through but records and cancels hooks.
  WebViewSpec view(const std::string& label) {
    WebViewSpec spec;
    spec.label = label;
    spec.url = url();
    spec.init_scripts = {{"window.__initSeen = 'yes';"}};
    spec.on_navigate = [this](const Navigation& n) {
      auto parsed = parse_url(n.url);
      // A URL that fails to parse is let through like any page load, not recorded.
      if (!parsed || parsed->path != "/__desktop_hook__") return true;
      std::lock_guard lock(mu);
      navigations.push_back(n.url + (n.redirect ? " (redirect)" : ""));
      // Returning false cancels the hook navigation, which is why hook_requests should stay at
      // zero.
      return false;
    };
    return spec;
  }

  // Runs the main loop until pred holds or the time is up.
  template <typename Pred>
  bool run_until(Pred pred, std::chrono::seconds limit = std::chrono::seconds(20)) {
    // Checks pred before each pass, runs one non-blocking loop iteration and sleeps 5 ms; the
    // final call lets a success in the last pass count.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred() && std::chrono::steady_clock::now() < end) {
      g_main_context_iteration(nullptr, FALSE);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
  }

  // Counts recorded URLs containing "report=" + what; two views that both load the index page give
  // reports("init") == 2.
  size_t reports(const std::string& what) {
    std::lock_guard lock(mu);
    return std::count_if(navigations.begin(), navigations.end(), [&](const std::string& n) {
      return n.find("report=" + what) != std::string::npos;
    });
  }

  // The first recorded URL with this report, for tests that expect only one.
  std::optional<std::string> reported(const std::string& what) {
    std::lock_guard lock(mu);
    for (const auto& n : navigations) {
      if (n.find("report=" + what) != std::string::npos) return n;
    }
    return std::nullopt;
  }
};

TEST_F(HostTest, HookFramesReachTheHandlerWithQueryAndFragmentAndAreNeverRequested) {
  WindowSpec window{"", {800, 600}, {400, 300}, false, true, 0xf5f5f7};
  ASSERT_TRUE(host->create_window("main", window, view("main")).ok);
  // All four reports are sent from the page's load handler and the child's message, so they can
  // arrive in any order.
  ASSERT_TRUE(run_until([&] { return reported("init") && reported("fragment") && reported("open") &&
                                     reported("child"); }));
  // Script at document start, top frame only.
  EXPECT_NE(reported("init")->find("seen=yes"), std::string::npos) << *reported("init");
  // The child frame sees undefined, so the init script ran in the top frame only.
  EXPECT_NE(reported("child")->find("seen=undefined"), std::string::npos) << *reported("child");
  // The fragment arrives intact, still encoded.
  EXPECT_TRUE(reported("fragment")->ends_with("#%7B%22big%22%3A%22payload%22%7D"))
      << *reported("fragment");
  // New windows are refused.
  EXPECT_NE(reported("open")->find("returned=null"), std::string::npos) << *reported("open");
  // Zero here means every hook frame was cancelled before its request was sent.
  EXPECT_EQ(hook_requests.load(), 0);
}

TEST_F(HostTest, EvaluationFromAnotherThreadRunsOnTheMainThreadInTheRightView) {
  WindowSpec window{"", {800, 600}, {400, 300}, false, true, 0xf5f5f7};
  ASSERT_TRUE(host->create_window("main", window, view("main")).ok);
  ASSERT_TRUE(host->add_child_webview(view("web-0"), {0, 42, 800, 558}).ok);
  // Both pages loaded: an evaluation in a view that is still loading lands in the old document.
  ASSERT_TRUE(run_until([&] { return reports("init") == 2; }));
  // The worker joins before the loop runs again, so the evaluations can only run once the main
  // loop dispatches them.
  std::thread worker([&] {
    host->eval("web-0", "location.href = '/__desktop_hook__?report=evaluated&in=' + 'web0';",
               ScriptWorld::page);
    // An unknown label must do nothing; the ghost report must never appear.
    host->eval("no-such-view", "location.href = '/__desktop_hook__?report=ghost';",
               ScriptWorld::page);
  });
  worker.join();
  EXPECT_TRUE(run_until([&] { return reported("evaluated").has_value(); }));
  EXPECT_FALSE(reported("ghost"));
  EXPECT_TRUE(host->has_webview("web-0"));
  host->close_webview("web-0");
  EXPECT_FALSE(host->has_webview("web-0"));
}

TEST_F(HostTest, TheEngineWorldSharesTheDocumentButNotThePagesScripts) {
  WindowSpec window{"", {800, 600}, {400, 300}, false, true, 0xf5f5f7};
  WebViewSpec spec = view("main");
  spec.url = url("/worlds");
  // Added next to the page-world init script, so this view runs scripts in both worlds.
  spec.init_scripts.push_back({ENGINE_SCRIPT, ScriptWorld::engine});
  // Engine messages go into navigations with a "message " prefix, under the same lock as the
  // hooks.
  spec.on_engine_message = [this](const std::string& message) {
    std::lock_guard lock(mu);
    navigations.push_back("message " + message);
  };
  ASSERT_TRUE(host->create_window("main", window, spec).ok);
  ASSERT_TRUE(run_until([&] { return reported("page-sees") && reported("bounced"); }));
  // The engine's private channel is not there for the page's own scripts.
  EXPECT_NE(reported("page-sees")->find("engine=undefined&dom=ran&channel=undefined"),
            std::string::npos)
      << *reported("page-sees");
  // A server's redirect to the hook address is marked as one.
  EXPECT_TRUE(reported("bounced")->ends_with(" (redirect)")) << *reported("bounced");
  // The page-sees hook came from a frame the page created, so it carries no redirect mark.
  EXPECT_FALSE(reported("page-sees")->ends_with(" (redirect)"));

  // The same script in each world: the engine world sees no __pageOwn and reports page=undefined,
  // the page world reports page=page.
  host->eval("main", REPORT_WORLD, ScriptWorld::engine);
  host->eval("main", REPORT_WORLD, ScriptWorld::page);
  ASSERT_TRUE(run_until([&] { return reported("engine-world") && reported("page-world"); }));
  EXPECT_NE(reported("engine-world")->find("page=undefined"), std::string::npos);
  EXPECT_NE(reported("page-world")->find("page=page"), std::string::npos);

  // The try keeps the page world's attempt from throwing where the zindle handler is missing.
  const char* post = "try { window.webkit.messageHandlers.zindle.postMessage('action=native&id=1'); }"
                     "catch (e) {}";
  host->eval("main", post, ScriptWorld::page);
  host->eval("main", post, ScriptWorld::engine);
  auto messages = [&] {
    std::lock_guard lock(mu);
    return std::count_if(navigations.begin(), navigations.end(),
                         [](const std::string& n) { return n.starts_with("message "); });
  };
  // Only the engine world's post gets through, so one message is expected.
  ASSERT_TRUE(run_until([&] { return messages() == 1; }));
  // Evaluations run in order: had the page world's attempt got through, it would be here by now.
  host->eval("main", REPORT_WORLD, ScriptWorld::page);
  // Once this later page-world report is in, an earlier page-world post would already have
  // arrived; the count staying at one shows it never did.
  ASSERT_TRUE(run_until([&] { return reports("page-world") == 2; }));
  EXPECT_EQ(messages(), 1);
  std::lock_guard lock(mu);
  // The message reaches the handler with its text unchanged.
  EXPECT_NE(std::find(navigations.begin(), navigations.end(), "message action=native&id=1"),
            navigations.end());
}

TEST_F(HostTest, AnEvaluationWithAResultAnswersOnTheMainThreadInTheWorldAsked) {
  WindowSpec window{"", {800, 600}, {400, 300}, false, true, 0xf5f5f7};
  WebViewSpec spec = view("main");
  spec.init_scripts.push_back({"window.__engineOwn = 'engine';", ScriptWorld::engine});
  ASSERT_TRUE(host->create_window("main", window, spec).ok);
  ASSERT_TRUE(run_until([&] { return reported("init").has_value(); }));
  // The test thread runs the main loop, so its id stands for the main thread.
  const std::thread::id main_thread = std::this_thread::get_id();
  std::mutex answers_mu;
  std::map<std::string, std::optional<std::string>> answers;
  auto ask = [&](const std::string& name, const std::string& label, const std::string& script,
                 ScriptWorld world) {
    // name is copied because the callback runs after ask returns; answers and main_thread are
    // referenced and outlive the loop below.
    host->eval_result(label, script, world, [&, name](std::optional<std::string> text) {
      EXPECT_EQ(std::this_thread::get_id(), main_thread) << name;
      std::lock_guard lock(answers_mu);
      answers[name] = std::move(text);
    });
  };
  // Two questions are asked from another thread that ends before any answer can come.
  std::thread([&] {
    ask("engine", "main", "String(window.__engineOwn)", ScriptWorld::engine);
    ask("page", "main", "String(window.__engineOwn)", ScriptWorld::page);
  }).join();
  // A number, a thrown error and an unknown view must all answer nullopt, as the checks below
  // require.
  ask("number", "main", "42", ScriptWorld::engine);
  ask("throws", "main", "(() => { throw new Error('x'); })()", ScriptWorld::engine);
  ask("missing", "no-such-view", "'x'", ScriptWorld::engine);
  // Waits for all five answers; each name is a separate key, so five entries means every callback
  // ran.
  ASSERT_TRUE(run_until([&] {
    std::lock_guard lock(answers_mu);
    return answers.size() == 5;
  }));
  EXPECT_EQ(answers["engine"], "engine");
  // The page world cannot see the engine's global, so String() there gives the text "undefined".
  EXPECT_EQ(answers["page"], "undefined");
  EXPECT_EQ(answers["number"], std::nullopt);
  EXPECT_EQ(answers["throws"], std::nullopt);
  EXPECT_EQ(answers["missing"], std::nullopt);
}

// What each view's top frame shows: loads that start, commit or come to nothing, and a document
// handler that keeps the view on its page. A frame's loads are no document of the view's.
TEST_F(HostTest, LoadEventsFollowTheTopFrameAndADocumentHandlerKeepsThePage) {
  WindowSpec window{"", {800, 600}, {400, 300}, false, true, 0xf5f5f7};
  WebViewSpec spec = view("main");
  std::vector<std::string> seen;
  spec.on_load = [&](const LoadEvent& e) {
    // "committed " keeps a trailing space so the path can follow it; the other stages get no path.
    const char* stage = e.stage == LoadStage::started     ? "started"
                        : e.stage == LoadStage::committed ? "committed "
                                                          : "abandoned";
    seen.push_back(stage + (e.stage == LoadStage::committed ? parse_url(e.url)->path : ""));
  };
  spec.on_document = [&](const std::string& url) {
    seen.push_back("document " + parse_url(url)->path);
    // Accepts every document but /worlds, so a load of /worlds is refused and the view stays.
    return parse_url(url)->path != "/worlds";
  };
  ASSERT_TRUE(host->create_window("main", window, spec).ok);
  ASSERT_TRUE(run_until([&] { return reported("child").has_value(); }));
  // The child frame's load adds nothing: only the top frame's start, document and commit are seen.
  EXPECT_EQ(seen, (std::vector<std::string>{"started", "document /", "committed /"}));
  seen.clear();
  // Refused, after a redirect too: the view stays on its page, which goes on running.
  host->eval("main", "location.href = '/worlds';", ScriptWorld::page);
  ASSERT_TRUE(run_until([&] { return !seen.empty() && seen.back() == "abandoned"; }));
  // A refused document ends its load as abandoned, with no commit.
  EXPECT_EQ(seen, (std::vector<std::string>{"started", "document /worlds", "abandoned"}));
  // The view still shows the index page.
  EXPECT_EQ(host->webview_url("main"), url("/"));
  // A new hook from the old page proves its scripts still run.
  host->eval("main", "location.href = '/__desktop_hook__?report=still-here';", ScriptWorld::page);
  EXPECT_TRUE(run_until([&] { return reported("still-here").has_value(); }));
}

// A frame's script dialogs, every kind, reach the handler; its answers reach the frame.
TEST_F(HostTest, EveryFramesScriptDialogsGoToTheDialogHandler) {
  server.Get("/dialogs", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"(<!doctype html><iframe src="/dialog-frame"></iframe>)", "text/html");
  });
  server.Get("/dialog-frame", [](const httplib::Request&, httplib::Response& res) {
    // Runs all three dialog kinds in order, then reports what confirm and prompt returned.
    res.set_content(R"(<!doctype html><script>
alert('a');
const c = confirm('c');
const p = prompt('p', 'd');
location.href = '/__desktop_hook__?report=answers&c=' + c + '&p=' + p;
</script>)", "text/html");
  });
  WindowSpec window{"", {800, 600}, {400, 300}, false, true, 0xf5f5f7};
  WebViewSpec spec = view("main");
  spec.url = url("/dialogs");
  std::vector<std::string> asked;
  // Records each dialog's kind as a number with its message and default text, and answers yes with
  // "typed" every time.
  spec.on_dialog = [&](const DialogRequest& r) {
    asked.push_back(std::to_string(static_cast<int>(r.kind)) + " " + r.message + " " + r.default_text);
    return DialogAnswer{true, "typed"};
  };
  ASSERT_TRUE(host->create_window("main", window, spec).ok);
  ASSERT_TRUE(run_until([&] { return reported("answers").has_value(); }));
  // Alert has no default text, so its entry ends with a space; the prompt carries its default "d".
  EXPECT_EQ(asked, (std::vector<std::string>{"0 a ", "1 c ", "2 p d"}));
  // The frame received the handler's answers: true from confirm, "typed" from prompt.
  EXPECT_NE(reported("answers")->find("c=true&p=typed"), std::string::npos) << *reported("answers");
}

TEST_F(HostTest, AnEngineMessageLongerThanTheLimitIsDroppedUnread) {
  WindowSpec window{"", {800, 600}, {400, 300}, false, true, 0xf5f5f7};
  WebViewSpec spec = view("main");
  std::vector<size_t> lengths;
  spec.on_engine_message = [&](const std::string& m) { lengths.push_back(m.size()); };
  ASSERT_TRUE(host->create_window("main", window, spec).ok);
  ASSERT_TRUE(run_until([&] { return reported("init").has_value(); }));
  // Builds a message MAX_ENGINE_MESSAGE_BYTES plus EXTRA long; EXTRA becomes 1, 0 and -1 in turn.
  const std::string post = "window.webkit.messageHandlers.zindle.postMessage('x'.repeat(" +
                           std::to_string(MAX_ENGINE_MESSAGE_BYTES) + " + EXTRA));";
  for (const char* extra : {"1", "0", "-1"}) {
    std::string script = post;
    // 5 is the length of "EXTRA".
    script.replace(script.find("EXTRA"), 5, extra);
    host->eval("main", script, ScriptWorld::engine);
  }
  ASSERT_TRUE(run_until([&] { return lengths.size() == 2; }));
  // One more second of the loop lets a late third message show up if one were delivered.
  run_until([] { return false; }, std::chrono::seconds(1));
  // Only the limit and one under it arrive, so a message of exactly the limit is still read.
  EXPECT_EQ(lengths, (std::vector<size_t>{MAX_ENGINE_MESSAGE_BYTES, MAX_ENGINE_MESSAGE_BYTES - 1}));
}

// The notice: drawn by the window over every view, centred, and gone with empty text.
TEST_F(HostTest, TheNoticeLiesAboveEveryViewCentredAndGoesWithEmptyText) {
  WindowSpec window{"", {800, 600}, {400, 300}, false, true, 0xf5f5f7};
  ASSERT_TRUE(host->create_window("main", window, view("main")).ok);
  // Set before web-0 is added, so the checks show the notice stays above a view created later.
  host->set_notice("正在填写", 7);
  ASSERT_TRUE(host->add_child_webview(view("web-0"), {0, 0, 800, 600}).ok);  // added after it
  ASSERT_TRUE(run_until([&] { return reports("init") == 2; }));
  GtkWidget* notice = nullptr;
  GList* all = gtk_window_list_toplevels();
  // Searches each toplevel's child container for the widget named zindle-notice.
  for (GList* l = all; l && !notice; l = l->next) {
    GtkWidget* layout = gtk_bin_get_child(GTK_BIN(l->data));
    if (!layout || !GTK_IS_CONTAINER(layout)) continue;
    GList* children = gtk_container_get_children(GTK_CONTAINER(layout));
    for (GList* c = children; c; c = c->next) {
      if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(c->data)), "zindle-notice") == 0) notice = GTK_WIDGET(c->data);
    }
    g_list_free(children);
  }
  g_list_free(all);
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(notice));
  GtkAllocation a;
  gtk_widget_get_allocation(notice, &a);
  // The top offset is the 7 given to set_notice, and the notice's middle is within a pixel of 400,
  // half the 800-wide window.
  EXPECT_EQ(a.y, 7);
  EXPECT_NEAR(a.x + a.width / 2.0, 400, 1);
  // Topmost among the layout's windows.
  GdkWindow* mine = gtk_widget_get_window(notice);
  EXPECT_EQ(gdk_window_peek_children(gdk_window_get_parent(mine))->data, mine);
  host->set_notice("", 7);
  // Empty text hides the notice rather than showing an empty one.
  EXPECT_FALSE(gtk_widget_get_visible(notice));
}

// The open question dialogs: message dialogs among the toplevel windows.
std::vector<GtkWidget*> open_dialogs() {
  // Counts visible message dialogs; the tests expect at most one open at a time.
  std::vector<GtkWidget*> out;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
      out.push_back(GTK_WIDGET(l->data));
    }
  }
  g_list_free(all);
  return out;
}

TEST_F(HostTest, AQuestionWaitsInADialogOfTheWindowWhileTheLoopGoesOn) {
  WindowSpec window{"", {800, 600}, {400, 300}, false, true, 0xf5f5f7};
  ASSERT_TRUE(host->create_window("main", window, view("main")).ok);
  ASSERT_TRUE(run_until([&] { return reported("init").has_value(); }));
  std::vector<bool> answers;
  auto record = [&](bool yes) { answers.push_back(yes); };
  const Question question{"允许网站读取附件？", "网站「jobs.example」要读取你的附件", "允许",
                          "不允许"};

  // Asked from another thread that ends at once; the dialog appears only when the loop runs.
  std::thread([&] { host->ask(question, record); }).join();  // asked from another thread
  ASSERT_TRUE(run_until([&] { return open_dialogs().size() == 1; }));
  GtkWidget* dialog = open_dialogs()[0];
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "允许网站读取附件？");
  // The dialog belongs to the window and is modal to it.
  EXPECT_NE(gtk_window_get_transient_for(GTK_WINDOW(dialog)), nullptr);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  GtkWidget* yes = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkWidget* no = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  ASSERT_TRUE(yes && no);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(yes)), "允许");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(no)), "不允许");

  // The page goes on while the dialog waits.
  host->eval("main", "location.href = '/__desktop_hook__?report=meanwhile';", ScriptWorld::page);
  EXPECT_TRUE(run_until([&] { return reported("meanwhile").has_value(); }));
  // No answer yet, though the page kept running.
  EXPECT_TRUE(answers.empty());

  // A click on yes answers true once and closes the dialog.
  gtk_button_clicked(GTK_BUTTON(yes));
  ASSERT_TRUE(run_until([&] { return open_dialogs().empty(); }));
  EXPECT_EQ(answers, std::vector<bool>{true});

  // Closed by the window manager: no.
  host->ask(question, record);
  ASSERT_TRUE(run_until([&] { return open_dialogs().size() == 1; }));
  // A delete event like the window manager's close; the window is referenced because freeing the
  // event releases it.
  GdkEvent* close = gdk_event_new(GDK_DELETE);
  close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(open_dialogs()[0])));
  gtk_main_do_event(close);
  gdk_event_free(close);
  ASSERT_TRUE(run_until([&] { return open_dialogs().empty(); }));
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));

  // Gone with the window: no, once.
  host->ask(question, record);
  ASSERT_TRUE(run_until([&] { return open_dialogs().size() == 1; }));
  // Closing the window with the dialog open must answer no, once.
  host->close_window();
  ASSERT_TRUE(run_until([&] { return !host->has_window("main"); }));
  // An extra second catches a second answer if one were given.
  run_until([] { return false; }, std::chrono::seconds(1));
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(open_dialogs().empty());

  // Without a window the answer is no, at once.
  host->ask(question, record);
  // Checked with no loop iteration between, so the answer came during the ask call itself.
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false}));
}

}  // namespace
}  // namespace zindle

int main(int argc, char** argv) {
  // GTK is set up before googletest reads the arguments, so GTK's own options are taken out first.
  gtk_init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
