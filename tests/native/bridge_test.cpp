#include <gtest/gtest.h>

#include "fixture.h"
#include "main/shell/bridge.h"
#include "profile/delivery.h"
#include "ai_plan/replies.h"
#include "attach/replies.h"
#include "core/replies.h"
#include "main/shell/replies.h"
#include "native_input/replies.h"
#include "profile/replies.h"
#include "tabs/replies.h"
#include "talks/replies.h"
#include "tabs/tabs.h"

namespace zindle {
namespace {

using testing::AppFixture;

struct BridgeTest : AppFixture {
  // Opens one web tab showing `url` and returns its label.
  std::string open(const std::string& url) {
    EXPECT_FALSE(hook("main", service("action=open-tab&url=" + url)));
    return "web-" + std::to_string(app.tabs.next_id.load() - 1);
  }
  size_t tab_count() {
    std::lock_guard lock(app.tabs.order_mu);
    return app.tabs.order.size();
  }
  // The URL with the proof that the program's script in the service's page adds.
  std::string proven(const std::string& url) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "zindle-proof=" + app.hook_proof;
  }
};

TEST_F(BridgeTest, MainHandlerRoutesByPathHostAndAction) {
  struct Case {
    std::string url;
    bool proceeds;
    bool pushes_tabs;
  };
  const Case cases[] = {
      {"https://svc.example/jobs?action=hello", true, false},          // ordinary page
      {"https://svc.example/__desktop_hook__x?action=hello", true, false},
      {"https://svc.example/__desktop_hook__?action=hello", false, true},
      {"https://SVC.example:443/__desktop_hook__?action=hello", false, true},  // case, port
      {"https://svc.example:444/__desktop_hook__?action=hello", true, false},  // another port
      {"http://svc.example/__desktop_hook__?action=hello", true, false},       // plain http
      {"https://other.example/__desktop_hook__?action=hello", true, false},  // foreign host
      {"https://a.svc.example/__desktop_hook__?action=hello", true, false},  // sub-domain
      {"https://svc.example/__desktop_hook__?action=no-such-action", false, false},
      {"https://svc.example/__desktop_hook__", false, false},              // no action
      {"https://svc.example/__desktop_hook__?action=close-tab", false, false},  // no label
      {"https://svc.example/__profile_hook__?action=hello", true, false},
      {"not a url at all", true, false},
  };
  for (const auto& c : cases) {
    host.clear_scripts();
    EXPECT_EQ(hook("main", proven(c.url)), c.proceeds) << c.url;
    bool pushed = last_script("main").empty()
                      ? false
                      : unguarded(host.scripts("main").front()).starts_with("window.__zindleSetTabs");
    EXPECT_EQ(pushed, c.pushes_tabs) << c.url;
  }
}

// What other sites' pages and frames tried: none of it may manage the program. Each case sends
// activate-tab towards the service's hook address; only the service's own top document, through
// the program's script, may switch the active tab.
TEST_F(BridgeTest, ManagementActionsRunOnlyForTheServicesTopDocument) {
  std::string tab = open("https%3A%2F%2Fjobs.example%2F");
  const std::string request = "https://svc.example/__desktop_hook__?action=activate-tab&label=main";
  struct Case {
    const char* what;
    std::string view;
    std::string view_url;
    std::string url;
    bool redirect;
    bool runs;
  };
  const Case cases[] = {
      {"the service's page in the main view", "main", "https://svc.example/home", proven(request),
       false, true},
      {"the service's page in a tab", tab, "https://svc.example/profile", proven(request), false,
       true},
      {"a frame inside the service's page, which lacks the proof", "main",
       "https://svc.example/home", request, false, false},
      {"a wrong proof", "main", "https://svc.example/home", request + "&zindle-proof=00", false,
       false},
      {"a proof that is only a prefix of the real one", "main", "https://svc.example/home",
       request + "&zindle-proof=" + app.hook_proof.substr(0, 8), false, false},
      {"an employer's page in a tab, aiming at the service's address", tab,
       "https://jobs.example/apply", proven(request), false, false},
      {"another site's page in the main view", "main", "https://other.example/", proven(request),
       false, false},
      {"a server's redirect to the hook address", "main", "https://svc.example/home",
       proven(request), true, false},
  };
  for (const auto& c : cases) {
    app.tabs.active = tab;
    host.set_url(c.view, c.view_url);
    host.navigate(c.view, c.url, c.redirect);
    EXPECT_EQ(app.tabs.active == "main", c.runs) << c.what;
  }
}

TEST_F(BridgeTest, RefusedRequestsProceedAsForeignOnesButRedirectsAreCancelled) {
  const std::string request = service("action=profile-get");
  host.set_url("main", "https://other.example/");
  EXPECT_TRUE(hook("main", request));
  host.set_url("main", "https://svc.example/");
  EXPECT_FALSE(host.navigate("main", request, true));
  EXPECT_FALSE(host.navigate("main", service("action=open-tab&url=https%3A%2F%2Fa.example%2F"), true));
  EXPECT_TRUE(host.scripts("main").empty());
  EXPECT_EQ(tab_count(), 1u);
  std::string tab = open("https%3A%2F%2Fjobs.example%2F");
  EXPECT_FALSE(host.navigate(tab, "https://jobs.example/__desktop_hook__?action=native", true));
}

TEST_F(BridgeTest, EveryLaunchHasItsOwnProof) {
  App other(host, testing::test_config());
  EXPECT_EQ(app.hook_proof.size(), 32u);
  EXPECT_NE(app.hook_proof, other.hook_proof);
}

TEST_F(BridgeTest, HelloPushesTheTabsThenTheProfile) {
  host.data_dir = "";
  EXPECT_FALSE(hook("main", service("action=hello")));
  auto scripts = host.scripts("main");
  ASSERT_EQ(scripts.size(), 2u);
  // Each runs only in a document of the service's origin.
  const std::string guard = "if(location.origin===\"https://svc.example\"){";
  EXPECT_EQ(scripts[0],
            guard + "window.__zindleSetTabs && window.__zindleSetTabs({\"order\":[{\"label\":\"main\","
            "\"title\":\"Zindle\",\"url\":\"https://svc.example\"}],\"active\":\"main\"});}");
  EXPECT_EQ(scripts[1], guard + "window.__zindleSetProfile&&window.__zindleSetProfile({});}");
}

TEST_F(BridgeTest, OpenTabIsAcceptedFromAnyHostButOtherActionsOnlyFromTheService) {
  EXPECT_FALSE(hook("main", "https://a.svc.example/__desktop_hook__?action=open-tab&url=https%3A%2F%2Fjobs.example%2F"));
  EXPECT_EQ(tab_count(), 2u);
  host.set_url("main", "https://other.example/");
  EXPECT_FALSE(hook("main", "https://other.example/__desktop_hook__?action=open-tab&url=https%3A%2F%2Fb.example%2F"));
  EXPECT_EQ(tab_count(), 3u);
  host.set_url("main", "https://svc.example/");
  EXPECT_FALSE(hook("main", service("action=close-tab&label=web-1")));
  EXPECT_EQ(tab_count(), 2u);
  EXPECT_TRUE(hook("main", "https://a.svc.example/__desktop_hook__?action=close-tab&label=web-0"));
  EXPECT_EQ(tab_count(), 2u);
  EXPECT_FALSE(hook("main", service("action=close-tab&label=web-0")));
  EXPECT_EQ(tab_count(), 1u);
}

TEST_F(BridgeTest, LastOfRepeatedFieldsWins) {
  EXPECT_FALSE(hook("main", service("action=hello&action=open-tab&url=https%3A%2F%2Fjobs.example%2F")));
  EXPECT_EQ(tab_count(), 2u);
  auto meta = app.tabs.metas.at("web-0");
  EXPECT_EQ(meta.url, "https://jobs.example/");
}

TEST_F(BridgeTest, TheEnginesActionsRunOnlyFromItsChannelAndServiceActionsOnlyFromTheService) {
  std::string tab = open("https%3A%2F%2Fjobs.example%2F");
  host.clear_scripts();
  // A native request without a call number is answered "bad-id": an answer shows it ran. From a
  // frame (any page's scripts can make one) it is cancelled and runs nothing.
  EXPECT_FALSE(hook(tab, "https://jobs.example/__desktop_hook__?action=native&op=click"));
  EXPECT_FALSE(hook(tab, service("action=native&op=click")));
  app.workers.wait_idle();
  EXPECT_TRUE(host.engine_scripts(tab).empty());
  EXPECT_TRUE(host.post_engine_message(tab, "action=native&op=click"));
  app.workers.wait_idle();
  ASSERT_EQ(host.engine_scripts(tab).size(), 1u);
  EXPECT_TRUE(host.engine_scripts(tab)[0].starts_with("window.__zindleNativeDone")) << host.engine_scripts(tab)[0];
  // The main page and the profile page have no engine channel.
  EXPECT_FALSE(host.post_engine_message("main", "action=native&op=click"));
  for (const char* action : {"native", "ai-plan", "attach-get", "attach-meta"}) {
    EXPECT_FALSE(hook(tab, std::string("https://jobs.example/__desktop_hook__?action=") + action))
        << action;
  }
  // A foreign page in a tab cannot activate tabs; the service's own page in a tab can.
  EXPECT_TRUE(hook(tab, "https://jobs.example/__desktop_hook__?action=activate-tab&label=main"));
  EXPECT_EQ(app.tabs.active, tab);
  host.set_url(tab, "https://svc.example/");
  EXPECT_FALSE(hook(tab, service("action=activate-tab&label=main")));
  EXPECT_EQ(app.tabs.active, "main");
  // ... and open-tab works from anywhere.
  EXPECT_FALSE(hook(tab, "https://jobs.example/__desktop_hook__?action=open-tab&url=https%3A%2F%2Fb.example%2F"));
  EXPECT_EQ(tab_count(), 3u);
}

TEST_F(BridgeTest, OrdinaryTabNavigationDeliversTheProfileAfter700msButHooksDoNot) {
  std::string tab = open("https%3A%2F%2Fjobs.example%2F");
  host.clear_scripts();
  EXPECT_FALSE(hook(tab, "https://jobs.example/__desktop_hook__?action=open-tab&url=https%3A%2F%2Fb.example%2F"));
  app.workers.wait_idle();
  EXPECT_TRUE(host.engine_scripts(tab).empty());  // a hook delivers no profile

  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(hook(tab, "https://jobs.example/apply"));
  EXPECT_TRUE(host.engine_scripts(tab).empty());  // not before the delay
  app.workers.wait_idle();
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(700));
  EXPECT_TRUE(host.scripts(tab).empty());  // nothing in the page's own world
  auto scripts = host.engine_scripts(tab);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_TRUE(scripts[0].starts_with("if(!window.__ZINDLE_FILL__){")) << scripts[0].substr(0, 40);
  // No app-data directory and no ZINDLE_FILL_AI: AI planning is on by default.
  EXPECT_TRUE(scripts[0].ends_with(
      "}window.__zindleAiOn=true;window.__zindleSetProfile&&window.__zindleSetProfile({});"));
}

TEST_F(BridgeTest, NavigationBurstsInATabShareOneDelivery) {
  std::string tab = open("https%3A%2F%2Fjobs.example%2F");
  host.clear_scripts();
  // A page that keeps creating frames: one navigation every 20 ms for 3 s.
  auto started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last;
  for (int i = 0; i < 150; ++i) {
    EXPECT_TRUE(hook(tab, "https://ads.example/frame" + std::to_string(i)));
    last = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  app.workers.wait_idle();
  // Deliveries come every 2 s while the burst lasts, and once more after it has settled.
  auto elapsed = std::chrono::steady_clock::now() - started;
  size_t deliveries = host.engine_scripts(tab).size();
  EXPECT_GE(deliveries, 2u);
  EXPECT_LE(deliveries, static_cast<size_t>(elapsed / std::chrono::seconds(2)) + 1);
  EXPECT_GE(std::chrono::steady_clock::now() - last, std::chrono::milliseconds(700));
}

TEST_F(BridgeTest, DelayedDeliveryToAClosedTabIsDropped) {
  std::string tab = open("https%3A%2F%2Fjobs.example%2F");
  EXPECT_TRUE(hook(tab, "https://jobs.example/apply"));
  EXPECT_FALSE(hook("main", service("action=close-tab&label=" + tab)));
  app.workers.wait_idle();
  EXPECT_FALSE(host.view(tab));
}

TEST_F(BridgeTest, ProfileHandlerOnlyTakesItsOwnPath) {
  EXPECT_TRUE(profile_hook(app, {"https://svc.example/__desktop_hook__?action=hello"}));
  EXPECT_FALSE(profile_hook(app, {"https://svc.example/__profile_hook__?action=unknown"}));
  EXPECT_FALSE(profile_hook(app, {"https://elsewhere.example/__profile_hook__?action=open-tab&url=x"}));
  EXPECT_EQ(tab_count(), 1u);
  EXPECT_TRUE(profile_hook(app, {"data:text/html,hello"}));
}

TEST_F(BridgeTest, MalformedAndHugeHooksAreCancelledWithoutEffect) {
  const std::string huge(10 << 20, 'x');
  const std::string cases[] = {
      service("action=%zz%"),
      service("action=close-tab&label=" + huge),
      service("action=hello&" + huge),
      service("action=" + huge) + "#" + huge,
  };
  for (const auto& url : cases) {
    host.clear_scripts();
    EXPECT_FALSE(hook("main", url)) << url.substr(0, 60);
    EXPECT_TRUE(host.scripts("main").empty() ||
                unguarded(host.scripts("main").front()).starts_with("window.__zindleSetTabs"))
        << url.substr(0, 60);
  }
  EXPECT_EQ(tab_count(), 1u);
}

// A page on the service's host at another port or on plain http is another site, even when it
// learnt the proof: the view's document has to be of the service's exact origin.
TEST_F(BridgeTest, OnlyTheServicesExactOriginCounts) {
  const std::string stored = "window.__zindleSetProfile";
  for (const char* view_url : {"https://svc.example:8443/", "http://svc.example/",
                               "https://svc.example.evil.example/"}) {
    host.set_url("main", view_url);
    host.clear_scripts();
    EXPECT_TRUE(hook("main", service("action=profile-get"))) << view_url;
    EXPECT_TRUE(host.scripts("main").empty()) << view_url;
  }
  host.set_url("main", "https://svc.example:443/home");
  EXPECT_FALSE(hook("main", service("action=profile-get")));
  EXPECT_TRUE(unguarded(last_script("main")).starts_with(stored));
}

// A tab that showed the service could once have the profile pushed into the main view, whatever
// that showed. Answers go to the view that asked, and data for the service only into a document of
// its origin.
TEST_F(BridgeTest, AnswersGoToTheViewThatAskedAndOnlyWhileItShowsTheService) {
  std::string tab = open("https%3A%2F%2Fsvc.example%2Fprofile");
  host.set_url(tab, "https://svc.example/profile");
  host.clear_scripts();
  EXPECT_FALSE(hook(tab, service("action=hello")));
  EXPECT_FALSE(hook(tab, service("action=profile-get")));
  auto in_tab = host.scripts(tab);
  ASSERT_EQ(in_tab.size(), 2u);
  for (const auto& script : in_tab) {
    EXPECT_EQ(script, "if(location.origin===\"https://svc.example\"){window.__zindleSetProfile&&"
                      "window.__zindleSetProfile({});}");
  }
  // The main view gets the tab list alone.
  auto in_main = host.scripts("main");
  ASSERT_EQ(in_main.size(), 1u);
  EXPECT_TRUE(unguarded(in_main[0]).starts_with("window.__zindleSetTabs")) << in_main[0];

  // While the main view shows anything but the service, nothing of the user's goes there.
  host.set_url("main", "https://jobs.example/dropped");
  host.clear_scripts();
  push_tabs(app);
  push_profile(app);
  EXPECT_FALSE(hook(tab, service("action=hello")));
  EXPECT_TRUE(host.scripts("main").empty());
}

TEST_F(BridgeTest, TheMainViewNeverShowsAnotherOriginButOpensItInATab) {
  host.clear_scripts();
  EXPECT_TRUE(host.arrive("main", "https://svc.example/jobs/1"));
  for (const char* url : {"https://jobs.example/apply", "http://svc.example/", "https://svc.example:8443/"}) {
    EXPECT_FALSE(host.arrive("main", url)) << url;
    EXPECT_EQ(host.webview_url("main"), "https://svc.example/jobs/1") << url;
    EXPECT_TRUE(shows_service(app, "main"));
  }
  // Each opened in a tab of its own, behind the main page.
  ASSERT_EQ(tab_count(), 4u);
  EXPECT_EQ(app.tabs.metas.at("web-0").url, "https://jobs.example/apply");
  EXPECT_EQ(app.tabs.active, "main");
  // Addresses that are no web page open nowhere.
  EXPECT_FALSE(host.arrive("main", "file:///etc/passwd"));
  EXPECT_EQ(tab_count(), 4u);
}

TEST_F(BridgeTest, AnEngineMessageTooLongForAnyRequestIsDroppedBeforeItIsRead) {
  std::string tab = open("https%3A%2F%2Fjobs.example%2F");
  host.clear_scripts();
  std::string message = "action=native&op=click#";
  message.resize(MAX_ENGINE_MESSAGE_BYTES + 1, 'x');
  engine_request(app, tab, message);
  app.workers.wait_idle();
  EXPECT_TRUE(host.engine_scripts(tab).empty());
  message.resize(MAX_ENGINE_MESSAGE_BYTES);
  engine_request(app, tab, message);  // at the limit it is read: "bad-id" comes back
  app.workers.wait_idle();
  EXPECT_EQ(host.engine_scripts(tab).size(), 1u);
}

TEST(HookUrl, PassesTheFragmentOnUndecoded) {
  auto hook = parse_hook_url("https://svc.example/__desktop_hook__?action=native&id=7#%7B%22k%22%3A1%7D");
  ASSERT_TRUE(hook);
  EXPECT_EQ(hook->request.action(), "native");
  EXPECT_EQ(*hook->request.field("id"), "7");
  EXPECT_EQ(hook->request.fragment, "%7B%22k%22%3A1%7D");
  EXPECT_EQ(hook->request.field("missing"), nullptr);
}

TEST(Callbacks, ScriptsAreExactlyThePageContract) {
  const std::pair<std::string, std::string> cases[] = {
      {set_tabs_script("{}"), "window.__zindleSetTabs && window.__zindleSetTabs({});"},
      {set_profile_script("{\"a\":1}"),
       "window.__zindleSetProfile&&window.__zindleSetProfile({\"a\":1});"},
      {fill_push_script("B;", true, "{}"),
       "if(!window.__ZINDLE_FILL__){B;}window.__zindleAiOn=true;"
       "window.__zindleSetProfile&&window.__zindleSetProfile({});"},
      {fill_push_script("B;", false, "[]"),
       "if(!window.__ZINDLE_FILL__){B;}window.__zindleAiOn=false;"
       "window.__zindleSetProfile&&window.__zindleSetProfile([]);"},
      {profile_saved_script(true),
       "window.__zindleProfileSaved && window.__zindleProfileSaved('ok');"},
      {profile_saved_script(false),
       "window.__zindleProfileSaved && window.__zindleProfileSaved('error');"},
      {set_fullscreen_script(true),
       "window.__zindleSetFullscreen && window.__zindleSetFullscreen(true);"},
      {set_window_active_script(false),
       "window.__zindleSetWindowActive && window.__zindleSetWindowActive(false);"},
      {settings_script("{\"fill_ai\":true}"),
       "window.__zindleSettings&&window.__zindleSettings({\"fill_ai\":true});"},
      {settings_saved_script(false),
       "window.__zindleSettingsSaved&&window.__zindleSettingsSaved('error');"},
      {attach_script("{\"n\":\"a\xE2\x80\xA8\"}"),
       "window.__zindleAttach&&window.__zindleAttach({\"n\":\"a\\u2028\"});"},
      {attach_meta_script("[\"\xE2\x80\xA9\"]"),
       "window.__zindleAttachMeta&&window.__zindleAttachMeta([\"\\u2029\"]);"},
      {attach_data_script("{}"), "window.__zindleAttachData&&window.__zindleAttachData({});"},
      {native_done_script(12, true, "\"clicked@3,4\""),
       "window.__zindleNativeDone&&window.__zindleNativeDone(12,true,\"clicked@3,4\")"},
      {ai_done_script(18446744073709551615ull, "{\"ok\":false}"),
       "window.__zindleAiDone&&window.__zindleAiDone(18446744073709551615,{\"ok\":false})"},
      {talks_push_script("{\"s\":\"\xE2\x80\xA8\"}"),
       "window.__zindleTalksPush && window.__zindleTalksPush({\"s\":\"\\u2028\"});"},
      {talks_need_login_script("https://careers.example/"),
       "window.__zindleTalksNeedLogin && window.__zindleTalksNeedLogin('https://careers.example/');"},
      {talks_login_done_script(),
       "window.__zindleTalksLoginDone && window.__zindleTalksLoginDone();"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(Callbacks, OnlyTheLineSeparatorsAreEscaped) {
  // Other three-byte characters starting with E2 80 (the dash, the ellipsis) stay as they are.
  EXPECT_EQ(escape_line_separators("\xE2\x80\x94\xE2\x80\xA6\xE2\x80\xA8\xE2\x80"),
            "\xE2\x80\x94\xE2\x80\xA6\\u2028\xE2\x80");
}

}  // namespace
}  // namespace zindle
