// The attachment filler on the real web engine: in a tab's engine world it reads a stored file
// through the bridge once the user has allowed it in the program's dialog (with a real click of
// the pointer), and puts it into the employer form's input, where the page's own script receives
// it whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "attach/store.h"
#include "common/base64.h"
#include "engine_session.h"
#include "tabs/tabs.h"

namespace zindle {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const standin::Hosts HOSTS{"127.0.0.81", "127.0.0.82", "127.0.0.83"};
const char* FORM = "/apply/attachments";
// A line separator in the name: it has to survive the callback scripts.
const std::string NAME = "英文简历\u2028v2.pdf";

// Runs the filler with the card answered for the English résumé (the stored file named PICK), and
// reports its result through a hook that the program lets through to the stand-in, since it is no
// request the program knows.
const char* RUN_FILLER = R"((() => {
  window.__zindleAttachAutoConfirm = ({ label, candidates }) =>
    label.includes('英文简历') ? (candidates.find((c) => c.name === PICK) || {}).id : null;
  window.__zindleAttachFill.run().then((result) => {
    const f = document.createElement('iframe');
    f.src = '/__desktop_hook__?' + new URLSearchParams({ action: 'filler-result', result: JSON.stringify(result) });
    document.documentElement.appendChild(f);
  });
})();)";

uint32_t form_checksum(const std::string& bytes) {
  uint32_t sum = 0;
  for (unsigned char c : bytes) sum = sum * 31 + c;
  return sum;
}

struct AttachEngineTest : ::testing::Test {
  testing::EngineSession session;
  std::string content;
  size_t loads = 0;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session.start(HOSTS, &error)) << error;
    // Three pieces of the answer, and bytes of every value.
    content = "%PDF-1.7\n";
    for (size_t i = content.size(); i < 600000; ++i) content.push_back(static_cast<char>(i * 7));
    store(NAME, content);
  }
  void store(const std::string& name, const std::string& data) {
    const std::string base = session.app->host.app_data_dir();
    auto up = attach::begin(base, "resume", name, data.size(), "", std::nullopt);
    ASSERT_TRUE(up.ok()) << up.error();
    ASSERT_TRUE(attach::chunk(up.value(), 0, base64_encode(data)).ok());
    ASSERT_TRUE(attach::commit(base, up.value()).ok());
  }
  void run_filler(const std::string& pick) {
    std::string script = RUN_FILLER;
    script.replace(script.find("PICK"), 4, json(pick).dump());
    session.app->host.eval("web-0", script, ScriptWorld::engine);
  }
  void TearDown() override { session.stop(); }

  void open_form() {
    if (loads == 0) {
      open_tab(*session.app, session.employer + FORM);
    } else {
      session.app->host.eval("web-0", "location.reload();", ScriptWorld::page);
    }
    auto loaded = [](const json& d) { return d["why"] == "load" && d["path"] == FORM; };
    ASSERT_TRUE(session.run_until([&] { return session.count("viewport", loaded) > loads; }, 60s));
    ++loads;
  }
  // The filler's result for the English résumé's input.
  json english_item(size_t results_before) {
    auto is_result = [](const json& d) { return d["fields"]["action"] == "filler-result"; };
    EXPECT_TRUE(session.run_until(
        [&] { return session.count("hook-reached", is_result) > results_before; }, 30s));
    auto last = session.wait_event("hook-reached", is_result, 1s);
    if (!last) return nullptr;
    json result = json::parse((*last)["fields"]["result"].get<std::string>());
    for (const auto& item : result["items"]) {
      if (item["label"] == "英文简历（选填）") return item;
    }
    return nullptr;
  }
};

TEST_F(AttachEngineTest, TheUsersYesPutsTheStoredFileIntoTheFormAndANoReportsTheSlot) {
  open_form();
  run_filler(NAME);
  ASSERT_TRUE(session.answer_dialog(true, 20s, true)) << "no consent dialog";
  auto received = session.wait_event(
      "file-received", [](const json&) { return true; }, 30s);
  ASSERT_TRUE(received) << "nothing reached the form";
  EXPECT_EQ((*received)["input"], "a-resume-en");
  EXPECT_EQ((*received)["name"], NAME);
  EXPECT_EQ((*received)["type"], "application/pdf");
  EXPECT_EQ((*received)["size"], content.size());
  EXPECT_EQ((*received)["checksum"], form_checksum(content));
  json placed = english_item(0);
  EXPECT_EQ(placed["state"], "已填") << placed.dump();
  EXPECT_EQ(placed["reason"], "已放入");

  // On a fresh page the same site and file need no question: the run ends without one.
  open_form();
  run_filler(NAME);
  EXPECT_EQ(english_item(1)["state"], "已填");
  EXPECT_EQ(session.count("file-received", [](const json&) { return true; }), 2u);

  // Another file is asked about, and the user's no ends the slot as uncertain.
  store("other.pdf", "%PDF-other");
  open_form();
  run_filler("other.pdf");
  ASSERT_TRUE(session.answer_dialog(false, 20s, true)) << "no consent dialog";
  json refused = english_item(2);
  EXPECT_EQ(refused["state"], "不确定") << refused.dump();
  EXPECT_EQ(refused["reason"], "文件读取失败：用户未允许读取");
  EXPECT_EQ(session.count("file-received", [](const json&) { return true; }), 2u);
}

}  // namespace
}  // namespace zindle

int main(int argc, char** argv) {
  // The program's data in a directory of the test's, named before GLib first reads it.
  std::string data =
      (std::filesystem::temp_directory_path() / "zindle-engine-test-XXXXXX").string();
  if (!::mkdtemp(data.data())) return 1;
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (data + "/cache").c_str(), 1);
  gtk_init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  int code = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  std::fflush(nullptr);
  // The web engine's threads may still be winding down.
  std::_Exit(code);
}
