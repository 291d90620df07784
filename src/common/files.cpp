#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace zindle {
namespace {

std::string error_text(int err) { return std::strerror(err); }

// Closes the descriptor and removes the temporary file unless the write was committed.
struct TempFile {
  int fd = -1;
  std::string path;
  bool committed = false;
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!committed && !path.empty()) ::unlink(path.c_str());
  }
};

std::string parent_dir(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

FileStatus make_dirs(const std::string& dir) {
  if (dir.empty()) return FileStatus::failure(error_text(ENOENT));
  // Walk down from the root, creating each missing component.
  size_t pos = dir.front() == '/' ? 1 : 0;
  while (pos <= dir.size()) {
    size_t slash = dir.find('/', pos);
    if (slash == std::string::npos) slash = dir.size();
    std::string prefix = dir.substr(0, slash);
    pos = slash + 1;
    if (prefix.empty() || prefix.back() == '/') continue;
    if (::mkdir(prefix.c_str(), USER_DIR_MODE) == 0) {
      ::chmod(prefix.c_str(), USER_DIR_MODE);  // mkdir's mode is cut by the umask
      continue;
    }
    if (errno != EEXIST) return FileStatus::failure(error_text(errno));
    struct stat st {};
    if (::stat(prefix.c_str(), &st) != 0) return FileStatus::failure(error_text(errno));
    if (!S_ISDIR(st.st_mode)) return FileStatus::failure(error_text(ENOTDIR));
  }
  ::chmod(dir.c_str(), USER_DIR_MODE);
  return {};
}

FileStatus write_file_atomic(const std::string& path, std::string_view data, mode_t mode) {
  TempFile tmp;
  std::string name = path + ".tmp-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  tmp.fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (tmp.fd < 0) return FileStatus::failure(error_text(errno));
  tmp.path = buf.data();
  ::fchmod(tmp.fd, mode);

  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(tmp.fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileStatus::failure(error_text(errno));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Without the flush a crash soon after the rename can leave an empty file on some file systems.
  if (::fsync(tmp.fd) != 0) return FileStatus::failure(error_text(errno));
  int fd = tmp.fd;
  tmp.fd = -1;
  if (::close(fd) != 0) return FileStatus::failure(error_text(errno));
  if (::rename(tmp.path.c_str(), path.c_str()) != 0) return FileStatus::failure(error_text(errno));
  tmp.committed = true;

  // Make the rename itself durable; a failure here does not undo the write.
  int dir_fd = ::open(parent_dir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

}  // namespace zindle
