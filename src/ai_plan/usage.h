// Accounting of AI model calls: the price period, the cost in yuan, and the usage log, one JSON
// object per line in fill-ai-usage.jsonl, kept for the user and for offline evaluation.
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "ai_plan/config.h"
#include "host/host.h"

namespace zindle::ai_plan {

struct TokenUsage {
  uint64_t in = 0;   // input tokens
  uint64_t hit = 0;  // of which the model's prompt cache held
  uint64_t out = 0;  // output tokens
};

struct TimeParts {
  int64_t ts = 0;     // Unix time, whole seconds
  bool peak = false;  // the model's full-price hours
};

// Peak: Monday to Friday, 09:00-11:59 and 14:00-17:59 at UTC+8 (UTC hours 1-3 and 6-9).
TimeParts now_parts(std::chrono::system_clock::time_point now);

// Yuan for one call at the configured prices; off-peak calls cost half.
double cost_cny(const Cfg& cfg, const TokenUsage& usage, bool peak);

// Appends the record as one line. The file is private (it names the sites the user applied
// to), and the line reaches it in one write, so concurrent calls never mix their lines. Every
// failure is ignored: accounting never fails a request.
void log_usage(Host& host, const nlohmann::json& record);

}  // namespace zindle::ai_plan
