/*
 * Reads a native input request from a bridge request's fields and fragment, and judges whether it
 * may run. parse_req turns the id, op, point, text and target fields into a NativeReq, or fails
 * with a short code. precheck then refuses requests from a tab that is not active, points on
 * submit-like targets, empty or overlong text and Enter without permission. looks_like_submit
 * normalizes the target's text, lets list-entry buttons through, and flags submit, apply, send and
 * next-step words.
 */
#include "native_input/request.h"

#include <array>
#include <charconv>
#include <cmath>

#include "common/url.h"
#include "common/utf8.h"
#include "native_input/keys.h"

namespace zindle {
namespace {

std::optional<uint64_t> parse_id(std::string_view text) {
  // Only one leading '+' is dropped, so "++5" fails the digit check.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars fails on values above 2^64-1, such as a twenty-one-digit id, so those give nullopt
  // rather than a wrapped number.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;  // too large
  return value;
}

// A finite decimal number such as "12", "-3.5" or "+7"; nullopt for anything else.
std::optional<double> parse_number(const std::string* field) {
  if (!field) return std::nullopt;
  std::string_view text = *field;
  bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);
  // "+-3" is refused; a plain "-3" goes on to from_chars, which reads the sign itself.
  if (text.empty() || (plus && text.starts_with('-'))) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Partial parses such as "3px", and parsed values such as "inf" or "nan", are refused.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string field_or_empty(const HookRequest& request, const char* name) {
  const std::string* value = request.field(name);
  return value ? *value : std::string();
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The words of the text joined by single blanks, ASCII letters lower-cased (the words to look
// for are Chinese or ASCII).
std::string normalized(std::string_view text) {
  std::u32string out;
  bool blank_pending = false;
  for (char32_t c : utf8_decode(text)) {
    if (is_white_space(c)) {
      // A blank is only queued after some output, so leading white space is dropped, and trailing
      // white space is never written: "  Save  Draft " becomes "save draft".
      blank_pending = !out.empty();
      continue;
    }
    if (blank_pending) out.push_back(' ');
    blank_pending = false;
    // Only ASCII letters are lowered; full-width and other letters stay as they are.
    out.push_back(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return utf8_encode(out);
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // The comparison is byte by byte; bytes of multi-byte UTF-8 characters are compared unchanged.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const char* op_name(NativeOp op) {
  switch (op) {
    case NativeOp::click:
      return "click";
    case NativeOp::type:
      return "type";
    case NativeOp::key:
      return "key";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

uint64_t read_id(const HookRequest& request) {
  const std::string* id = request.field("id");
  // Used to answer requests that fail to parse, so a missing or bad id is answered with 0.
  return id ? parse_id(*id).value_or(0) : 0;
}

std::optional<NativeReq> parse_req(const HookRequest& request, std::string* error) {
  NativeReq req;
  const std::string* id_field = request.field("id");
  auto id = id_field ? parse_id(*id_field) : std::nullopt;
  if (!id) {
    *error = "bad-id";
    return std::nullopt;
  }
  req.id = *id;

  std::string op = field_or_empty(request, "op");
  if (op == "click") {
    req.op = NativeOp::click;
  } else if (op == "type") {
    req.op = NativeOp::type;
  } else if (op == "key") {
    req.op = NativeOp::key;
  } else {
    *error = "bad-op";
    return std::nullopt;
  }

  auto x = parse_number(request.field("x"));
  auto y = parse_number(request.field("y"));
  // A point needs both coordinates; one of them alone counts as no point.
  req.has_point = x && y;
  if (req.has_point) {
    req.x = *x;
    req.y = *y;
  } else if (req.op != NativeOp::key) {
    *error = "bad-point";
    return std::nullopt;
  }

  if (req.op == NativeOp::key) {
    req.text = field_or_empty(request, "key");
  } else if (req.op == NativeOp::type && request.fragment && request.fragment->starts_with("t=")) {
    // Decoded and encoded again: what is not UTF-8 comes out as U+FFFD.
    std::string bytes = percent_decode(std::string_view(*request.fragment).substr(2));
    // The two bytes "t=" are skipped before decoding. A type request without such a fragment keeps
    // empty text, and precheck then refuses it as bad-text.
    req.text = utf8_encode(utf8_decode(bytes));
  }
  req.target_text = field_or_empty(request, "target_text");
  req.target_type = field_or_empty(request, "target_type");
  const std::string* enter_safe = request.field("enter_safe");
  // Only the exact value "1" turns a flag on; "true" or "yes" leave it off.
  req.enter_safe = enter_safe && *enter_safe == "1";
  const std::string* insert = request.field("insert");
  req.insert = insert && *insert == "1";
  return req;
}

bool looks_like_submit(std::string_view target_text, std::string_view target_type) {
  // A target whose type is submit is blocked, whatever its text.
  if (equals_ignoring_ascii_case(target_type, "submit")) return true;
  std::string text = normalized(target_text);

  // Adding or dropping one entry of a list is how multi-entry sections get filled.
  static constexpr std::array<std::string_view, 8> ENTRY_WORDS = {
      "添加", "新增", "增加", "继续添加", "保存本条", "保存此条", "取消", "删除"};
  // Leading blanks, ASCII '+' and full-width '＋' are stripped before the entry words are matched,
  // so "+ 新增" is read as "新增".
  std::string_view rest = text;
  for (;;) {
    if (rest.starts_with(' ') || rest.starts_with('+')) {
      rest.remove_prefix(1);
    } else if (rest.starts_with("＋")) {
      rest.remove_prefix(std::string_view("＋").size());
    } else {
      break;
    }
  }
  // size counts UTF-8 bytes. The shortest entry word, two Chinese characters, takes six bytes, so
  // shorter text could not match in any case.
  if (rest.size() > 5) {
    for (std::string_view word : ENTRY_WORDS) {
      // A match returns false before any submit word is tried, so "删除 submit" still counts as not
      // a submit.
      if (rest.starts_with(word)) return false;
    }
  }

  static constexpr std::array<std::string_view, 14> SUBMIT_WORDS = {
      "提交", "投递", "申请职位", "立即申请", "确认申请", "我要申请", "报名",
      "下一步", "完成并", "发送", "submit", "apply", "send", "next step"};
  for (std::string_view word : SUBMIT_WORDS) {
    // Submit words match anywhere in the normalized text, so "apply now" and "reapply" both count.
    if (text.find(word) != std::string::npos) return true;
  }
  // "next" and "申请" count only as the whole text: "next page" passes.
  return text == "next" || text == "申请";
}

std::optional<std::string> precheck(const NativeReq& req, bool from_active_tab) {
  if (!from_active_tab) return "tab-not-active";
  // A request without a point is not judged by its target here.
  if (req.has_point && looks_like_submit(req.target_text, req.target_type)) {
    return "blocked-submit";
  }
  if (req.op == NativeOp::type) {
    // The limit counts code points, not bytes: 2000 Chinese characters, 6000 bytes, still pass.
    size_t chars = utf8_decode(req.text).size();
    if (chars == 0 || chars > MAX_TYPED_CHARS) return "bad-text";
  }
  if (req.op == NativeOp::key) {
    // Enter is the only key that needs enter_safe; every other name must be in the list of named
    // keys.
    if (req.text == "Enter") {
      if (!req.enter_safe) return "blocked-enter";
    } else if (!is_named_key(req.text)) {
      return "bad-key";
    }
  }
  return std::nullopt;
}

}  // namespace zindle
