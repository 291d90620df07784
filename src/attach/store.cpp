/*
 * Keeps the user's attachments in a directory under `base`: an index file holding a JSON array of
 * entries, and one content file per entry named by its id and extension. An upload runs begin,
 * then chunk for each base64 piece in sequence, then commit. Between those calls the upload lives
 * as a Pending record in a process-wide map guarded by one mutex, and its bytes go into a
 * temporary file. commit checks the size and the leading bytes, then writes the content before the
 * index so the index never names absent content. Deletion, chunked base64 reads and cleanup of
 * leftover temporary files work from the same index and names.
 */
#include "attach/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "common/base64.h"
#include "common/hash.h"
#include "common/files.h"
#include "common/hash.h"
#include "common/random.h"
#include "common/utf8.h"

namespace zindle::attach {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr uint64_t MIB = uint64_t{1024} * 1024;

// Each kind's allowed extensions and size cap. begin checks both, and chunk enforces the cap again
// through Pending.
const std::vector<Kind>& kinds() {
  static const std::vector<Kind> table = {
      {"photo", {"jpg", "jpeg", "png"}, 5 * MIB},
      {"life", {"jpg", "jpeg", "png"}, 5 * MIB},
      {"cert", {"pdf", "jpg", "jpeg", "png"}, 10 * MIB},
      {"resume", {"pdf", "doc", "docx"}, 20 * MIB},
  };
  return table;
}

struct Format {
  std::string_view extension;
  std::string_view signature;
  std::string_view mime;
};

// For each extension, the leading bytes commit requires of the content and the MIME type stored in
// the entry.
const std::vector<Format>& formats() {
  using namespace std::string_view_literals;
  static const std::vector<Format> table = {
      {"jpg", "\xFF\xD8\xFF"sv, "image/jpeg"},
      {"jpeg", "\xFF\xD8\xFF"sv, "image/jpeg"},
      {"png", "\x89PNG"sv, "image/png"},
      {"pdf", "%PDF"sv, "application/pdf"},
      {"doc", "\xD0\xCF\x11\xE0"sv, "application/msword"},
      {"docx", "PK\x03\x04"sv,
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
  };
  return table;
}

const Format* find_format(std::string_view extension) {
  for (const auto& f : formats()) {
    if (f.extension == extension) return &f;
  }
  return nullptr;
}

std::string system_error(int err = errno) { return std::strerror(err); }

std::string store_dir(const std::string& base) { return base + "/" + DIR_NAME; }
std::string index_path(const std::string& base) { return store_dir(base) + "/" + INDEX_NAME; }
std::string content_path(const std::string& base, const std::string& id, std::string_view name) {
  return store_dir(base) + "/" + id + "." + extension_of(name);
}

// "5MB" for whole mebibytes, else kibibytes rounded down.
std::string limit_text(uint64_t bytes) {
  if (bytes % MIB == 0) return std::to_string(bytes / MIB) + "MB";
  return std::to_string(bytes / 1024) + "KB";
}

Failure too_big(uint64_t cap) { return fail("文件太大（上限 " + limit_text(cap) + "）"); }

// The whole file, or the errno of the failure.
std::variant<std::string, int> read_all(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::string out;
  // A 64 KiB stack buffer. Reads are retried on EINTR and stop at end of file.
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return err;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string utc_minute_now() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  // Minute precision in UTC, as year-month-day hour:minute.
  static_cast<void>(std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm));
  return buf;
}

// Every member is required. at() and get() throw on a missing or mistyped member, and read_index
// turns the exception into a corrupt-index failure.
AttachEntry entry_from_json(const json& j) {
  AttachEntry e;
  e.id = j.at("id").get<std::string>();
  e.kind = j.at("kind").get<std::string>();
  e.name = j.at("name").get<std::string>();
  const json& size = j.at("size");
  // A negative or fractional size is refused here rather than converted.
  if (!size.is_number_unsigned()) {
    throw std::runtime_error("size must be an unsigned integer, but is " +
                             std::string(size.type_name()));
  }
  e.size = size.get<uint64_t>();
  e.sha256 = j.at("sha256").get<std::string>();
  e.mime = j.at("mime").get<std::string>();
  e.added = j.at("added").get<std::string>();
  e.note = j.at("note").get<std::string>();
  return e;
}

// ordered_json keeps the members in this order in the written file.
ordered_json entry_to_json(const AttachEntry& e) {
  return {{"id", e.id},         {"kind", e.kind}, {"name", e.name},   {"size", e.size},
          {"sha256", e.sha256}, {"mime", e.mime}, {"added", e.added}, {"note", e.note}};
}

// The position of the entry with that id, or end().
std::vector<AttachEntry>::iterator position_of(std::vector<AttachEntry>& entries,
                                               std::string_view id) {
  const AttachEntry* e = find_entry(entries, id);
  // Turns find_entry's pointer into an iterator by its offset from data(), so that erase can use
  // it.
  return e ? entries.begin() + (e - entries.data()) : entries.end();
}

// Removes the upload's temporary file when the scope ends.
struct TempFileGuard {
  // Runs on every return path of commit, success included, because by then the content has been
  // written to its own file.
  std::string path;
  ~TempFileGuard() { ::unlink(path.c_str()); }
};

}  // namespace

const AttachEntry* find_entry(const std::vector<AttachEntry>& entries, std::string_view id) {
  for (const auto& e : entries) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

const Kind* find_kind(std::string_view name) {
  for (const auto& k : kinds()) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

std::string_view mime_of(std::string_view extension) {
  const Format* f = find_format(extension);
  return f ? f->mime : "application/octet-stream";
}

std::string extension_of(std::string_view name) {
  size_t dot = name.rfind('.');
  // Example: "Photo.JPG" gives "jpg". A name without a dot gives the whole name, lowercased.
  std::string ext(dot == std::string_view::npos ? name : name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

Result<std::string> ensure_dir(const std::string& base) {
  std::string dir = store_dir(base);
  FileStatus made = make_dirs(dir);
  if (!made.ok) return fail("无法创建附件目录：" + made.error);
  return dir;
}

Result<std::vector<AttachEntry>> read_index(const std::string& base) {
  std::string path = index_path(base);
  struct stat st {};
  // A missing index reads as an empty store; any other stat failure is treated the same way.
  if (::stat(path.c_str(), &st) != 0) return std::vector<AttachEntry>{};
  auto text = read_all(path);
  if (const int* err = std::get_if<int>(&text)) {
    return fail("无法读取附件索引：" + system_error(*err));
  }
  try {
    json list = json::parse(std::get<std::string>(text));
    if (!list.is_array()) {
      throw std::runtime_error("the index must be an array, but is " +
                               std::string(list.type_name()));
    }
    std::vector<AttachEntry> entries;
    entries.reserve(list.size());
    for (const json& item : list) entries.push_back(entry_from_json(item));
    return entries;
  } catch (const std::exception& e) {
    return fail(std::string("附件索引损坏：") + e.what());
  }
}

Result<> write_index(const std::string& base, const std::vector<AttachEntry>& entries) {
  auto dir = ensure_dir(base);
  if (!dir.ok()) return fail(dir.error());
  std::string text;
  // dump throws on strings that are not valid UTF-8, which is why this is inside the try.
  try {
    ordered_json list = ordered_json::array();
    for (const auto& e : entries) list.push_back(entry_to_json(e));
    text = list.dump(2);
  } catch (const std::exception& e) {
    return fail(std::string("无法序列化索引：") + e.what());
  }
  FileStatus written = write_file_atomic(index_path(base), text, USER_FILE_MODE);
  if (!written.ok) return fail("无法写入附件索引：" + written.error);
  return {};
}

// open's mode is reduced by the umask and leaves an existing file's mode unchanged, so the mode is
// set explicitly.
void restrict(const std::string& path) { ::chmod(path.c_str(), USER_FILE_MODE); }

std::string sanitize_name(std::string_view text) {
  std::string out;
  size_t kept = 0;
  for (char32_t cp : utf8_decode(text)) {
    // Drops path separators, C0 controls, DEL and C1 controls, and keeps at most NAME_CHARS code
    // points: "a/b.png" becomes "ab.png".
    if (cp == U'/' || cp == U'\\' || cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) continue;
    out += utf8_encode(cp);
    if (++kept == NAME_CHARS) break;
  }
  return out;
}

std::string first_chars(std::string_view text, size_t count) {
  std::string out;
  size_t kept = 0;
  for (char32_t cp : utf8_decode(text)) {
    // kept++ compares before it counts, so exactly `count` code points are kept, and a count of 0
    // gives an empty string.
    if (kept++ == count) break;
    out += utf8_encode(cp);
  }
  return out;
}

std::string new_id() { return random_hex(16); }

PendingMap pending_map() {
  static std::mutex mu;
  static std::map<std::string, Pending> uploads;
  // The returned handle holds the lock for as long as it lives, so every access to the map is
  // serialized and callers scope the handle to keep the hold short.
  return PendingMap{std::unique_lock(mu), uploads};
}

Result<std::string> begin(const std::string& base, const std::string& kind, std::string_view name,
                          uint64_t declared_size, std::string_view note,
                          const std::optional<std::string>& replace_id) {
  const Kind* k = find_kind(kind);
  if (!k) return fail("格式不支持");
  // Only the declared size is checked here; chunk later holds the bytes actually received to both
  // the declared size and the cap.
  if (declared_size > k->max_bytes) return too_big(k->max_bytes);
  std::string clean = sanitize_name(name);
  // The extension comes from the cleaned name, the same name later used for the content file's
  // path.
  std::string ext = extension_of(clean);
  if (std::find(k->extensions.begin(), k->extensions.end(), ext) == k->extensions.end()) {
    return fail("格式不支持");
  }
  auto entries = read_index(base);
  if (!entries.ok()) return fail(entries.error());
  // A replacement must name an existing entry and is not counted against MAX_ATTACHMENTS. A new
  // file must leave room under it.
  if (replace_id) {
    if (!find_entry(entries.value(), *replace_id)) {
      return fail("要替换的附件不存在");
    }
  } else if (entries.value().size() >= MAX_ATTACHMENTS) {
    return fail("最多 " + std::to_string(MAX_ATTACHMENTS) + " 个附件");
  }
  auto dir = ensure_dir(base);
  if (!dir.ok()) return fail(dir.error());

  std::string upload_id = new_id();
  std::string temp = dir.value() + "/" + UPLOAD_PREFIX + upload_id;
  // An empty temporary file is created now, so chunk can open it without O_CREAT and write at
  // offsets.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, USER_FILE_MODE);
  if (fd < 0) return fail("无法创建临时文件：" + system_error());
  ::close(fd);
  restrict(temp);

  Pending p;
  p.kind = kind;
  p.extension = ext;
  p.name = clean;
  p.note = first_chars(note, NOTE_CHARS);
  p.temp_path = temp;
  p.replace_id = replace_id;
  p.declared_size = declared_size;
  p.size_cap = k->max_bytes;
  auto pending = pending_map();
  // The upload is registered only after every check and the file creation have succeeded, so a
  // failed begin leaves no pending upload.
  pending.uploads[upload_id] = std::move(p);
  return upload_id;
}

Result<> chunk(const std::string& upload_id, uint64_t seq, std::string_view b64) {
  // Decoding happens before the map's lock is taken, so large pieces do not hold up other uploads.
  std::optional<std::string> decoded = base64_decode(b64);
  if (!decoded) return fail("分块数据不是合法 base64");
  const std::string& data = *decoded;

  auto pending = pending_map();
  auto it = pending.uploads.find(upload_id);
  if (it == pending.uploads.end()) return fail("上传不存在或已结束");
  Pending& p = it->second;
  // Example: declared 10 bytes with 6 received, a 5-byte piece gives a total of 11 and ends the
  // upload as too big.
  const uint64_t total = p.received + data.size();
  std::optional<Failure> ends;
  if (seq != p.next_seq) {
    ends = fail("分块序号不连续（期望 " + std::to_string(p.next_seq) + "）");
  } else if (total > p.declared_size || total > p.size_cap) {
    ends = too_big(p.size_cap);
  }
  // A gap in the sequence or an oversize ends the upload for good: the entry is erased, and its
  // file is removed after the lock is released.
  if (ends) {
    std::string temp = p.temp_path;
    pending.uploads.erase(it);
    pending.lock.unlock();
    ::unlink(temp.c_str());
    return *ends;
  }

  // Written at the offset of the bytes received so far, and cut back there on failure, so that a
  // piece sent again after a failed write is not appended twice.
  int fd = ::open(p.temp_path.c_str(), O_WRONLY | O_CLOEXEC);
  // The lock is held through the write. A failed write keeps the upload and its expected sequence
  // number, so the same piece can be sent again.
  if (fd < 0) return fail("无法写入临时文件：" + system_error());
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done,
                         static_cast<off_t>(p.received + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      // Best effort: a piece sent again is written at the same offset, and commit checks the size.
      [[maybe_unused]] int cut = ::ftruncate(fd, static_cast<off_t>(p.received));
      ::close(fd);
      return fail("无法写入临时文件：" + system_error(err));
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    int err = errno;
    [[maybe_unused]] int cut = ::truncate(p.temp_path.c_str(), static_cast<off_t>(p.received));
    return fail("无法写入临时文件：" + system_error(err));
  }
  // Progress is recorded only after the whole piece is on disk.
  ++p.next_seq;
  p.received = total;
  return {};
}

Result<std::string> commit(const std::string& base, const std::string& upload_id) {
  Pending p;
  {
    // Taking the record out of the map makes commit single-use: a second commit or a late chunk
    // finds no upload.
    auto pending = pending_map();
    auto it = pending.uploads.find(upload_id);
    if (it == pending.uploads.end()) return fail("上传不存在或已结束");
    p = std::move(it->second);
    pending.uploads.erase(it);
  }
  // The upload is used up whatever happens below, and nothing reads its file again.
  TempFileGuard temp{p.temp_path};

  auto read = read_all(p.temp_path);
  // An unreadable file is taken as empty, which the size or signature check then refuses.
  std::string content =
      std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "";
  if (content.size() != p.declared_size) {
    return fail("文件大小与声明不符（" + std::to_string(content.size()) +
                " != " + std::to_string(p.declared_size) + "）");
  }
  const Format* format = find_format(p.extension);
  // The content must start with the leading bytes listed for its extension.
  if (!format || !std::string_view(content).starts_with(format->signature)) {
    return fail("文件内容与扩展名不符");
  }
  // The index is read again here because it may have changed since begin.
  auto index = read_index(base);
  if (!index.ok()) return fail(index.error());
  std::vector<AttachEntry>& entries = index.value();

  AttachEntry entry;
  std::optional<std::string> old_path;
  if (p.replace_id) {
    auto old = position_of(entries, *p.replace_id);
    if (old == entries.end()) return fail("要替换的附件不存在");
    // A replacement keeps the old id and added time. Because it is erased and pushed back, it
    // moves to the end of the list.
    entry.id = old->id;
    entry.added = old->added;
    old_path = content_path(base, old->id, old->name);
    entries.erase(old);
  } else {
    entry.id = new_id();
    entry.added = utc_minute_now();
  }
  entry.kind = p.kind;
  entry.name = p.name;
  entry.size = content.size();
  entry.sha256 = sha256_hex(content);
  entry.mime = std::string(format->mime);
  entry.note = p.note;
  entries.push_back(entry);

  // The new content is in place before the index names it; the old content goes only once the
  // index no longer does. When both have the same file name, the old bytes are kept in memory to
  // be put back should the index write fail.
  std::string path = content_path(base, entry.id, entry.name);
  std::optional<std::string> displaced;
  // Equal paths mean the same id and extension, so the write below overwrites the old bytes in
  // place.
  if (old_path == path) {
    auto old = read_all(path);
    if (std::holds_alternative<std::string>(old)) displaced = std::move(std::get<std::string>(old));
  }
  FileStatus written = write_file_atomic(path, content, USER_FILE_MODE);
  if (!written.ok) return fail("无法写入附件文件：" + written.error);

  Result<> indexed = write_index(base, entries);
  if (!indexed.ok()) {
    // To undo, the old bytes are put back, or a new file that no entry names is removed.
    if (displaced) {
      static_cast<void>(write_file_atomic(path, *displaced, USER_FILE_MODE));
    } else if (old_path != path) {
      ::unlink(path.c_str());
    }
    return fail(indexed.error());
  }
  // The old content is removed only after the index no longer names it.
  if (old_path && *old_path != path) ::unlink(old_path->c_str());
  return entry.id;
}

Result<> delete_attachment(const std::string& base, const std::string& id) {
  auto index = read_index(base);
  if (!index.ok()) return fail(index.error());
  std::vector<AttachEntry>& entries = index.value();
  auto it = position_of(entries, id);
  if (it == entries.end()) return fail("附件不存在");
  std::string path = content_path(base, it->id, it->name);
  entries.erase(it);
  struct stat st {};
  // A content file that is already missing is not an error. The index is written only after the
  // file is gone, so a failed unlink leaves the entry in place.
  if (::stat(path.c_str(), &st) == 0 && ::unlink(path.c_str()) != 0) {
    return fail("无法删除附件文件：" + system_error());
  }
  return write_index(base, entries);
}

Result<std::vector<std::string>> read_b64_chunks(const std::string& base, const std::string& id,
                                                 size_t piece_size) {
  auto index = read_index(base);
  if (!index.ok()) return fail(index.error());
  const AttachEntry* entry = find_entry(index.value(), id);
  if (!entry) return fail("附件不存在");
  std::string path = content_path(base, entry->id, entry->name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("无法读取附件文件：" + system_error());
  std::vector<std::string> pieces;
  // A piece size of 0 is treated as 1, so that the loop always makes progress.
  std::string buf(std::max<size_t>(piece_size, 1), '\0');
  for (;;) {
    // Fill the whole piece, so that every piece but the last has exactly piece_size bytes.
    size_t filled = 0;
    while (filled < buf.size()) {
      ssize_t n = ::read(fd, buf.data() + filled, buf.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int err = errno;
        ::close(fd);
        return fail("无法读取附件文件：" + system_error(err));
      }
      if (n == 0) break;
      filled += static_cast<size_t>(n);
    }
    if (filled == 0) break;
    // Each piece is encoded on its own. Example: 10 bytes with piece size 4 give pieces of 4, 4
    // and 2 bytes; an empty file gives none.
    pieces.push_back(base64_encode(std::string_view(buf).substr(0, filled)));
    // A short piece means end of file, so no further read is needed.
    if (filled < buf.size()) break;
  }
  ::close(fd);
  return pieces;
}

void remove_leftovers(const std::string& base) {
  std::string dir = store_dir(base);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  // Uploads' files start with the prefix; the atomic writer's carry it after the target's name.
  // Stored content is named "<id>.<ext>" with a known extension, so it never contains it.
  std::vector<std::string> doomed;
  while (const dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name.find(UPLOAD_PREFIX) != std::string_view::npos) doomed.emplace_back(name);
  }
  ::closedir(d);
  // Names are collected first and removed after closedir, so the directory does not change while
  // it is being read.
  for (const auto& name : doomed) {
    std::string path = dir;
    path.append("/").append(name);
    ::unlink(path.c_str());
  }
}

}  // namespace zindle::attach
