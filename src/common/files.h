// Files with user data: whole-file reads, and writes that replace a file atomically.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace zindle {

inline constexpr mode_t USER_FILE_MODE = 0600;
inline constexpr mode_t USER_DIR_MODE = 0700;

// Success, or the system's error text.
struct FileStatus {
  bool ok = true;
  std::string error;
  static FileStatus failure(std::string text) { return {false, std::move(text)}; }
};

// The whole content of a file; nullopt when it cannot be opened or read.
std::optional<std::string> read_file(const std::string& path);

// Creates the directory and its missing ancestors. The directory itself gets USER_DIR_MODE even
// when it exists already (another part of the program, or the web engine, may have created it
// with the default mode); ancestors get it only when created here. Failures to set a mode are
// ignored.
FileStatus make_dirs(const std::string& dir);

// Replaces the file's content with `data` so that a reader sees either the old or the new file,
// never a part of one: the data goes to a temporary file in the same directory, is flushed to
// disk, and is renamed over the target. The file gets `mode` (a failure to set it is ignored).
// The directory must exist. On failure the old file is untouched and no temporary file is left.
FileStatus write_file_atomic(const std::string& path, std::string_view data,
                             mode_t mode = USER_FILE_MODE);

}  // namespace zindle
