/*
 * Finds asset files under the library's roots and keeps one prototype node per template path.
 * LoadTemplate builds the prototype in the dormant scene at the first request and gives the same
 * handle afterwards; Spawn copies it with Instantiate. Misses are remembered too, until
 * AddTemplateSource drops them.
 */
#include "platform/scene/resources.h"

#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_set.h"

namespace {

// A static inside a function is made at the first call, so SetLoader works even from the
// initialisers of other globals.
std::map<std::string, Resources::Loader, std::less<>>& Loaders() {
  static std::map<std::string, Resources::Loader, std::less<>> loaders;
  return loaders;
}

}  // namespace

std::optional<std::string> Resources::FindFile(std::string_view path) {
  if (!File::StaysInside(path)) return std::nullopt;
  // Roots are tried in order, so a file in an earlier root hides one of the same path in a later
  // root.
  for (const std::string& root : SceneLibrary::Get().Roots()) {
    std::string full = File::JoinInside(root, path);
    if (File::Exists(full) && !File::IsFolder(full)) return full;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::ReadFile(std::string_view path) {
  const std::optional<std::string> full = FindFile(path);
  return full ? File::TryRead(*full) : std::nullopt;
}

List<std::string> Resources::ListFiles(std::string_view folder, std::string_view extension) {
  List<std::string> paths;
  if (!File::StaysInside(folder)) return paths;
  for (const std::string& root : SceneLibrary::Get().Roots()) {
    for (const std::string& name : File::ListFilesRecursive(File::JoinInside(root, folder))) {
      if (name.ends_with(extension)) paths.Add(std::string(folder) + "/" + name);
    }
  }
  // Two roots may hold the same relative path, which is listed once.
  paths.Sort();
  return paths.Distinct();
}

Handle<Node> Resources::LoadTemplate(std::string_view path) {
  SceneLibrary& library = SceneLibrary::Get();
  // The entry is made first, so that a template which refers to itself finds none instead of looping.
  const auto [entry, is_new] = library.prototypes.try_emplace(std::string(path));
  // An entry that was never set is a known miss, or a template still being built. One that was set
  // but is empty now has lost its node and is built again.
  if (!is_new && (entry->second || !entry->second.WasSet())) return entry->second;
  entry->second = nullptr;
  try {
    if (const Blueprint* blueprint = library.FindTemplate(entry->first)) {
      SceneBuilder builder(*blueprint, SceneBuilder::Purpose::Play);
      entry->second = builder.Build(SceneSet::Get().Dormant()).GetOr(0);
      builder.LogErrors();
      // The default name is the last part of the path: "ui/Button" gives "Button". Without a
      // slash, npos + 1 wraps to 0 and the whole path is taken.
      if (entry->second && !blueprint->roots[0].Find("name"))
        entry->second->SetName(std::string(path.substr(path.rfind('/') + 1)));
    }
  } catch (const FormatError& error) {
    Log::Error(error.what());
  }
  return entry->second;
}

Handle<Node> Resources::Spawn(std::string_view path, const NodeLike& parent) {
  const Handle<Node> original = LoadTemplate(path);
  if (!original) return {};
  return Instantiate(original, parent);
}

void Resources::AddTemplateSource(std::function<std::optional<std::string>(std::string_view path)> source) {
  SceneLibrary& library = SceneLibrary::Get();
  library.templateSources.push_back(std::move(source));
  // The new source may know paths that missed before, so empty entries go and the next
  // LoadTemplate asks again.
  std::erase_if(library.prototypes, [](const auto& entry) { return !entry.second; });
}

void Resources::SetLoader(std::string class_name, Loader loader) {
  Loaders()[std::move(class_name)] = std::move(loader);
}

const Resources::Loader* Resources::FindLoader(std::string_view class_name) {
  const auto found = Loaders().find(class_name);
  return found == Loaders().end() ? nullptr : &found->second;
}
