#include <gtest/gtest.h>

#include <thread>

#include "fixture.h"
#include "core/documents.h"
#include "core/scripts.h"
#include "tabs/layout.h"
#include "tabs/tabs.h"
#include "page/embedded.h"

namespace zindle {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;

struct TabsTest : AppFixture {
  std::chrono::steady_clock::time_point clock = std::chrono::steady_clock::now();

  void SetUp() override {
    AppFixture::SetUp();
    app.now = [this] { return clock; };
  }
  std::vector<std::string> order() { return app.tabs.order; }
  Rect bounds(const std::string& label) { return host.view(label)->bounds; }
};

TEST_F(TabsTest, PayloadKeepsDeclaredMemberOrderAndStripOrder) {
  open_tab(app, "https://b.example/x?q=1");
  open_tab(app, "https://a.example/");
  tab_title_changed(app, "web-0", "招聘 \"官网\"");
  {
    std::lock_guard lock(app.tabs.order_mu);
    app.tabs.order.push_back("ghost");  // a label without a record
  }
  EXPECT_EQ(tabs_payload_json(app.tabs),
            R"({"order":[{"label":"main","title":"Zindle","url":"https://svc.example"},)"
            R"({"label":"web-0","title":"招聘 \"官网\"","url":"https://b.example/x?q=1"},)"
            R"({"label":"web-1","title":"","url":"https://a.example/"},)"
            R"({"label":"ghost","title":"","url":""}],"active":"web-1"})");
}

TEST_F(TabsTest, PayloadSurvivesTextThatIsNotUtf8) {
  open_tab(app, "https://a.example/\xff");
  std::string json = tabs_payload_json(app.tabs);
  EXPECT_NE(json.find("\"url\":\"https://a.example/\xEF\xBF\xBD\""), std::string::npos) << json;
}

TEST_F(TabsTest, OpeningCreatesAnActiveTabWithItsScriptsAgentAndGeometry) {
  open_tab(app, "https://jobs.example/apply");
  auto view = host.view("web-0");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->spec.url, "https://jobs.example/apply");
  EXPECT_EQ(view->spec.user_agent, TAB_USER_AGENT);
  // The fill engine and the navigation keys in the engine's world, where the page cannot reach
  // them; in the page's world only the hook proof and the replaced dialogs and window.open.
  const auto& scripts = view->spec.init_scripts;
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_EQ(scripts[0].source, page_text("fill-bundle"));
  EXPECT_EQ(scripts[1].source, page_text("nav-keys"));
  EXPECT_EQ(scripts[2].source, only_in_origin("https://svc.example", page_text_for(app, "hook-proof")));
  EXPECT_EQ(scripts[3].source, page_text("tab-dialogs"));
  const ScriptWorld worlds[] = {ScriptWorld::engine, ScriptWorld::engine, ScriptWorld::page,
                                ScriptWorld::page};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(scripts[i].world, worlds[i]) << i;
  EXPECT_TRUE(view->gestures);
  EXPECT_TRUE(view->spec.side_buttons_navigate);
  EXPECT_TRUE(view->spec.on_load && view->spec.on_dialog);
  EXPECT_EQ(view->bounds, (Rect{0, 42, 1280, 798}));
  EXPECT_EQ(app.tabs.active, "web-0");
  EXPECT_EQ(bounds("main"), (Rect{0, 0, 1280, 42}));
  EXPECT_TRUE(last_script("main").find("\"active\":\"web-0\"") != std::string::npos);
}

TEST_F(TabsTest, OnlyWebAddressesOpen) {
  ::testing::internal::CaptureStderr();
  for (const char* url : {"file:///etc/passwd", "data:text/html,hi", "javascript:alert(1)",
                          "about:config", "ftp://files.example/"}) {
    open_tab(app, url);
  }
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(app.tabs.order, std::vector<std::string>{"main"});
  EXPECT_NE(log.find("[desktop] open_tab refused, not a web address: file:///etc/passwd\n"),
            std::string::npos)
      << log;
  open_tab(app, "HTTPS://jobs.example/");
  EXPECT_EQ(app.tabs.order.size(), 2u);
}

TEST_F(TabsTest, PageTextInTheLogCannotForgeLines) {
  ::testing::internal::CaptureStderr();
  open_tab(app, "https://jobs.example/\n[desktop] close_tab main\r\x7f");
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("\n[desktop] close_tab"), std::string::npos) << log;
  EXPECT_NE(log.find("[desktop] open_tab https://jobs.example/\\x0a[desktop] close_tab main\\x0d\\x7f\n"),
            std::string::npos)
      << log;
}

TEST_F(TabsTest, AnUnparsableUrlOpensBlankButKeepsItsText) {
  open_tab(app, "not a url");
  EXPECT_EQ(host.view("web-0")->spec.url, "about:blank");
  EXPECT_EQ(app.tabs.metas.at("web-0").url, "not a url");
}

TEST_F(TabsTest, TheSameUrlWithin800msOpensOneTab) {
  open_tab(app, "https://a.example/");
  clock += 799ms;
  open_tab(app, "https://a.example/");  // dropped
  open_tab(app, "https://b.example/");  // another URL: opened
  clock += 799ms;
  open_tab(app, "https://b.example/");  // dropped
  clock += 1ms;
  open_tab(app, "https://b.example/");  // 800 ms after the last accepted one: opened
  EXPECT_EQ(order(), (std::vector<std::string>{"main", "web-0", "web-1", "web-2"}));
}

TEST_F(TabsTest, AFailedCreationRegistersNothingButUsesUpTheNumberAndTheGuard) {
  host.fail_child_views = true;
  open_tab(app, "https://a.example/");
  EXPECT_EQ(order(), (std::vector<std::string>{"main"}));
  host.fail_child_views = false;
  open_tab(app, "https://a.example/");  // still within the guard
  clock += 800ms;
  open_tab(app, "https://a.example/");
  EXPECT_EQ(order(), (std::vector<std::string>{"main", "web-1"}));
}

TEST_F(TabsTest, ActivatingShowsOneTabAndHidesTheOthers) {
  open_tab(app, "https://a.example/");
  open_tab(app, "https://b.example/");
  activate_tab(app, "web-0");
  EXPECT_EQ(bounds("web-0"), (Rect{0, 42, 1280, 798}));
  EXPECT_EQ(bounds("web-1").width, 0);
  EXPECT_EQ(bounds("web-1").height, 0);
  activate_tab(app, "main");
  EXPECT_EQ(bounds("main"), (Rect{0, 0, 1280, 840}));
  EXPECT_EQ(bounds("web-0").width, 0);
  // A label that names no tab: nothing is shown below the strip.
  activate_tab(app, "web-9");
  EXPECT_EQ(app.tabs.active, "web-9");
  EXPECT_EQ(bounds("main"), (Rect{0, 0, 1280, 42}));
  EXPECT_EQ(bounds("web-0").width, 0);
  EXPECT_EQ(bounds("web-1").width, 0);
}

TEST_F(TabsTest, ClosingTheActiveTabActivatesTheLastOneNotTheNeighbour) {
  for (const char* u : {"https://a.example/", "https://b.example/", "https://c.example/"}) {
    open_tab(app, u);
  }
  activate_tab(app, "web-1");
  close_tab(app, "web-0");  // inactive: active stays
  EXPECT_EQ(app.tabs.active, "web-1");
  close_tab(app, "web-1");
  EXPECT_EQ(app.tabs.active, "web-2");
  EXPECT_FALSE(host.view("web-1"));
  close_tab(app, "main");
  close_tab(app, "web-2");
  EXPECT_EQ(app.tabs.active, "main");
  EXPECT_EQ(order(), (std::vector<std::string>{"main"}));
  close_tab(app, "never-opened");  // cleaned as far as it occurs, pushed again
  EXPECT_EQ(order(), (std::vector<std::string>{"main"}));
  EXPECT_EQ(bounds("main"), (Rect{0, 0, 1280, 840}));
  open_tab(app, "https://d.example/");
  EXPECT_EQ(app.tabs.active, "web-3");  // numbers are never reused
}

TEST_F(TabsTest, NavigationCommandsGoOnlyToTheActiveWebTab) {
  open_tab(app, "https://a.example/");
  host.clear_scripts();
  tab_nav(app, "back");
  tab_nav(app, "forward");
  tab_nav(app, "reload");
  tab_nav(app, "sideways");
  EXPECT_EQ(host.scripts("web-0"),
            (std::vector<std::string>{"history.back();", "history.forward();", "location.reload();"}));
  activate_tab(app, "main");
  host.clear_scripts();
  tab_nav(app, "back");
  EXPECT_TRUE(host.scripts("main").size() == 0 && host.scripts("web-0").empty());
}

// A page that changes its title without end once had the bundle and the profile sent again
// for every change: now the deliveries are coalesced like those after navigations, and the strip
// learns a burst of titles once.
TEST_F(TabsTest, TitleChangesRedeliverTheProfileAndTheStripCoalesced) {
  open_tab(app, "https://a.example/");
  host.clear_scripts();
  for (int i = 0; i < 500; ++i) host.set_title("web-0", "Jobs " + std::to_string(i));
  EXPECT_TRUE(host.engine_scripts("web-0").empty());  // not one per change
  app.workers.wait_idle();
  auto deliveries = host.engine_scripts("web-0");
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_TRUE(deliveries[0].starts_with("if(!window.__ZINDLE_FILL__){"));
  auto pushes = host.scripts("main");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_NE(pushes[0].find("\"title\":\"Jobs 499\""), std::string::npos);
  // The same title again is no change for the strip, but the profile is delivered again.
  host.clear_scripts();
  host.set_title("web-0", "Jobs 499");
  app.workers.wait_idle();
  EXPECT_EQ(host.engine_scripts("web-0").size(), 1u);
  EXPECT_TRUE(host.scripts("main").empty());
}

// 40 calls of window.open once gave 40 tabs, each taking the user's tab away.
TEST_F(TabsTest, TabsOpenedWithoutAGestureStayBehindAndShareTheirPagesBudget) {
  open_tab(app, "https://jobs.example/");  // the user's tab, from the service
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 12; ++i) {
    open_tab(app, "https://pop.example/" + std::to_string(i), TabOpener{"web-0", false});
  }
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(order().size(), 12u);  // main, web-0 and ten behind it
  EXPECT_EQ(app.tabs.active, "web-0");
  EXPECT_EQ(bounds("web-1"), (Rect{0, 42, 0, 0}));
  EXPECT_NE(log.find("[desktop] open_tab refused, web-0 opened 10 tabs without the user's click: "
                     "https://pop.example/10\n"),
            std::string::npos)
      << log;
  // A tab opened that way spends the same budget; closing tabs gives none of it back.
  close_tab(app, "web-1");
  open_tab(app, "https://pop.example/more", TabOpener{"web-2", false});
  EXPECT_EQ(order().size(), 11u);

  // The user's click brings one tab to the front; a second within a second counts as without.
  open_tab(app, "https://jobs.example/next", TabOpener{"web-0", true});
  EXPECT_EQ(app.tabs.active, "web-11");
  open_tab(app, "https://pop.example/again", TabOpener{"web-11", true});
  EXPECT_EQ(app.tabs.active, "web-12");
  open_tab(app, "https://pop.example/again2", TabOpener{"web-11", true});
  EXPECT_EQ(app.tabs.active, "web-12");  // behind, on web-11's own budget
  EXPECT_EQ(order().back(), "web-13");
  clock += 1s;
  open_tab(app, "https://pop.example/later", TabOpener{"web-11", true});
  EXPECT_EQ(app.tabs.active, "web-14");
}

// A frame's confirm() in a loop once brought back the engine's dialog after every Escape.
TEST_F(TabsTest, EveryFramesDialogsAreAnsweredByTheProgramAndShownInTheToast) {
  open_tab(app, "https://jobs.example/");
  host.clear_scripts();
  struct Case {
    DialogKind kind;
    bool confirmed;
    std::string text;
  };
  const Case cases[] = {{DialogKind::confirm, true, ""},
                        {DialogKind::alert, false, ""},
                        {DialogKind::prompt, true, "默认"},
                        {DialogKind::leave, true, ""}};
  for (const auto& c : cases) {
    auto answer = host.dialog("web-0", {c.kind, "第 1 条\n消息", "默认"});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->confirmed, c.confirmed);
    EXPECT_EQ(answer->text, c.text);
  }
  // One message shown for the burst, then again half a second later.
  clock += 500ms;
  host.dialog("web-0", {DialogKind::confirm, "again", ""});
  EXPECT_EQ(host.engine_scripts("web-0"),
            (std::vector<std::string>{"window.__zindleSay&&window.__zindleSay(\"第 1 条\\n消息\");",
                                      "window.__zindleSay&&window.__zindleSay(\"again\");"}));
  EXPECT_TRUE(host.scripts("web-0").empty());
  // The main page (the service) keeps the engine's own dialogs.
  EXPECT_FALSE(host.dialog("main", {DialogKind::alert, "x", ""}));
}

TEST_F(TabsTest, LayoutGeometryFollowsTheWindowSize) {
  struct Case {
    Size physical;
    double scale;
    Rect tab, main_with_tab;
  };
  const Case cases[] = {
      {{1280, 840}, 1, {0, 42, 1280, 798}, {0, 0, 1280, 42}},
      {{960, 640}, 1, {0, 42, 960, 598}, {0, 0, 960, 42}},
      {{1920, 1280}, 2, {0, 42, 960, 598}, {0, 0, 960, 42}},
      {{100, 120}, 1, {0, 42, 200, 100}, {0, 0, 200, 42}},  // floors only for tiny sizes
  };
  open_tab(app, "https://a.example/");
  for (const auto& c : cases) {
    host.inner = c.physical;
    host.scale = c.scale;
    host.send({WindowEventKind::resized, false});
    EXPECT_EQ(bounds("web-0"), c.tab) << c.physical.width;
    EXPECT_EQ(bounds("main"), c.main_with_tab) << c.physical.width;
  }
  host.inner = std::nullopt;  // unreadable: 1280 x 840
  host.scale = std::nullopt;
  layout(app);
  EXPECT_EQ(bounds("web-0"), (Rect{0, 42, 1280, 798}));
}

TEST_F(TabsTest, ConcurrentOpensGiveUniqueLabelsAndAConsistentRegistry) {
  constexpr int THREADS = 4, PER_THREAD = 25;
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < PER_THREAD; ++i) {
        open_tab(app, "https://t" + std::to_string(t) + ".example/" + std::to_string(i));
        if (i % 5 == 4) close_tab(app, "web-" + std::to_string(t * PER_THREAD + i - 1));
        push_tabs(app);
        layout(app);
      }
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  auto labels = order();
  std::set<std::string> unique(labels.begin(), labels.end());
  EXPECT_EQ(unique.size(), labels.size());
  EXPECT_EQ(labels.front(), "main");
  EXPECT_EQ(app.tabs.next_id.load(), unsigned{THREADS * PER_THREAD});
  for (const auto& l : labels) EXPECT_TRUE(app.tabs.metas.count(l)) << l;
  EXPECT_EQ(app.tabs.metas.size(), labels.size());
}

}  // namespace
}  // namespace zindle
