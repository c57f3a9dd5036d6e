#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/list.h"

// Whole-file operations. Failures throw IoError with the path.
namespace File {

bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
std::string Read(const std::string& path);
std::optional<std::string> TryRead(const std::string& path);

enum class Access { Everyone, OwnerOnly };
// Makes missing folders. A kill at any moment leaves the old file or the new one.
void WriteAtomic(const std::string& path, std::string_view bytes, Access access = Access::Everyone);

void MakeFolder(const std::string& path);
void Remove(const std::string& path);  // a file or a whole folder; one that does not exist is fine

// File names relative to the folder, sorted; none when the folder does not exist.
List<std::string> ListFiles(const std::string& folder);
List<std::string> ListFilesRecursive(const std::string& folder);

// For a name that comes from outside (a server, a save, master data). It may name sub-folders, but one that is
// empty or absolute, or holds "..", a backslash or a NUL, is refused: JoinInside throws ArgumentError.
bool StaysInside(std::string_view name);
std::string JoinInside(const std::string& folder, std::string_view name);

// A fresh folder under the system's temporary one, removed with all it holds.
class TemporaryFolder {
 public:
  TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace File
