/*
 * Covers the fill-AI switch in settings.json, the fill-ai.json config, and how both combine with
 * ZINDLE_FILL_AI. Tests read and write the two files under a per-test data dir and call
 * settings_fill_ai, set_fill_ai, load_cfg and parse_cfg directly. The settings-get and
 * settings-set actions go through the profile page's hook, and their replies are checked in the
 * scripts recorded for that page and in the profile pushes to the other tabs.
 */
#include "ai_plan/settings.h"

#include <gtest/gtest.h>

#include "ai_plan/config.h"
#include "fixture.h"
#include "profile/profile_tab.h"
#include "profile/replies.h"
#include "sandbox.h"

namespace zindle {
namespace {

using nlohmann::json;
using namespace testing;

// Unlike ProfileTest, SetUp creates the data dir, so tests can write the files without making it
// first.
struct SettingsTest : AppFixture {
  TempDir dir;
  ScopedEnv ai_env{"ZINDLE_FILL_AI", nullptr};
  std::string settings_file;
  std::string cfg_file;

  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_FALSE(dir.path.empty());
    host.data_dir = dir.path + "/com.zindle.desktop";
    std::filesystem::create_directories(host.data_dir);
    settings_file = host.data_dir + "/settings.json";
    cfg_file = host.data_dir + "/fill-ai.json";
  }
  bool profile_hook(const std::string& query) {
    return hook(PROFILE_LABEL, profile_request(query));
  }
  void open_profile() { EXPECT_FALSE(hook("main", service("action=open-profile"))); }
};

// Only a JSON boolean under fill_ai is taken. A string, a number, another key, an array or broken
// text all read as unset.
TEST_F(SettingsTest, SwitchIsReadOnlyFromABooleanFillAi) {
  struct Case {
    const char* text;  // nullptr: no file
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"{\"fill_ai\": fal", std::nullopt},
      {"[false]", std::nullopt},
      {"{\"fill_ai\": \"false\"}", std::nullopt},
      {"{\"fill_ai\": 0}", std::nullopt},
      {"{\"other\": false}", std::nullopt},
      {"{\"fill_ai\": false}", false},
      {"{\"fill_ai\": true, \"x\": 1}", true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(settings_file);
    if (c.text) write_text(settings_file, c.text);
    EXPECT_EQ(settings_fill_ai(app), c.expected) << (c.text ? c.text : "no file");
  }
}

// The whole file is rewritten with other members kept, keys sorted and two-space indent. The
// non-boolean "yes" is replaced by false.
TEST_F(SettingsTest, SetFillAiKeepsOtherMembersAndWritesAPrivatePrettyFile) {
  write_text(settings_file, R"({"zeta":{"b":1,"a":2},"alpha":[1],"fill_ai":"yes"})");
  ASSERT_TRUE(set_fill_ai(app, false).ok);
  EXPECT_EQ(read_text(settings_file),
            "{\n  \"alpha\": [\n    1\n  ],\n  \"fill_ai\": false,\n  \"zeta\": {\n"
            "    \"a\": 2,\n    \"b\": 1\n  }\n}");
  EXPECT_EQ(mode_of(settings_file), 0600u);
  EXPECT_EQ(settings_fill_ai(app), false);

  // Content that is not an object is replaced by an object holding only the flag.
  for (const char* unusable : {"[1]", "not json", "\"s\""}) {
    write_text(settings_file, unusable);
    ASSERT_TRUE(set_fill_ai(app, true).ok);
    EXPECT_EQ(read_text(settings_file), "{\n  \"fill_ai\": true\n}") << unusable;
  }
}

// An empty data dir gives the fixed message; other failures give the system's strerror text.
TEST_F(SettingsTest, SetFillAiReportsWhyItCannotWrite) {
  host.data_dir = "";
  EXPECT_EQ(set_fill_ai(app, true).error, "app data dir unavailable");
  write_text(dir.path + "/plain", "");
  host.data_dir = dir.path + "/plain/com.zindle.desktop";
  EXPECT_EQ(set_fill_ai(app, true).error, std::strerror(ENOTDIR));
}

TEST_F(SettingsTest, SettingsGetAnswersTheSwitchWithUnsetCountingAsOn) {
  open_profile();
  host.clear_scripts();
  // With no settings file, the first reply says true: unset counts as on.
  EXPECT_FALSE(profile_hook("action=settings-get"));
  write_text(settings_file, R"({"fill_ai":false})");
  EXPECT_FALSE(profile_hook("action=settings-get"));
  EXPECT_EQ(host.scripts(PROFILE_LABEL),
            (std::vector<std::string>{settings_script(R"({"fill_ai":true})"),
                                      settings_script(R"({"fill_ai":false})")}));
}

TEST_F(SettingsTest, SettingsSetRefusesAnythingButTrueOrFalseAndLeavesTheFile) {
  open_profile();
  write_text(settings_file, R"({"fill_ai":true})");
  // Only the exact words true and false are taken. Case, digits and trailing space are refused,
  // with the failure reply and the file left as it was.
  for (const char* query :
       {"action=settings-set", "action=settings-set&fill_ai=", "action=settings-set&fill_ai=TRUE",
        "action=settings-set&fill_ai=0", "action=settings-set&fill_ai=false%20"}) {
    host.clear_scripts();
    EXPECT_FALSE(profile_hook(query));
    EXPECT_EQ(host.scripts(PROFILE_LABEL), std::vector<std::string>{settings_saved_script(false)})
        << query;
    EXPECT_EQ(read_text(settings_file), R"({"fill_ai":true})") << query;
  }
  // A well-formed request still fails when there is no data dir to write to.
  host.data_dir = "";
  EXPECT_FALSE(profile_hook("action=settings-set&fill_ai=true"));
  EXPECT_EQ(last_script(PROFILE_LABEL), settings_saved_script(false));
}

TEST_F(SettingsTest, TheSwitchReachesEveryOpenTabThroughTheProfilePush) {
  EXPECT_FALSE(hook("main", service("action=open-tab&url=https%3A%2F%2Fjobs.example%2F")));
  open_profile();
  auto ai_flag = [&](const std::string& label) {
    auto scripts = host.engine_scripts(label);
    std::string script = scripts.empty() ? "" : scripts.back();
    // The flag is appended right after a closing brace at the end of the pushed script.
    if (script.find("}window.__zindleAiOn=true;") != std::string::npos) return "on";
    if (script.find("}window.__zindleAiOn=false;") != std::string::npos) return "off";
    return "none";
  };
  host.clear_scripts();
  // A successful set re-pushes the profile everywhere. The profile page gets it before the saved
  // reply, and the main view gets it origin-wrapped.
  EXPECT_FALSE(profile_hook("action=settings-set&fill_ai=false"));
  EXPECT_STREQ(ai_flag("web-0"), "off");
  EXPECT_EQ(host.scripts(PROFILE_LABEL),
            (std::vector<std::string>{set_profile_script("{}"), settings_saved_script(true)}));
  EXPECT_EQ(host.scripts("main"),
            std::vector<std::string>{only_in_origin("https://svc.example", set_profile_script("{}"))});

  EXPECT_FALSE(profile_hook("action=settings-set&fill_ai=true"));
  EXPECT_STREQ(ai_flag("web-0"), "on");
  EXPECT_EQ(last_script(PROFILE_LABEL), settings_saved_script(true));

  // The variable set to "0" wins over the stored true: the push carries off.
  ai_env.set("0");
  EXPECT_FALSE(profile_hook("action=settings-set&fill_ai=true"));
  EXPECT_STREQ(ai_flag("web-0"), "off");
}

TEST_F(SettingsTest, LoadCfgDecidesWhetherAiIsOn) {
  struct Case {
    const char* env;       // ZINDLE_FILL_AI, nullptr: unset
    const char* settings;  // settings.json, nullptr: no file
    const char* cfg;       // fill-ai.json, nullptr: no file
    bool on;
  };
  // Only the exact value "0" turns AI off ("00" and "" do not). A boolean false in either file
  // also turns it off, even with the variable at "1". Non-boolean and broken values are ignored.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, true},
      {"0", nullptr, nullptr, false},
      {"00", nullptr, nullptr, true},
      {"", nullptr, nullptr, true},
      {"1", R"({"fill_ai":false})", nullptr, false},
      {nullptr, R"({"fill_ai":"false"})", nullptr, true},
      {nullptr, R"({"fill_ai":true})", R"({"enabled":false})", false},
      {nullptr, nullptr, R"({"enabled":"false"})", true},
      {nullptr, nullptr, R"({"enabled":0})", true},
      {nullptr, nullptr, "{\"enabled\": fal", true},
      {nullptr, nullptr, "[false]", true},
      {"0", R"({"fill_ai":true})", R"({"enabled":true})", false},
  };
  for (const auto& c : cases) {
    ai_env.set(c.env);
    std::filesystem::remove(settings_file);
    std::filesystem::remove(cfg_file);
    if (c.settings) write_text(settings_file, c.settings);
    if (c.cfg) write_text(cfg_file, c.cfg);
    EXPECT_EQ(load_cfg(app).has_value(), c.on)
        << "env " << (c.env ? c.env : "unset") << ", settings " << (c.settings ? c.settings : "-")
        << ", fill-ai " << (c.cfg ? c.cfg : "-");
  }
  // With no data dir and no variable, the defaults apply and AI is on.
  host.data_dir = "";
  ai_env.set(nullptr);
  EXPECT_TRUE(load_cfg(app).has_value()) << "no app-data dir: defaults, on";
}

TEST_F(SettingsTest, ParseCfgTakesKeysOfTheRightTypeAndClampsCounts) {
  Cfg defaults = load_cfg(app).value();
  EXPECT_EQ(defaults.channel, "proxy");
  EXPECT_EQ(defaults.model, "deepseek-flash");
  EXPECT_EQ(defaults.api_key_env, "ZINDLE_FILL_AI_KEY");
  EXPECT_EQ(defaults.api_key_file, std::nullopt);
  EXPECT_EQ(defaults.timeout_s, 100u);
  EXPECT_EQ(defaults.max_tokens, 6000u);
  EXPECT_EQ(std::make_tuple(defaults.in_miss, defaults.in_hit, defaults.out, defaults.usd_cny),
            std::make_tuple(0.3, 0.006, 1.2, 7.1));

  struct Count {
    const char* value;
    uint64_t timeout_s, max_tokens;
  };
  // timeout_s is clamped to 5..300 and max_tokens to 256..16000; "2" gives 5 and 256, and the
  // largest uint64 gives 300 and 16000. Negative, fractional, string and 100.0 values fall back to
  // 100 and 6000.
  const Count counts[] = {
      {"2", 5, 256},         {"10", 10, 256},      {"1000", 300, 1000},
      {"99999", 300, 16000}, {"-1", 100, 6000},    {"2.5", 100, 6000},
      {"\"50\"", 100, 6000}, {"100.0", 100, 6000}, {"18446744073709551615", 300, 16000},
  };
  for (const auto& c : counts) {
    std::string text =
        std::string("{\"timeout_s\":") + c.value + ",\"max_tokens\":" + c.value + "}";
    Cfg cfg = parse_cfg(json::parse(text));
    EXPECT_EQ(cfg.timeout_s, c.timeout_s) << c.value;
    EXPECT_EQ(cfg.max_tokens, c.max_tokens) << c.value;
  }

  // Any string is taken, even an empty one. A non-string model or a null api_key_env keeps the
  // default. Price numbers of any sign are taken: the integer 1 becomes 1.0, while the string "2"
  // keeps 0.006.
  Cfg cfg =
      parse_cfg(json::parse(R"({"channel":"","model":7,"base_url":"http://x","api_key_file":"/k",
      "api_key_env":null,"price":{"in_miss":1,"in_hit":"2","out":0.5,"usd_cny":-3}})"));
  EXPECT_EQ(cfg.channel, "");
  EXPECT_EQ(cfg.model, "deepseek-flash");
  EXPECT_EQ(cfg.base_url, "http://x");
  EXPECT_EQ(cfg.api_key_file, "/k");
  EXPECT_EQ(cfg.api_key_env, "ZINDLE_FILL_AI_KEY");
  EXPECT_EQ(std::make_tuple(cfg.in_miss, cfg.in_hit, cfg.out, cfg.usd_cny),
            std::make_tuple(1.0, 0.006, 0.5, -3.0));

  // A price that is an array instead of an object leaves all four prices at their defaults.
  Cfg flat = parse_cfg(json::parse(R"({"price":[1,2,3,4]})"));
  EXPECT_EQ(std::make_tuple(flat.in_miss, flat.in_hit, flat.out, flat.usd_cny),
            std::make_tuple(0.3, 0.006, 1.2, 7.1));
}

}  // namespace
}  // namespace zindle
