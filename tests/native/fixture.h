// A running application on the fake host, with the main window created as at start-up.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "encode.h"
#include "host/fake/fake_host.h"
#include "main/app.h"
#include "core/documents.h"
#include "main/shell/startup.h"

namespace zindle::testing {

inline BuildConfig test_config() {
  BuildConfig c;
  c.base_url = "https://svc.example";
  c.service_host = "svc.example";
  return c;
}

struct AppFixture : ::testing::Test {
  FakeHost host;
  App app{host, test_config()};

  // The main view has loaded the service's page.
  void SetUp() override {
    ASSERT_TRUE(setup(app, std::nullopt).ok);
    host.set_url("main", "https://svc.example/");
  }
  void TearDown() override { app.workers.wait_idle(); }

  // The page at this URL sends a hook: what the navigation handler of `label` decides.
  bool hook(const std::string& label, const std::string& url) { return host.navigate(label, url); }
  // A request from the program's own script in a page of the service: it carries the proof.
  std::string service(const std::string& query) {
    return "https://svc.example/__desktop_hook__?" + query + "&zindle-proof=" + app.hook_proof;
  }
  std::string profile_request(const std::string& query) {
    return "https://svc.example/__profile_hook__?" + query + "&zindle-proof=" + app.hook_proof;
  }
  // The token of the document the view `label` shows ("" before one has committed).
  std::string token(const std::string& label) {
    auto doc = document_of(app, label);
    return doc ? doc->token : std::string();
  }
  // A script without the guard ("if(…){" … "}") that keeps it to one origin or one document.
  static std::string unguarded(const std::string& script) {
    if (!script.starts_with("if(") || !script.ends_with("}")) return script;
    size_t body = script.find("){");
    return body == std::string::npos ? script : script.substr(body + 2, script.size() - body - 3);
  }
  std::string last_script(const std::string& label) {
    auto s = host.scripts(label);
    return s.empty() ? std::string() : s.back();
  }
};

}  // namespace zindle::testing
