// The AI plan service on the fake host, talking over loopback to the stand-in's planner, with a
// private data directory and clocks the test controls.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "../encode.h"
#include "../sandbox.h"
#include "ai_plan/service.h"
#include "host/fake/fake_host.h"
#include "main/app.h"
#include "main/shell/startup.h"
#include "standin.h"

namespace zindle::testing {

struct AiFixture : ::testing::Test {
  standin::Standin standin;
  FakeHost host;
  std::unique_ptr<App> app;
  TempDir dir;
  ScopedEnv ai_env{"ZINDLE_FILL_AI", nullptr};
  std::string origin;
  std::string data_dir;
  std::chrono::steady_clock::time_point clock{std::chrono::hours(1000)};
  // Tuesday 2024-01-02 12:00 UTC: off-peak.
  std::chrono::system_clock::time_point wall{std::chrono::seconds(1704196800)};

  void SetUp() override {
    ASSERT_TRUE(standin.start({}, 0)) << standin.error();
    origin = "http://127.0.0.1:" + std::to_string(standin.port());
    BuildConfig config;
    config.base_url = origin;
    config.service_host = "127.0.0.1";
    app = std::make_unique<App>(host, config);
    ASSERT_FALSE(dir.path.empty());
    data_dir = dir.path + "/com.zindle.desktop";
    host.data_dir = data_dir;
    std::filesystem::create_directories(data_dir);
    ASSERT_TRUE(setup(*app, std::nullopt).ok);
    app->now = [this] { return clock; };
    app->wall_now = [this] { return wall; };
    log_in();
  }
  void TearDown() override { app->workers.wait_idle(); }

  httplib::Client client() { return httplib::Client(origin); }

  // Logs in at the stand-in and puts the session into the main web view's cookie jar, as a
  // user's log-in in the main window does.
  void log_in() {
    auto res = client().Post("/login", "user=demo", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    std::string set_cookie = res->get_header_value("Set-Cookie");
    auto start = set_cookie.find('=') + 1;
    host.cookie_jar = {{"js_session", set_cookie.substr(start, set_cookie.find(';') - start)}};
  }

  // Forces the stand-in's answer on "plan" or "step": a status, or {status, body, type}.
  void force(const std::string& endpoint, const nlohmann::json& answer) {
    auto res = client().Post("/__standin/mode", nlohmann::json{{endpoint, answer}}.dump(),
                             "application/json");
    ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
  }

  // The stand-in's events of one kind, oldest first.
  nlohmann::json events(const std::string& kind) {
    auto res = client().Get("/__standin/events");
    nlohmann::json out = nlohmann::json::array();
    if (!res) return out;
    for (auto& e : nlohmann::json::parse(res->body)) {
      if (e["kind"] == kind) out.push_back(e["data"]);
    }
    return out;
  }

  nlohmann::json run(const nlohmann::json& request) {
    return ai_plan::run(*app, percent_encode(request.dump()));
  }

  std::string usage_file() const { return data_dir + "/fill-ai-usage.jsonl"; }
  std::vector<nlohmann::json> usage_lines() {
    std::vector<nlohmann::json> lines;
    std::istringstream in(read_text(usage_file()));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  void write_cfg(const std::string& text) { write_text(data_dir + "/fill-ai.json", text); }
};

// A small plan request as the page sends it.
inline nlohmann::json plan_request(const std::string& fp = "0123456789abcdef") {
  return {{"op", "plan"},
          {"host", "jobs.example"},
          {"fp", fp},
          {"outline",
           {{"fields",
             {{{"ref", "f1"}, {"sec", "基本信息"}, {"label", "学历"}, {"kind", "select_popup"}},
              {{"ref", "f2"}, {"sec", "教育经历"}, {"label", "学校名称"}, {"kind", "text"}}}},
            {"buttons", nlohmann::json::array()}}},
          {"schema",
           {{"fields", {{"degree", "enum:degree"}}},
            {"lists", {{"education", {{"count", 1}, {"keys", {{"school", "text"}}}}}}},
            {"enums", {{"degree", {"博士", "硕士", "本科", "大专"}}}}}}};
}

inline nlohmann::json step_request(const std::string& key = "education[0].school") {
  return {{"op", "step"},
          {"field", {{"kind", "suggest"}, {"label", "学校"}}},
          {"goal", {{"key", key}, {"value", "某大学"}}},
          {"obs", {{"input", ""}, {"options", {{{"id", "o1"}, {"text", "某大学"}}}}}},
          {"history", nlohmann::json::array()}};
}

}  // namespace zindle::testing
