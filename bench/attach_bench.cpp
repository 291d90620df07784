// A 20 MiB résumé through the attachment library on the real web engine: from the service's
// attachment manager into the store, and from the store into an employer form's file input once
// the user has allowed it in the program's dialog. The program's own parts (the bridge, the
// store, the page scripts in their worlds) run as in the program; the stand-in runs in process.
// Prints figures; it is not a test. Run it through bench/attach.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "attach/store.h"
#include "common/base64.h"
#include "common/hash.h"
#include "engine_session.h"
#include "main/shell/bridge.h"
#include "tabs/tabs.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint32_t SIZE = 20 * 1024 * 1024;
const standin::Hosts HOSTS{"127.0.0.71", "127.0.0.72", "127.0.0.73"};
const char* FORM = "/apply/attachments";

// The résumé's bytes, made the same way in the page (MAKE_AND_UPLOAD) and here.
std::string resume_bytes() {
  std::string out(SIZE, '\0');
  for (uint32_t i = 0; i < SIZE; ++i) {
    out[i] = static_cast<char>(i < 4 ? "%PDF"[i] : static_cast<uint32_t>(i * 2654435761u) >> 24);
  }
  return out;
}

// The form page's checksum of what an input received.
uint32_t form_checksum(const std::string& bytes) {
  uint32_t sum = 0;
  for (unsigned char c : bytes) sum = sum * 31 + c;
  return sum;
}

const char* MAKE_AND_UPLOAD = R"((() => {
  const n = %u;
  const bytes = new Uint8Array(n);
  bytes.set([0x25, 0x50, 0x44, 0x46]);
  for (let i = 4; i < n; i += 1) bytes[i] = Math.imul(i, 2654435761) >>> 24;
  window.standinAttach.upload(new File([bytes], '%s', { type: 'application/pdf' }), 'resume', 'bench');
})();)";

// The form's optional English résumé takes a PDF of any size; the filler's card is answered by the
// test hook with this run's file.
const char* FILL_FORM = R"((() => {
  window.__zindleAttachAutoConfirm = ({ label, candidates }) =>
    label.includes('英文简历') ? (candidates.find((c) => c.name === '%s') || {}).id : null;
  window.__zindleAttachFill.run();
})();)";

std::string printf_text(const char* format, auto... args) {
  int n = std::snprintf(nullptr, 0, format, args...);
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(static_cast<size_t>(n));
  return out;
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "attach_bench: %s\n", why.c_str());
  std::fflush(nullptr);
  std::_Exit(1);
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // A data directory of its own, named before GLib first reads it.
  std::string data = (std::filesystem::temp_directory_path() / "zindle-bench-XXXXXX").string();
  if (!::mkdtemp(data.data())) fail("no temporary directory");
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (data + "/cache").c_str(), 1);
  gtk_init(&argc, &argv);

  zindle::testing::EngineSession session;
  std::string error;
  if (!session.start(HOSTS, &error)) fail(error);
  zindle::App& app = *session.app;
  if (!session.wait_event(
          "attach-list", [](const json&) { return true; }, 60s)) {
    fail("the service's page never listed the store");
  }

  const std::string bytes = resume_bytes();
  const std::string sha = zindle::sha256_hex(bytes);
  const uint32_t checksum = form_checksum(bytes);
  const std::string base = app.host.app_data_dir();
  std::vector<double> up_page, up_wall, down;
  size_t form_loads = 0;

  for (int run = 0; run < runs; ++run) {
    const std::string name = "resume-20m-" + std::to_string(run) + ".pdf";
    auto t0 = Clock::now();
    zindle::eval_main(app, printf_text(MAKE_AND_UPLOAD, SIZE, name.c_str()));
    auto uploaded = session.wait_event(
        "attach-uploaded", [&](const json& d) { return d["name"] == name; }, 120s);
    if (!uploaded) fail("the upload of " + name + " did not finish");
    up_wall.push_back(seconds(Clock::now() - t0));
    up_page.push_back((*uploaded)["ms"].get<double>() / 1000);
    auto entries = zindle::attach::read_index(base);
    if (!entries.ok() || entries.value().empty() || entries.value().back().sha256 != sha ||
        entries.value().back().size != SIZE) {
      fail("the store does not hold " + name + " byte for byte");
    }

    // A fresh form page for each run.
    if (run == 0) {
      zindle::open_tab(app, session.employer + FORM);
    } else {
      app.host.eval("web-0", "location.reload();", zindle::ScriptWorld::page);
    }
    auto loaded = [&](const json& d) { return d["why"] == "load" && d["path"] == FORM; };
    bool fresh =
        session.run_until([&] { return session.count("viewport", loaded) > form_loads; }, 60s);
    if (!fresh) fail("the form did not load");
    ++form_loads;
    app.host.eval("web-0", printf_text(FILL_FORM, name.c_str()), zindle::ScriptWorld::engine);
    auto allowed = session.answer_dialog(true, 20s);
    if (!allowed) fail("no consent dialog for " + name);
    auto received = session.wait_event(
        "file-received", [&](const json& d) { return d["name"] == name; }, 120s);
    if (!received) fail(name + " never reached the form's input");
    const json& got = *received;
    if (got["size"] != SIZE || got["checksum"] != checksum || got["input"] != "a-resume-en") {
      fail("the form's input got something else: " + got.dump());
    }
    // The page notes when its input changed; same machine, same clock.
    auto at =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(got["at"].get<int64_t>()));
    down.push_back(seconds(at - *allowed));
    std::printf(
        "run %d: manager to store %.2f s (%.2f s with making the file in the page); "
        "store to input %.2f s after the approval\n",
        run + 1, up_page.back(), up_wall.back(), down.back());
    std::fflush(stdout);
  }

  std::printf("20 MiB résumé, %d runs, medians:\n", runs);
  std::printf("  service's manager into the store: %.2f s (target under 2 s)\n", median(up_page));
  std::printf("  store into a tab's file input, after the approval: %.2f s (target under 2 s)\n",
              median(down));
  std::fflush(stdout);
  session.stop();
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  // The web engine's threads may still be winding down; nothing here needs destructors.
  std::_Exit(0);
}
