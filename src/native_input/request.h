// What a tab's page may ask of native input, read from its bridge request, and the checks that
// refuse a request before any event is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/hook_request.h"

namespace zindle {

enum class NativeOp { click, type, key };
// "click", "type" or "key".
const char* op_name(NativeOp op);

struct NativeReq {
  NativeOp op = NativeOp::click;
  std::string text;  // type: the text to type (UTF-8); key: the key name; click: empty
  // The page's description of the element under the point; empty when not given.
  std::string target_text;
  std::string target_type;
  uint64_t id = 0;
  double x = 0, y = 0;  // CSS pixels from the tab view's top-left corner
  bool has_point = false;
  bool enter_safe = false;  // Enter may be pressed
  // type: the box does not react to keys, so the text goes in in one step rather than key by key
  bool insert = false;
};

inline constexpr size_t MAX_TYPED_CHARS = 2000;

// The call number in `id`: decimal digits, optionally after one "+"; 0 when it is anything else.
uint64_t read_id(const HookRequest& request);

// The request, or nullopt with the first failure in *error: "bad-id", "bad-op" (op is not
// click, type or key), "bad-point" (click or type without numeric x and y). The text to type
// comes from the fragment "t=…", percent-decoded ('+' stays '+') with bytes that are not UTF-8
// replaced; further fields are ignored.
std::optional<NativeReq> parse_req(const HookRequest& request, std::string* error);

// Whether a button described by this text and type looks like one that submits, applies, sends
// or moves on to the next step: native input never presses those, whatever the page asked.
// Adding, cancelling and deleting one entry of a list ("添加…", "+ 新增", "删除") are allowed.
bool looks_like_submit(std::string_view target_text, std::string_view target_type);

// nullopt when the request may go ahead; otherwise why not: "tab-not-active" (the requesting
// tab was not the active one), "blocked-submit" (a target with a point that looks like a
// submit), "bad-text" (nothing to type, or more than MAX_TYPED_CHARS characters),
// "blocked-enter" (Enter without enter_safe), "bad-key" (no such named key).
std::optional<std::string> precheck(const NativeReq& req, bool from_active_tab);

}  // namespace zindle
