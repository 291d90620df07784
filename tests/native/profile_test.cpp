/*
 * Exercises the profile store and the profile tab through the app fixture. Profiles are saved to
 * and loaded from fill-profile.json under a fresh per-test data directory, and page requests sent
 * through hook() become saves, gets and script deliveries. Each test points host.data_dir into its
 * own TempDir, then either calls save_profile/load_profile directly or sends action queries with
 * the main view's service URL or the profile page's own hook URL. Assertions read back the file
 * text, its permission bits and the scripts the host recorded per view label. host.clear_scripts()
 * runs first, so only the current step's scripts are compared.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "common/url.h"
#include "encode.h"
#include "fixture.h"
#include "profile/profile_tab.h"
#include "profile/store.h"
#include "profile/replies.h"
#include "page/embedded.h"
#include "sandbox.h"

namespace zindle {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using namespace testing;

// TempDir and ScopedEnv are members, so they are built before SetUp and undone after the test.
// ZINDLE_FILL_AI is unset for the test and restored afterwards, so the runner's environment cannot
// change which scripts the tests expect.
struct ProfileTest : AppFixture {
  TempDir dir;
  ScopedEnv ai_env{"ZINDLE_FILL_AI", nullptr};
  std::string file;

  void SetUp() override {
    AppFixture::SetUp();
    // An empty path means mkdtemp failed, and the data dir would then become "/com.zindle.desktop"
    // at the filesystem root.
    ASSERT_FALSE(dir.path.empty());
    host.data_dir = dir.path + "/com.zindle.desktop";
    // The exact path the store is expected to use; tests read and write it directly to check what
    // save_profile and load_profile do.
    file = host.data_dir + "/fill-profile.json";
  }
  // The profile page's own bridge URL, as opposed to service(), which builds the main view's URL
  // on the service origin.
  std::string profile_hook_url(const std::string& query) {
    return profile_request(query);
  }
  // The page at `label` saves `data` through the bridge.
  void save_from(const std::string& label, const std::string& data) {
    std::string query = "action=profile-save&data=" + percent_encode(data);
    // hook answers false for requests it takes as bridge calls and true for ordinary navigations,
    // as the tests below show.
    if (label == PROFILE_LABEL) {
      EXPECT_FALSE(hook(label, profile_hook_url(query)));
    } else {
      EXPECT_FALSE(hook(label, service(query)));
    }
  }
  std::string open_web_tab() {
    EXPECT_FALSE(hook("main", service("action=open-tab&url=https%3A%2F%2Fjobs.example%2F")));
    // Tab labels are "web-N" with N taken from next_id, which has already moved past the tab just
    // opened; the first tab opened is web-0.
    return "web-" + std::to_string(app.tabs.next_id.load() - 1);
  }
  void open_profile() { EXPECT_FALSE(hook("main", service("action=open-profile"))); }
  // A script for the service's page, as delivered: it runs only in a document of its origin.
  static std::string for_service(const std::string& script) {
    return only_in_origin("https://svc.example", script);
  }
};

// Keys sort by byte value at every depth: "B" (0x42) before "a" (0x61), and "é" (UTF-8 0xC3 0xA9)
// after "x" and "y". Indent is two spaces per level, empty containers stay as {} and [], and there
// is no trailing newline.
TEST_F(ProfileTest, SavedFileIsPrettyPrintedWithMembersInByteOrderAtEveryLevel) {
  json profile =
      json::parse(R"({"name":"张三","b":{"z":1,"B":[{"y":true,"é":null,"x":"1"}],"a":[]},"a":{}})");
  ASSERT_TRUE(save_profile(app, profile).ok);
  EXPECT_EQ(read_text(file),
            "{\n"
            "  \"a\": {},\n"
            "  \"b\": {\n"
            "    \"B\": [\n"
            "      {\n"
            "        \"x\": \"1\",\n"
            "        \"y\": true,\n"
            "        \"é\": null\n"
            "      }\n"
            "    ],\n"
            "    \"a\": [],\n"
            "    \"z\": 1\n"
            "  },\n"
            "  \"name\": \"张三\"\n"
            "}");
  // Round trip: the file parses back to a value equal to the input, and key order does not matter
  // to json equality.
  EXPECT_EQ(load_profile(app), profile);
}

// The extra "deeper" level checks that every directory created on the way gets 0700, not just the
// last one.
TEST_F(ProfileTest, SaveCreatesAPrivateDirectoryAndFileAndLeavesNothingElse) {
  host.data_dir = dir.path + "/deeper/com.zindle.desktop";
  ASSERT_TRUE(save_profile(app, json{{"a", 1}}).ok);
  EXPECT_EQ(mode_of(dir.path + "/deeper"), 0700u);
  EXPECT_EQ(mode_of(host.data_dir), 0700u);
  EXPECT_EQ(mode_of(host.data_dir + "/fill-profile.json"), 0600u);
  ASSERT_TRUE(save_profile(app, json{{"a", 2}}).ok);
  // Only the profile remains after a second save, so whatever the replacement uses along the way
  // has been renamed or removed.
  EXPECT_EQ(dir_entries(host.data_dir), std::vector<std::string>{"fill-profile.json"});

  // The web engine may have made the app-data directory first, with the default mode.
  ASSERT_EQ(chmod(host.data_dir.c_str(), 0755), 0);
  // The save tightens an existing directory back to 0700 rather than setting the mode only when it
  // creates the directory.
  ASSERT_TRUE(save_profile(app, json{{"a", 3}}).ok);
  EXPECT_EQ(mode_of(host.data_dir), 0700u);
}

// Any well-formed JSON value comes back as stored, including arrays, strings and null. Every
// failure to read or parse gives an empty object, never an error.
TEST_F(ProfileTest, LoadGivesTheStoredValueOfAnyTypeAndEmptyObjectForAnythingUnreadable) {
  std::filesystem::create_directories(host.data_dir);
  struct Case {
    const char* what;
    std::string text;
    json expected;
  };
  // The 100000-deep array is balanced JSON, yet it is expected to count as unreadable like the
  // broken inputs.
  const Case cases[] = {
      {"empty file", "", json::object()},
      {"cut short", "{\"name\": \"张", json::object()},
      {"not JSON", "name=张三", json::object()},
      {"not UTF-8", "{\"name\": \"\xff\xfe\"}", json::object()},
      {"trailing text", "{} {}", json::object()},
      {"nested too deep", std::string(100000, '[') + std::string(100000, ']'), json::object()},
      {"an array", "[1, \"a\"]", json::array({1, "a"})},
      {"a string", "\"x\"", "x"},
      {"null", "null", nullptr},
      {"an object", "{\"b\": 1, \"a\": [2]}", json{{"a", {2}}, {"b", 1}}},
  };
  for (const auto& c : cases) {
    write_text(file, c.text);
    EXPECT_EQ(load_profile(app), c.expected) << c.what;
  }
  std::filesystem::remove(file);
  EXPECT_EQ(load_profile(app), json::object()) << "missing file";
  // A directory at the file's path exists but holds no text; load must still answer an empty
  // object.
  std::filesystem::create_directory(file);
  EXPECT_EQ(load_profile(app), json::object()) << "a directory in its place";
}

// With no data dir there is no profile path. Loads fall back to the empty object, direct saves
// fail with a fixed message, and a bridge save gets the failure reply.
TEST_F(ProfileTest, WithoutAnAppDataDirLoadsAreEmptyAndSavesFail) {
  host.data_dir = "";
  EXPECT_EQ(profile_path(app), std::nullopt);
  EXPECT_EQ(load_profile(app), json::object());
  FileStatus saved = save_profile(app, json{{"a", 1}});
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.error, "app data dir unavailable");
  save_from("main", R"({"a":1})");
  EXPECT_EQ(host.scripts("main").back(), for_service(profile_saved_script(false)));
}

TEST_F(ProfileTest, ProfileSaveWithMissingOrBadDataRepliesErrorAndLeavesTheFile) {
  const std::string stored = "{\n  \"name\": \"张三\"\n}";
  std::filesystem::create_directories(host.data_dir);
  write_text(file, stored);
  // Balanced 600-deep nesting is expected to be refused by the bridge just like the malformed
  // inputs.
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  // Cases in order: no data parameter, empty data, a truncated object, two objects back to back,
  // invalid UTF-8, and excessive nesting.
  const std::string queries[] = {
      "action=profile-save",
      "action=profile-save&data=",
      "action=profile-save&data=%7B%22name%22%3A",
      "action=profile-save&data=%7B%7D%7B%7D",
      "action=profile-save&data=%22%ED%A0%80%22",  // an unpaired surrogate, not UTF-8
      "action=profile-save&data=" + percent_encode(deep),
  };
  for (const auto& q : queries) {
    // Cleared on every pass, so exactly one failure reply per query is compared.
    host.clear_scripts();
    EXPECT_FALSE(hook("main", service(q)));
    EXPECT_EQ(host.scripts("main"), std::vector<std::string>{for_service(profile_saved_script(false))}) << q;
    EXPECT_EQ(read_text(file), stored) << q;
  }
}

// The old file is over 5000 bytes and the new text is 12. Writing in place without truncating
// would leave the old tail behind the new content.
TEST_F(ProfileTest, ASaveReplacesTheWholeFileEvenWhenTheNewProfileIsShorter) {
  json longer = {{"name", std::string(5000, 'x')},
                 {"education", json::array({{{"school", "甲"}}})}};
  ASSERT_TRUE(save_profile(app, longer).ok);
  save_from("main", R"({"a":1})");
  EXPECT_EQ(read_text(file), "{\n  \"a\": 1\n}");
}

TEST_F(ProfileTest, AFailedWriteLeavesTheOldProfileAndNoTemporaryFile) {
  const json old_profile = {{"name", "旧"}};
  ASSERT_TRUE(save_profile(app, old_profile).ok);
  const std::string old_text = read_text(file);
  // 1 << 20 is 1048576 bytes of 'y', far past the 64 KiB cap set below.
  const json big = {{"desc", std::string(1 << 20, 'y')}};

  // The write is cut off after 64 KiB, as a full disk would cut it.
  struct rlimit saved_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with it ignored,
  // the write fails with EFBIG instead.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved_limit;
  // Only the soft limit drops, to 65536 bytes, so the process can raise it back to the saved
  // value.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  FileStatus cut = save_profile(app, big);
  // Limit and handler are restored before any check runs, so later writes in this process are not
  // capped.
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cut.error, std::strerror(EFBIG));
  EXPECT_EQ(read_text(file), old_text);
  // The old text is intact and no partial or temporary file is left beside it.
  EXPECT_EQ(dir_entries(host.data_dir), std::vector<std::string>{"fill-profile.json"});

  // A directory standing where the file belongs cannot be replaced.
  host.data_dir = dir.path + "/other";
  // A directory where the file should go makes the replacement fail with EISDIR, and the save
  // creates nothing beside it.
  std::filesystem::create_directories(host.data_dir + "/fill-profile.json");
  FileStatus blocked = save_profile(app, big);
  EXPECT_FALSE(blocked.ok);
  EXPECT_EQ(blocked.error, std::strerror(EISDIR));
  EXPECT_EQ(dir_entries(host.data_dir), std::vector<std::string>{"fill-profile.json"});

  // A file standing where the directory belongs: the system's reason reaches the caller.
  write_text(dir.path + "/plain", "");
  // The data dir lies beneath a regular file, so creating it fails with ENOTDIR, and that strerror
  // text is what the caller gets.
  host.data_dir = dir.path + "/plain/com.zindle.desktop";
  FileStatus no_dir = save_profile(app, big);
  EXPECT_FALSE(no_dir.ok);
  EXPECT_EQ(no_dir.error, std::strerror(ENOTDIR));
}

// A writer thread alternates two large profiles while this thread loads for one second. Every load
// must equal one of the two whole values, never a mix or a partial file.
TEST_F(ProfileTest, LoadsDuringSavesSeeOnlyWholeProfiles) {
  json first = {{"name", "甲"}, {"desc", std::string(200000, 'a')}};
  json second = {{"name", "乙"}, {"desc", std::string(150000, 'b')}, {"city", "上海"}};
  ASSERT_TRUE(save_profile(app, first).ok);
  std::atomic<bool> done{false};
  std::atomic<int> saves{0}, failures{0};
  std::thread writer([&] {
    for (int i = 0; !done; ++i) {
      // i = 0 saves `second`, so the very first write already differs from the stored `first`.
      if (!save_profile(app, i % 2 ? first : second).ok) ++failures;
      ++saves;
    }
  });
  int loads = 0, torn = 0;
  for (auto end = std::chrono::steady_clock::now() + 1s; std::chrono::steady_clock::now() < end;) {
    json seen = load_profile(app);
    if (seen != first && seen != second) ++torn;
    ++loads;
  }
  // The writer checks done between saves, so join returns once its current save finishes.
  done = true;
  writer.join();
  EXPECT_EQ(torn, 0) << "of " << loads << " loads";
  EXPECT_EQ(failures, 0);
  // More than two of each shows that saves and loads really overlapped during the second.
  EXPECT_GT(saves, 2);
  EXPECT_GT(loads, 2);
}

TEST_F(ProfileTest, TenMebibytesOfDataAreSavedWholeOrRefused) {
  ASSERT_TRUE(save_profile(app, json{{"a", 1}}).ok);
  const std::string stored = read_text(file);
  // 10 << 20 is 10485760 '[' characters, unbalanced JSON: it is refused and the stored text stays.
  save_from("main", std::string(10 << 20, '['));
  EXPECT_EQ(last_script("main"), for_service(profile_saved_script(false)));
  EXPECT_EQ(read_text(file), stored);

  // A 10 MiB string inside a valid object is accepted. The one-key compact dump of the reloaded
  // value matches the sent text byte for byte.
  std::string big = json{{"desc", std::string(10 << 20, 'z')}}.dump();
  save_from("main", big);
  EXPECT_EQ(last_script("main"), for_service(profile_saved_script(true)));
  EXPECT_EQ(load_profile(app).dump(), big);
}

TEST_F(ProfileTest, ASaveReachesEveryPageBeforeTheReplyAndTheReplyGoesToTheSender) {
  std::string tab = open_web_tab();
  open_profile();
  host.clear_scripts();
  // The delivered text is the compact dump with keys sorted, so "a" comes before "b" although "b"
  // was sent first.
  save_from("main", R"({"b":1,"a":"甲"})");
  const std::string delivered = R"({"a":"甲","b":1})";
  // The main view's page is the service's: each script runs only in a document of its origin.
  EXPECT_EQ(host.scripts("main"),
            (std::vector<std::string>{for_service(set_profile_script(delivered)),
                                      for_service(profile_saved_script(true))}));
  // Tabs get it in the fill engine's world only, out of the page's sight.
  EXPECT_EQ(host.engine_scripts(tab),
            std::vector<std::string>{fill_push_script(page_text("fill-bundle"), true, delivered)});
  // Nothing runs in the tab page's own world.
  EXPECT_TRUE(host.scripts(tab).empty());
  // The profile page keeps its own __zindleSetProfile: it never gets the fill bundle.
  EXPECT_EQ(host.scripts(PROFILE_LABEL), std::vector<std::string>{set_profile_script(delivered)});

  host.clear_scripts();
  // A save from the profile page answers only the profile page. The main view still gets the new
  // profile, origin-wrapped, but no saved reply.
  save_from(PROFILE_LABEL, R"({"name":"乙"})");
  EXPECT_EQ(host.scripts(PROFILE_LABEL),
            (std::vector<std::string>{set_profile_script(R"({"name":"乙"})"),
                                      profile_saved_script(true)}));
  EXPECT_EQ(host.scripts("main"),
            std::vector<std::string>{for_service(set_profile_script(R"({"name":"乙"})"))});
}

// With no stored file, each get answers "{}", and only to the page that asked.
TEST_F(ProfileTest, GetActionsDeliverTheStoredProfileToTheirOwnPage) {
  open_profile();
  host.clear_scripts();
  EXPECT_FALSE(hook("main", service("action=profile-get")));
  EXPECT_FALSE(hook(PROFILE_LABEL, profile_hook_url("action=profile-get-tab")));
  EXPECT_EQ(host.scripts("main"), std::vector<std::string>{for_service(set_profile_script("{}"))});
  EXPECT_EQ(host.scripts(PROFILE_LABEL), std::vector<std::string>{set_profile_script("{}")});

  // A stored array reaches the profile page as "[1,2]", compact and unchanged in type.
  ASSERT_TRUE(save_profile(app, json::array({1, 2})).ok);  // non-objects travel unchanged
  EXPECT_FALSE(hook(PROFILE_LABEL, profile_hook_url("action=profile-get-tab")));
  EXPECT_EQ(last_script(PROFILE_LABEL), set_profile_script("[1,2]"));
}

TEST_F(ProfileTest, TabNavigationsAndTitleChangesDeliverTheProfileAgain) {
  std::string tab = open_web_tab();
  ASSERT_TRUE(save_profile(app, json{{"name", "甲"}}).ok);
  host.clear_scripts();
  // The ordinary navigation is let through (true), while the attach-meta request is taken as a
  // bridge call.
  EXPECT_TRUE(hook(tab, "https://jobs.example/apply"));
  EXPECT_FALSE(hook(tab, "https://jobs.example/__desktop_hook__?action=attach-meta"));
  host.set_title(tab, "申请");
  const std::string push = fill_push_script(page_text("fill-bundle"), true, R"({"name":"甲"})");
  // Deliveries run on the worker pool, so nothing has reached the engine until wait_idle returns.
  EXPECT_TRUE(host.engine_scripts(tab).empty());  // not at once
  app.workers.wait_idle();
  // The navigation and the title change settle into one delivery.
  EXPECT_EQ(host.engine_scripts(tab), std::vector<std::string>{push});
}

// The bundle is large: a page whose engine has run it gets the AI switch and the profile alone.
// Whatever else the page's engine answers, or no answer at all, the bundle goes behind its guard.
TEST_F(ProfileTest, ADeliveryAsksTheEngineFirstAndSendsTheBundleOnlyWhereItHasNotRun) {
  std::string tab = open_web_tab();
  ASSERT_TRUE(save_profile(app, json{{"name", "甲"}}).ok);
  const std::string profile = R"({"name":"甲"})";
  const std::string alone = fill_profile_script(true, profile);
  const std::string push = fill_push_script(page_text("fill-bundle"), true, profile);
  // Only the answer "1" counts as the bundle having run. "0", "true" and no answer all get the
  // full push.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {"1", alone}, {"0", push}, {"true", push}, {std::nullopt, push}};
  for (const auto& [answer, sent] : cases) {
    // The stub answers only the guard probe and gives nullopt for any other script it is asked to
    // evaluate.
    host.eval_answer = [&](const std::string&, const std::string& script) {
      return script == fill_guard_probe_script() ? answer : std::nullopt;
    };
    host.clear_scripts();
    EXPECT_TRUE(hook(tab, "https://jobs.example/apply"));
    app.workers.wait_idle();
    ASSERT_FALSE(host.result_scripts(tab).empty());
    // The probe must be the last script evaluated for a result, so it is asked before the delivery
    // is chosen.
    EXPECT_EQ(host.result_scripts(tab).back(), fill_guard_probe_script());
    EXPECT_EQ(host.engine_scripts(tab), std::vector<std::string>{sent}) << answer.value_or("(none)");
  }
  // Cleared before the loop's bindings, which the stub refers to by reference, go out of scope.
  host.eval_answer = nullptr;
}

// A link dropped on the profile page would have replaced it with a page of anyone's, to which the
// next save delivered the profile.
TEST_F(ProfileTest, TheProfileTabShowsOnlyItsOwnPage) {
  open_profile();
  const std::string own = host.view(PROFILE_LABEL)->spec.url;
  // The tab's own data: URL is allowed to load; anything else is refused and the view stays on its
  // own page.
  EXPECT_TRUE(host.arrive(PROFILE_LABEL, own));
  for (const char* url : {"https://jobs.example/", "data:text/html,<script>1</script>"}) {
    EXPECT_FALSE(host.arrive(PROFILE_LABEL, url)) << url;
    EXPECT_EQ(host.webview_url(PROFILE_LABEL), own);
  }
}

TEST_F(ProfileTest, OpenProfileOpensOneTabHoweverOftenItIsSent) {
  ::testing::internal::CaptureStderr();
  open_profile();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[desktop] open_profile_tab\n"), std::string::npos) << log;

  auto view = host.view(PROFILE_LABEL);
  ASSERT_TRUE(view);
  // The profile view is a bare data: document with no init scripts, user agent, title handler or
  // gestures.
  EXPECT_TRUE(view->spec.url.starts_with("data:text/html;charset=utf-8,"));
  EXPECT_TRUE(view->spec.init_scripts.empty());
  EXPECT_FALSE(view->spec.user_agent);
  EXPECT_FALSE(view->spec.on_title);
  EXPECT_FALSE(view->gestures);
  EXPECT_EQ(view->bounds, (Rect{0, 42, 1280, 798}));
  EXPECT_EQ(app.tabs.metas.at(PROFILE_LABEL).url, "profile");
  EXPECT_EQ(app.tabs.metas.at(PROFILE_LABEL).title, "投递档案");
  EXPECT_EQ(app.tabs.active, PROFILE_LABEL);

  std::string tab = open_web_tab();
  open_profile();
  open_profile();
  // Repeated opens add no tab: the profile keeps its first place in the order, before the later
  // web tab, and becomes active again.
  EXPECT_EQ(app.tabs.order, (std::vector<std::string>{"main", PROFILE_LABEL, tab}));
  EXPECT_EQ(app.tabs.active, PROFILE_LABEL);
  // Three views in all: main, the profile and one web tab.
  EXPECT_EQ(host.labels().size(), 3u);

  // Closing destroys the page; the next request builds it anew.
  EXPECT_FALSE(hook("main", service("action=close-tab&label=profile")));
  EXPECT_FALSE(host.view(PROFILE_LABEL));
  open_profile();
  EXPECT_TRUE(host.view(PROFILE_LABEL));
  // A profile tab reopened after closing goes to the end of the order.
  EXPECT_EQ(app.tabs.order, (std::vector<std::string>{"main", tab, PROFILE_LABEL}));
}

// When the child view cannot be created, the failure is logged and the tab order stays as it was.
TEST_F(ProfileTest, AFailedProfileViewRegistersNothing) {
  host.fail_child_views = true;
  ::testing::internal::CaptureStderr();
  open_profile();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[desktop] open_profile_tab failed to create the child web view"),
            std::string::npos)
      << log;
  EXPECT_EQ(app.tabs.order, std::vector<std::string>{"main"});
}

TEST_F(ProfileTest, ProfileHandlerServesOnlyItsOwnHookAndActions) {
  open_profile();
  host.clear_scripts();
  // The profile label does not serve the service hook: both of these pass through as navigations.
  EXPECT_TRUE(hook(PROFILE_LABEL, "https://svc.example/jobs"));
  EXPECT_TRUE(hook(PROFILE_LABEL, service("action=open-tab&url=https%3A%2F%2Fa.example%2F")));
  EXPECT_FALSE(
      hook(PROFILE_LABEL, profile_hook_url("action=open-tab&url=https%3A%2F%2Fa.example%2F")));
  EXPECT_FALSE(hook(PROFILE_LABEL, profile_hook_url("action=hello")));
  // From any host: the profile page's address is a data: document. But only with the proof that
  // the program's own page carries, and never by a redirect.
  EXPECT_FALSE(hook(PROFILE_LABEL, "https://elsewhere.example/__profile_hook__?action=profile-get-tab&zindle-proof=" + app.hook_proof));
  EXPECT_FALSE(hook(PROFILE_LABEL, "https://svc.example/__profile_hook__?action=profile-get-tab"));
  EXPECT_FALSE(hook(PROFILE_LABEL, "https://svc.example/__profile_hook__?action=profile-get-tab&zindle-proof=0"));
  // A hook URL reached through a redirect is refused outright, and the save it asks for never
  // writes the file.
  EXPECT_FALSE(host.navigate(PROFILE_LABEL, profile_hook_url("action=profile-save&data=%7B%7D"), true));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(app.tabs.order.size(), 2u);
  // None of these requests sent anything to the main view.
  EXPECT_TRUE(host.scripts("main").empty());
  EXPECT_EQ(host.scripts(PROFILE_LABEL), std::vector<std::string>{set_profile_script("{}")});
}

TEST_F(ProfileTest, PageAddressEscapesEveryByteButTheUnreservedAndCarriesTheBaseUrl) {
  // Unreserved characters stay as they are; space becomes %20, '<' becomes %3C, 'é' becomes %C3%A9
  // and '%' itself becomes %25.
  EXPECT_EQ(profile_data_url("a-Z.0_~ <é%"), "data:text/html;charset=utf-8,a-Z.0_~%20%3C%C3%A9%25");

  // Both placeholders must be replaced with the base URL and the hook proof, each written as a
  // quoted string.
  std::string document = profile_page_document(app);
  EXPECT_NE(document.find("\"https://svc.example\""), std::string::npos);
  EXPECT_NE(document.find("\"" + app.hook_proof + "\""), std::string::npos);
  EXPECT_EQ(document.find("__ZINDLE_BASE_URL__"), std::string::npos);
  EXPECT_EQ(document.find("__ZINDLE_HOOK_PROOF__"), std::string::npos);
  EXPECT_NE(document.find("<title>投递档案</title>"), std::string::npos);
  EXPECT_NE(document.find("__profile_hook__"), std::string::npos);
  open_profile();
  std::string url = host.view(PROFILE_LABEL)->spec.url;
  // 29 is the length of "data:text/html;charset=utf-8,", so only the escaped payload after the
  // prefix is checked.
  EXPECT_EQ(url.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%", 29),
            std::string::npos);
  // Decoding the payload gives back exactly the document built above.
  EXPECT_EQ(form_decode(url.substr(29)), document);
}

}  // namespace
}  // namespace zindle
