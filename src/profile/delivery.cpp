#include "profile/delivery.h"

#include <algorithm>
#include <chrono>
#include <thread>

// The AI switch decides whether a tab's engine may ask for an AI plan.
#include "ai_plan/config.h"
#include "core/eval.h"
#include "page/embedded.h"
#include "profile/profile_tab.h"
#include "profile/replies.h"
#include "profile/store.h"

namespace zindle {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto SETTLE = std::chrono::milliseconds(700);
constexpr auto LONGEST_WAIT = std::chrono::milliseconds(2000);

std::string profile_json(Core& app) {
  try {
    return load_profile(app).dump();
  } catch (const nlohmann::json::exception&) {
    return "{}";
  }
}

}  // namespace

void push_profile_only(Core& app, const std::string& label) {
  eval_for_service(app, label, set_profile_script(profile_json(app)));
}

void push_profile_to(Core& app, const std::string& label) {
  if (!app.host.has_window("main")) return;
  bool ai_on = load_cfg(app).has_value();
  // A page that has run the bundle gets the profile alone: one small evaluation instead of the
  // whole bundle's text after every navigation. Without an answer the bundle goes, behind its guard.
  app.host.eval_result(label, fill_guard_probe_script(), ScriptWorld::engine,
                       [&app, label, ai_on, profile = profile_json(app)](std::optional<std::string> has) {
                         eval_engine(app, label,
                                     has == "1" ? fill_profile_script(ai_on, profile)
                                                : fill_push_script(page_text("fill-bundle"), ai_on, profile));
                       });
}

void schedule_delivery(ProfileState& app, const std::string& label) {
  auto& pending = app.deliveries;
  {
    std::lock_guard lock(pending.mu);
    auto now = Clock::now();
    auto [it, fresh] = pending.by_label.try_emplace(label, PendingDeliveries::Pending{now, now});
    if (!fresh) {
      it->second.last = now;
      return;
    }
  }
  app.core.workers.spawn([&app, label] {
    auto& pending = app.deliveries;
    for (;;) {
      Clock::time_point due;
      bool ready = false, settled = false;
      {
        std::lock_guard lock(pending.mu);
        auto& p = pending.by_label.at(label);
        auto now = Clock::now();
        due = std::min(p.last + SETTLE, p.first + LONGEST_WAIT);
        ready = now >= due;
        settled = now >= p.last + SETTLE;
        // Delivered while navigations go on: one more delivery follows once they stop.
        if (settled) {
          pending.by_label.erase(label);
        } else if (ready) {
          p.first = now;
        }
      }
      if (!ready) {
        std::this_thread::sleep_until(due);
        continue;
      }
      if (app.core.host.has_webview(label)) push_profile_to(app.core, label);
      if (settled) return;
    }
  });
}

void push_profile(Core& app) {
  if (!app.host.has_window("main")) return;
  if (app.host.has_webview("main")) push_profile_only(app, "main");
  std::vector<std::string> order;
  {
    std::lock_guard lock(app.tabs.order_mu);
    order = app.tabs.order;
  }
  for (const auto& label : order) {
    if (label == "main" || !app.host.has_webview(label)) continue;
    if (label == PROFILE_LABEL) {
      push_profile_only(app, label);
    } else {
      push_profile_to(app, label);
    }
  }
}

}  // namespace zindle
