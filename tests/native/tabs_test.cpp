#include <gtest/gtest.h>

#include <thread>

#include "fixture.h"
#include "main/shell/scripts.h"
#include "main/tabs/layout.h"
#include "main/tabs/tabs.h"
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
  EXPECT_EQ(scripts[2].source, page_text_for(app, "hook-proof"));
  EXPECT_EQ(scripts[3].source, page_text("tab-dialogs"));
  const ScriptWorld worlds[] = {ScriptWorld::engine, ScriptWorld::engine, ScriptWorld::page,
                                ScriptWorld::page};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(scripts[i].world, worlds[i]) << i;
  EXPECT_TRUE(view->gestures);
  EXPECT_TRUE(view->spec.side_buttons_navigate);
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

TEST_F(TabsTest, TitleChangesRedeliverTheProfileAndPushOnlyRealChanges) {
  open_tab(app, "https://a.example/");
  host.clear_scripts();
  host.set_title("web-0", "Jobs");
  EXPECT_EQ(host.engine_scripts("web-0").size(), 1u);
  EXPECT_EQ(host.scripts("main").size(), 1u);
  host.set_title("web-0", "Jobs");
  EXPECT_EQ(host.engine_scripts("web-0").size(), 2u);
  EXPECT_EQ(host.scripts("main").size(), 1u);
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
