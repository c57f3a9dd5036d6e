#include "base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/base.h"

namespace fs = std::filesystem;

namespace File {
namespace {

[[noreturn]] void Fail(std::string_view verb, const std::string& path, int code = errno) {
  throw IoError(Format("cannot {0} {1}: {2}", verb, path, std::generic_category().message(code)));
}

template <class Walk>
List<std::string> ListWith(const std::string& folder) {
  List<std::string> names;
  std::error_code error;
  for (Walk entry(folder, error); !error && entry != Walk(); entry.increment(error)) {
    if (std::error_code ignored; entry->is_regular_file(ignored)) names.Add(entry->path().lexically_relative(folder));
  }
  if (error && IsFolder(folder)) Fail("list", folder, error.value());
  names.Sort();
  return names;
}

}  // namespace

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

std::optional<std::string> TryRead(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  const ScopeExit release([&] { close(file); });
  std::string bytes;
  char block[65536];
  for (ssize_t count; (count = read(file, block, sizeof block)) != 0;) {
    if (count < 0 && errno != EINTR) return std::nullopt;
    if (count > 0) bytes.append(block, count);
  }
  return bytes;
}

std::string Read(const std::string& path) {
  std::optional<std::string> bytes = TryRead(path);
  if (!bytes) Fail("read", path);
  return std::move(*bytes);
}

void WriteAtomic(const std::string& path, std::string_view bytes, Access access) {
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) MakeFolder(folder);
  std::string draft = folder / ".draft-XXXXXX";
  const int file = mkostemp(draft.data(), O_CLOEXEC);
  if (file < 0) Fail("write", path);
  const ScopeExit release([&] {
    close(file);
    if (!draft.empty()) unlink(draft.c_str());
  });
  while (!bytes.empty()) {
    const ssize_t count = write(file, bytes.data(), bytes.size());
    if (count < 0 && errno != EINTR) Fail("write", path);
    if (count > 0) bytes.remove_prefix(count);
  }
  const mode_t mode = access == Access::OwnerOnly ? 0600 : 0644;
  if (fchmod(file, mode) != 0 || fdatasync(file) != 0 || rename(draft.c_str(), path.c_str()) != 0) Fail("write", path);
  draft.clear();
}

void MakeFolder(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) Fail("make", path, error.value());
}

void Remove(const std::string& path) {
  std::error_code error;
  fs::remove_all(path, error);
  if (error) Fail("remove", path, error.value());
}

List<std::string> ListFiles(const std::string& folder) { return ListWith<fs::directory_iterator>(folder); }
List<std::string> ListFilesRecursive(const std::string& folder) {
  return ListWith<fs::recursive_directory_iterator>(folder);
}

bool StaysInside(std::string_view name) {
  return !name.empty() && !name.starts_with('/') && !Text::Contains(name, "..") &&
         name.find_first_of(std::string_view("\\\0", 2)) == name.npos;
}

std::string JoinInside(const std::string& folder, std::string_view name) {
  if (!StaysInside(name)) throw ArgumentError(Format("the name \"{0}\" would leave its folder", name));
  return fs::path(folder) / name;
}

TemporaryFolder::TemporaryFolder() : path_(fs::temp_directory_path() / "vorendal-XXXXXX") {
  if (!mkdtemp(path_.data())) Fail("make", path_);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace File
