#include "attach/transfer.h"

#include "attach/consent.h"
#include "attach/replies.h"
#include "attach/store.h"
#include "core/documents.h"
#include "core/eval.h"

namespace zindle {
namespace {

using nlohmann::json;

// Every text in a reply is UTF-8 already; should a system message not be, it is mended rather
// than thrown over.
std::string compact(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string param(const HookRequest& request, const char* name) {
  const std::string* value = request.field(name);
  return value ? *value : std::string();
}

json entry_json(const attach::AttachEntry& e) {
  return {{"id", e.id},         {"kind", e.kind}, {"name", e.name},   {"size", e.size},
          {"sha256", e.sha256}, {"mime", e.mime}, {"added", e.added}, {"note", e.note}};
}

json success(const std::string& op, json list = nullptr, json up = nullptr) {
  return {
      {"list", std::move(list)}, {"msg", "ok"}, {"ok", true}, {"op", op}, {"up", std::move(up)}};
}

json manage(const std::string& base, const std::string& op, const HookRequest& request) {
  if (op == "attach-list") {
    auto entries = attach::read_index(base);
    if (!entries.ok()) return attach_err(op, entries.error());
    json list = json::array();
    for (const auto& e : entries.value()) list.push_back(entry_json(e));
    return success(op, std::move(list));
  }
  if (op == "attach-begin") {
    std::string replace = param(request, "replace");
    auto up =
        attach::begin(base, param(request, "kind"), attach::sanitize_name(param(request, "name")),
                      decimal_or_zero(param(request, "size")),
                      attach::first_chars(param(request, "note"), attach::NOTE_CHARS),
                      replace.empty() ? std::nullopt : std::optional(replace));
    if (!up.ok()) return attach_err(op, up.error());
    return success(op, nullptr, up.value());
  }
  if (op == "attach-chunk") {
    auto done = attach::chunk(param(request, "up"), decimal_or_zero(param(request, "seq")),
                              param(request, "data"));
    if (!done.ok()) return attach_err(op, done.error());
    return success(op);
  }
  if (op == "attach-commit") {
    auto id = attach::commit(base, param(request, "up"));
    if (!id.ok()) return attach_err(op, id.error());
    return success(op, nullptr, id.value());
  }
  if (op == "attach-delete") {
    auto done = attach::delete_attachment(base, param(request, "id"));
    if (!done.ok()) return attach_err(op, done.error());
    return success(op);
  }
  return attach_err(op, "unknown action");
}

// A read of the engine in one document: every answer runs only in that document, whatever the
// tab shows by the time it is evaluated.
struct Reader {
  std::string label;
  std::string token;
  std::string req;
};

void send_data(Core& app, const Reader& to, const json& answer) {
  eval_engine(app, to.label, only_in_document(to.token, attach_data_script(compact(answer))));
}

void send_get_failure(Core& app, const Reader& to, const std::string& message) {
  send_data(app, to, {{"msg", message}, {"ok", false}, {"req", to.req}});
}

// The stored attachment a read asks for; nullopt after answering the read with why not.
std::optional<attach::AttachEntry> entry_to_read(Core& app, const std::string& base,
                                                 const Reader& to, const std::string& id) {
  if (base.empty()) {
    send_get_failure(app, to, "app data dir unavailable");
    return std::nullopt;
  }
  auto entries = attach::read_index(base);
  if (!entries.ok()) {
    send_get_failure(app, to, entries.error());
    return std::nullopt;
  }
  const attach::AttachEntry* entry = attach::find_entry(entries.value(), id);
  if (!entry) {
    send_get_failure(app, to, "附件不存在");
    return std::nullopt;
  }
  return *entry;
}

// The attachment as it is now, in pieces numbered from 0, the last one marked. Each piece goes
// only while the document that asked is still the tab's, with no load under way to replace it.
void send_pieces(Core& app, const Reader& to, const std::string& id) {
  const std::string base = app.host.app_data_dir();
  auto entry = entry_to_read(app, base, to, id);
  if (!entry) return;
  auto pieces = attach::read_b64_chunks(base, id, ATTACH_PIECE_BYTES);
  if (!pieces.ok()) return send_get_failure(app, to, pieces.error());
  std::vector<std::string>& list = pieces.value();
  if (list.empty()) list.emplace_back();
  for (size_t seq = 0; seq < list.size(); ++seq) {
    if (!is_current_document(app, to.label, to.token)) return;
    send_data(app, to,
              {{"b64", std::move(list[seq])},
               {"last", seq + 1 == list.size()},
               {"mime", entry->mime},
               {"name", entry->name},
               {"req", to.req},
               {"seq", seq}});
  }
}

bool is_active(Core& app, const std::string& label) {
  std::lock_guard lock(app.tabs.active_mu);
  return app.tabs.active == label;
}

}  // namespace

uint64_t decimal_or_zero(const std::string& text) {
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return 0;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    uint64_t d = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - d) / 10) return 0;
    value = value * 10 + d;
  }
  return value;
}

json attach_err(const std::string& op, const std::string& message) {
  return {{"list", nullptr}, {"msg", message}, {"ok", false}, {"op", op}, {"up", nullptr}};
}

void attach_reply(Core& app, const std::string& label, const json& reply) {
  eval_for_service(app, label, attach_script(compact(reply)));
}

void attach_handle(Core& app, const std::string& reply_label, const HookRequest& request) {
  std::string op = request.action();
  std::string base = app.host.app_data_dir();
  attach_reply(
      app, reply_label,
      base.empty() ? attach_err(op, "app data dir unavailable") : manage(base, op, request));
}

void tab_attach_meta(Core& app, const std::string& label, const HookRequest& request) {
  std::string token = param(request, "doc");
  // The names of the user's files, for the document that asked alone.
  if (!is_current_document(app, label, token)) return;
  std::string base = app.host.app_data_dir();
  json answer;
  if (base.empty()) {
    answer = {{"error", "app data dir unavailable"}};
  } else if (auto entries = attach::read_index(base); !entries.ok()) {
    answer = {{"error", entries.error()}};
  } else {
    answer = json::array();
    for (const auto& e : entries.value()) {
      answer.push_back({{"id", e.id},
                        {"kind", e.kind},
                        {"mime", e.mime},
                        {"name", e.name},
                        {"note", e.note},
                        {"size", e.size}});
    }
  }
  eval_engine(app, label, only_in_document(token, attach_meta_script(compact(answer))));
}

void tab_attach_get(AttachState& app, const std::string& label, const HookRequest& request) {
  const Reader to{label, param(request, "doc"), param(request, "req")};
  auto doc = document_of(app.core, label);
  // Asked by a document the tab no longer shows (its answers would run nowhere), or while a
  // load is about to replace it: a page that sends itself elsewhere gets nothing.
  if (!doc || doc->token != to.token || to.token.empty()) return;
  if (doc->loading) return send_get_failure(app.core, to, "页面正在跳转");
  if (!is_active(app.core, label)) return send_get_failure(app.core, to, "标签未激活");
  std::string id = param(request, "id");
  if (id.empty()) return send_get_failure(app.core, to, "缺少 id");
  auto entry = entry_to_read(app.core, app.core.host.app_data_dir(), to, id);
  if (!entry) return;
  if (!attach::find_kind(entry->kind)) return send_get_failure(app.core, to, "附件类型不可读");
  if (doc->origin.empty()) return send_get_failure(app.core, to, "网页没有可识别的来源");

  // The page's own time-out would run out while the user reads the dialog: a read that waits
  // for the user tells the page so first.
  with_consent(
      app, label, {doc->origin, to.token, id, entry->name, entry->kind},
      [&] { send_data(app.core, to, {{"asking", true}, {"req", to.req}}); },
      [&app, to, id](bool allowed) {
        if (allowed) {
          send_pieces(app.core, to, id);
        } else {
          send_get_failure(app.core, to, "用户未允许读取");
        }
      });
}

}  // namespace zindle
