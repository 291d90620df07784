// A fresh app-data directory and a controlled environment for one test, undone afterwards.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zindle::testing {

// mkdtemp replaces the six X's in place and creates the directory with mode 0700. On failure path
// stays empty, which the fixtures assert against.
struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zindle-test-XXXXXX").string();
    path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  // The error_code overload reports failures instead of throwing, which a destructor must not do.
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Sets or unsets an environment variable for the guard's lifetime.
struct ScopedEnv {
  std::string name;
  // The value before the guard took over, or nullopt when the variable was unset.
  std::optional<std::string> saved;
  ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
    if (const char* old = std::getenv(name.c_str())) saved = old;
    set(value);
  }
  // Puts back the earlier value, or unsets the variable if it had none.
  ~ScopedEnv() { set(saved ? saved->c_str() : nullptr); }
  void set(const char* value) {
    // nullptr unsets the variable; any other string, "" included, sets it.
    if (value) {
      ::setenv(name.c_str(), value, 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
};

inline void write_text(const std::string& path, const std::string& text) {
  // The temporary stream truncates the file and flushes when the statement ends.
  std::ofstream(path, std::ios::binary) << text;
}

// Binary mode reads the bytes as stored, with no newline translation.
inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::vector<std::string> dir_entries(const std::string& dir) {
  std::vector<std::string> names;
  // Directory order is unspecified; the tests only compare lists of one name.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

inline mode_t mode_of(const std::string& path) {
  struct stat st {};
  // The 07777 mask keeps permission, setuid, setgid and sticky bits and drops the file type. A
  // failed stat gives 0.
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace zindle::testing
