// The attachment store: the user's ID photos, life photos, certificates and résumés in one private
// directory below the app-data directory, with an index of what it holds. Pages never touch these
// files; they upload, list and read through the bridge (see transfer.h).
//
// Every operation takes the app-data directory and reports a failure as a Chinese message that
// goes to the page unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zindle::attach {

// What went wrong, as the message for the page.
struct Failure {
  std::string message;
};
inline Failure fail(std::string message) { return {std::move(message)}; }

// A value, or the failure that stopped the operation.
template <typename T = std::monostate>
class [[nodiscard]] Result {
 public:
  Result() requires std::is_same_v<T, std::monostate> : v_(std::in_place_index<0>) {}
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}            // NOLINT
  Result(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT
  bool ok() const { return v_.index() == 0; }
  const T& value() const { return std::get<0>(v_); }
  T& value() { return std::get<0>(v_); }
  const std::string& error() const { return std::get<1>(v_).message; }

 private:
  std::variant<T, Failure> v_;
};

// One attachment of the store, in the field order of its index record.
struct AttachEntry {
  std::string id;    // 32 lower-case hexadecimal characters; kept when the content is replaced
  std::string kind;  // "photo", "life", "cert" or "resume"
  std::string name;  // as the user named it, after sanitize_name
  uint64_t size = 0;
  std::string sha256;
  std::string mime;
  std::string added;  // first stored, UTC, "YYYY-MM-DD HH:MM"
  std::string note;   // at most NOTE_CHARS characters
  bool operator==(const AttachEntry&) const = default;
};

inline constexpr size_t MAX_ATTACHMENTS = 20;
inline constexpr size_t NAME_CHARS = 100;
inline constexpr size_t NOTE_CHARS = 30;
inline constexpr const char* DIR_NAME = "attachments";
inline constexpr const char* INDEX_NAME = "index.json";
inline constexpr const char* UPLOAD_PREFIX = ".tmp-";

struct Kind {
  std::string_view name;
  std::vector<std::string_view> extensions;
  uint64_t max_bytes;
};
// The kind of that exact name, or nullptr.
const Kind* find_kind(std::string_view name);

// The entry with that id, or nullptr.
const AttachEntry* find_entry(const std::vector<AttachEntry>& entries, std::string_view id);

// The media type of a lower-case extension; "application/octet-stream" for unknown ones.
std::string_view mime_of(std::string_view extension);
// The lower-case part after the last "." of the name, or the whole name when it has none.
std::string extension_of(std::string_view name);

// Creates the store's directory (and missing parents) with mode 0700; returns its path.
Result<std::string> ensure_dir(const std::string& base);
// The entries in the order they were added; an empty list when there is no index.
Result<std::vector<AttachEntry>> read_index(const std::string& base);
// Replaces the index atomically: a crash leaves the old index or the new one, never a mix.
Result<> write_index(const std::string& base, const std::vector<AttachEntry>& entries);
// Sets a file's mode to 0600; failures are ignored.
void restrict(const std::string& path);
// Drops "/", "\" and control characters (U+0000-U+001F, U+007F-U+009F) and keeps at most
// NAME_CHARS characters. Bytes that are not UTF-8 become U+FFFD, so the name can be stored as JSON.
std::string sanitize_name(std::string_view text);
// The first `count` characters of the text, with bytes that are not UTF-8 turned into U+FFFD.
std::string first_chars(std::string_view text, size_t count);
// A fresh id: 32 lower-case hexadecimal characters from the system's random source.
std::string new_id();

// One upload in progress.
struct Pending {
  std::string kind;
  std::string extension;
  std::string name;
  std::string note;
  std::string temp_path;
  std::optional<std::string> replace_id;
  uint64_t declared_size = 0;
  uint64_t size_cap = 0;
  uint64_t next_seq = 0;
  uint64_t received = 0;
};

// The process-wide uploads in progress, by upload id, locked for as long as the value lives.
struct PendingMap {
  std::unique_lock<std::mutex> lock;
  std::map<std::string, Pending>& uploads;
};
PendingMap pending_map();

// Starts an upload of `declared_size` bytes; returns the upload id. A replacement names the id of
// an existing attachment and is allowed even when the store is full.
Result<std::string> begin(const std::string& base, const std::string& kind, std::string_view name,
                          uint64_t declared_size, std::string_view note,
                          const std::optional<std::string>& replace_id);
// Appends the next piece (strict base64) of the upload. A piece out of order or beyond the size
// limit ends the upload; a piece that is not base64 or cannot be written may be sent again.
Result<> chunk(const std::string& upload_id, uint64_t seq, std::string_view b64);
// Ends the upload and stores its content; returns the attachment's id (for a replacement, the
// replaced one's).
Result<std::string> commit(const std::string& base, const std::string& upload_id);
// Removes an attachment: its file first, then its index entry.
Result<> delete_attachment(const std::string& base, const std::string& id);
// The attachment's content as base64 pieces of `piece_size` bytes each (the last may be shorter).
Result<std::vector<std::string>> read_b64_chunks(const std::string& base, const std::string& id,
                                                 size_t piece_size);

// Removes the temporary files that uploads and interrupted writes left in the store. Call at
// start-up, before any upload begins.
void remove_leftovers(const std::string& base);

}  // namespace zindle::attach
