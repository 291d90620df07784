// A 20 MiB résumé through the attachment library on the real web engine: from the service's
// attachment manager into the store, and from the store into an employer form's file input once
// the user has allowed it in the program's dialog. The program's own parts (the bridge, the
// store, the page scripts in their worlds) run as in the program; the stand-in runs in process.
// Prints figures; it is not a test. Run it through bench/attach.
#include <gtk/gtk.h>
#include <httplib.h>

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
#include "common/codec.h"
#include "host/gtk/gtk_host.h"
#include "main/app.h"
#include "main/shell/bridge.h"
#include "main/shell/startup.h"
#include "main/tabs/tabs.h"
#include "standin.h"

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

struct Bench {
  zindle::App& app;
  httplib::Client events_client;

  Bench(zindle::App& a, const std::string& service) : app(a), events_client(service) {}

  // Runs the event loop until pred holds; false when the time is up.
  template <typename Pred>
  bool run_until(Pred pred, std::chrono::seconds limit) {
    auto end = Clock::now() + limit;
    auto next_check = Clock::now();
    while (Clock::now() < end) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      if (Clock::now() >= next_check) {
        if (pred()) return true;
        next_check = Clock::now() + 10ms;
      }
      std::this_thread::sleep_for(1ms);
    }
    return pred();
  }

  json events() {
    auto res = events_client.Get("/__standin/events");
    return res && res->status == 200 ? json::parse(res->body) : json::array();
  }

  // The last stand-in event of this kind that satisfies pred, waiting for one.
  template <typename Pred>
  std::optional<json> wait_event(const std::string& kind, Pred pred, std::chrono::seconds limit) {
    std::optional<json> found;
    run_until(
        [&] {
          for (const auto& e : events()) {
            if (e["kind"] == kind && pred(e["data"])) found = e;
          }
          return found.has_value();
        },
        limit);
    return found;
  }

  // The program's consent dialog, answered yes as the user would with a click; when it was.
  std::optional<std::chrono::system_clock::time_point> allow() {
    GtkWidget* button = nullptr;
    run_until(
        [&] {
          GList* all = gtk_window_list_toplevels();
          for (GList* l = all; l; l = l->next) {
            if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
              button = gtk_dialog_get_widget_for_response(GTK_DIALOG(l->data), GTK_RESPONSE_ACCEPT);
            }
          }
          g_list_free(all);
          return button != nullptr;
        },
        20s);
    if (!button) return std::nullopt;
    auto at = std::chrono::system_clock::now();
    gtk_button_clicked(GTK_BUTTON(button));
    return at;
  }
};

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
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // A data directory of its own, named before GLib first reads it.
  std::string data = (std::filesystem::temp_directory_path() / "zindle-bench-XXXXXX").string();
  if (!::mkdtemp(data.data())) fail("no temporary directory");
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (data + "/cache").c_str(), 1);
  gtk_init(&argc, &argv);

  standin::Standin standin;
  if (!standin.start(HOSTS, 0)) fail("stand-in: " + standin.error());
  const std::string port = std::to_string(standin.port());
  zindle::BuildConfig config;
  config.base_url = "http://" + HOSTS.service + ":" + port;
  config.service_host = HOSTS.service;
  const std::string employer = "http://" + HOSTS.employer + ":" + port;

  auto host = zindle::make_gtk_host();
  zindle::App app(*host, config);
  if (!zindle::setup(app, std::nullopt).ok) fail("no window");
  Bench bench(app, config.base_url);
  if (!bench.wait_event("attach-list", [](const json&) { return true; }, 60s)) {
    fail("the service's page never listed the store");
  }

  const std::string bytes = resume_bytes();
  const std::string sha = zindle::sha256_hex(bytes);
  const uint32_t checksum = form_checksum(bytes);
  const std::string base = host->app_data_dir();
  std::vector<double> up_page, up_wall, down;
  size_t form_loads = 0;

  for (int run = 0; run < runs; ++run) {
    const std::string name = "resume-20m-" + std::to_string(run) + ".pdf";
    auto t0 = Clock::now();
    zindle::eval_main(app, printf_text(MAKE_AND_UPLOAD, SIZE, name.c_str()));
    auto uploaded = bench.wait_event("attach-uploaded", [&](const json& d) { return d["name"] == name; }, 120s);
    if (!uploaded) fail("the upload of " + name + " did not finish");
    up_wall.push_back(seconds(Clock::now() - t0));
    up_page.push_back((*uploaded)["data"]["ms"].get<double>() / 1000);
    auto entries = zindle::attach::read_index(base);
    if (!entries.ok() || entries.value().empty() || entries.value().back().sha256 != sha ||
        entries.value().back().size != SIZE) {
      fail("the store does not hold " + name + " byte for byte");
    }

    // A fresh form page for each run.
    if (run == 0) {
      zindle::open_tab(app, employer + FORM);
    } else {
      app.host.eval("web-0", "location.reload();", zindle::ScriptWorld::page);
    }
    auto loaded = [&](const json& d) { return d["why"] == "load" && d["path"] == FORM; };
    bool fresh = bench.run_until(
        [&] {
          size_t n = 0;
          for (const auto& e : bench.events()) n += e["kind"] == "viewport" && loaded(e["data"]);
          return n > form_loads;
        },
        60s);
    if (!fresh) fail("the form did not load");
    ++form_loads;
    app.host.eval("web-0", printf_text(FILL_FORM, name.c_str()), zindle::ScriptWorld::engine);
    auto allowed = bench.allow();
    if (!allowed) fail("no consent dialog for " + name);
    auto received = bench.wait_event(
        "file-received", [&](const json& d) { return d["name"] == name; }, 120s);
    if (!received) fail(name + " never reached the form's input");
    const json& got = (*received)["data"];
    if (got["size"] != SIZE || got["checksum"] != checksum || got["input"] != "a-resume-en") {
      fail("the form's input got something else: " + got.dump());
    }
    // The page notes when its input changed; same machine, same clock.
    auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(got["at"].get<int64_t>()));
    down.push_back(seconds(at - *allowed));
    std::printf("run %d: manager to store %.2f s (%.2f s with making the file in the page); "
                "store to input %.2f s after the approval\n",
                run + 1, up_page.back(), up_wall.back(), down.back());
    std::fflush(stdout);
  }

  std::printf("20 MiB résumé, %d runs, medians:\n", runs);
  std::printf("  service's manager into the store: %.2f s (target under 2 s)\n", median(up_page));
  std::printf("  store into a tab's file input, after the approval: %.2f s (target under 2 s)\n",
              median(down));
  std::fflush(stdout);
  standin.stop();
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  // The web engine's threads may still be winding down; nothing here needs destructors.
  std::_Exit(0);
}
