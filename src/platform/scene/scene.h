#pragma once

#include "platform/scene/node.h"

enum class LoadSceneMode { Single, Additive };

// One loaded instance of a scene file: a name and its root nodes.
class Scene final : public Object {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  List<Handle<Node>> Roots() const;
  Handle<Node> AddRoot(std::string name);

  // The first such component, root by root and depth first.
  template <class T>
  Handle<T> Find(Search search = Search::ActiveOnly) const {
    for (const Ref<Node>& root : roots_) {
      if (search == Search::ActiveOnly && !root->IsActive()) continue;
      if (Handle<T> found = root->GetInChildren<T>(search)) return found;
    }
    return {};
  }

 private:
  friend class LifeCycle;
  friend class Node;
  friend class SceneSet;

  std::string name_;
  std::vector<Ref<Node>> roots_;
  bool loaded_ = false;
};

// The loaded scenes. Scene "Name" is the file Name.xml in any folder under assets/scenes/.
namespace Scenes {

using LoadedHandler = std::function<void(const Ref<Scene>&, LoadSceneMode)>;

bool Exists(std::string_view name);

// Loads on the next frame, in the order asked. Single unloads every other scene and makes this the main one. When every
// OnCreate and OnEnable has run, the listeners and then `done` are called. A file that is missing or no XML is logged,
// and only `done` is called, with no scene.
void Load(std::string name, LoadSceneMode mode = LoadSceneMode::Additive,
          std::function<void(const Ref<Scene>&)> done = {});
Ref<Scene> LoadNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Additive);
// Loads additively from text instead of a file. Throws FormatError when it is no XML.
Ref<Scene> LoadText(std::string_view xml);
// Destroys the scene's nodes at the end of the frame.
void Unload(const Ref<Scene>& scene);
// Runs the action at the end of the frame in which the unloads asked for so far are carried out, once their nodes, and
// whatever those held, have been let go.
void AfterUnload(std::function<void()> action);

int AddLoadedListener(LoadedHandler handler);  // gives a key for RemoveLoadedListener
void RemoveLoadedListener(int key);

List<Ref<Scene>> Loaded();  // in load order
Ref<Scene> Main();          // where nodes without a parent go
// The roots of all loaded scenes in load order, then those that survive loads.
List<Handle<Node>> Roots(Search search = Search::WithInactive);

// The first active node of that name, or "Name/Child" path, in any scene.
Handle<Node> FindNode(std::string_view path);
template <class T>
List<Handle<T>> FindAll(Search search = Search::ActiveOnly) {
  List<Handle<T>> all;
  for (Handle<Node> root : Roots(search)) {
    for (Handle<T> found : root->GetAllInChildren<T>(search)) all.Add(found);
  }
  return all;
}
template <class T>
Handle<T> Find(Search search = Search::ActiveOnly) {
  for (Handle<Node> root : Roots(search)) {
    if (Handle<T> found = root->GetInChildren<T>(search)) return found;
  }
  return {};
}

}  // namespace Scenes
