/*
 * Opens, searches and unloads scenes. SceneBuilder fills a scene while it is still closed;
 * SceneSet::Open then marks it loaded and has LifeCycle refresh its roots. Scenes::Load and
 * Scenes::Unload only ask, and FinishLoads and FinishUnloads do the work. Actions for after an
 * unload move through two lists, so RunAfterUnloads has to follow FinishUnloads. Beside the loaded
 * scenes stand a lasting one and a dormant one for templates.
 */
#include "platform/scene/scene.h"

#include "platform/scene/life_cycle.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_set.h"

namespace {

Ref<Scene> BuildAndOpen(const std::string& name, const Blueprint& blueprint, LoadSceneMode mode) {
  const Ref<Scene> scene = New<Scene>(name);
  SceneBuilder builder(blueprint, SceneBuilder::Purpose::Play);
  builder.Build(*scene);
  builder.LogErrors();
  SceneSet::Get().Open(scene, mode);
  return scene;
}

List<Handle<Node>> HandlesOf(std::span<const Ref<Node>> nodes, Search search) {
  List<Handle<Node>> handles;
  for (const Ref<Node>& node : nodes) {
    if (search == Search::WithInactive || node->IsActive()) handles.Add(node);
  }
  return handles;
}

// Depth first, skipping inactive subtrees. `name` may match at any depth; if `rest` leads nowhere
// from that node, the search goes on among its children. Node::Find sees inactive nodes too, hence
// the second test on what it found.
Handle<Node> FindActive(const Node& node, std::string_view name, std::string_view rest) {
  if (!node.IsActive()) return {};
  if (node.Name() == name) {
    const Handle<Node> found = rest.empty() ? node.GetNode() : node.Find(rest);
    if (found && found->IsActiveInScene()) return found;
  }
  for (const Ref<Node>& child : node.ChildView()) {
    if (Handle<Node> found = FindActive(*child, name, rest)) return found;
  }
  return {};
}

}  // namespace

List<Handle<Node>> Scene::Roots() const { return HandlesOf(roots_, Search::WithInactive); }

Handle<Node> Scene::AddRoot(std::string name) { return Node::Make(std::move(name), nullptr, this); }

// Only the lasting scene counts as loaded. Nodes are live only in a loaded scene, so templates
// stay asleep in the dormant one.
SceneSet::SceneSet() : lasting_(New<Scene>("Lasting")), dormant_(New<Scene>("Templates")) { lasting_->loaded_ = true; }

std::vector<Ref<Node>> SceneSet::AllRoots() const {
  std::vector<Ref<Node>> roots;
  for (const Ref<Scene>& scene : loaded_) roots.insert(roots.end(), scene->roots_.begin(), scene->roots_.end());
  roots.insert(roots.end(), lasting_->roots_.begin(), lasting_->roots_.end());
  return roots;
}

void SceneSet::FinishLoads() {
  const int64_t frame = FrameClock::Frame();
  // A request made in frame 10 is carried out in frame 11 at the earliest. This also ends the loop
  // when a load asks for another load, as the new request bears the current frame.
  while (!requests_.empty() && requests_.front().frame < frame) {
    const Request request = std::move(requests_.front());
    requests_.erase(requests_.begin());
    Ref<Scene> scene;
    RunGuarded([&] { scene = Scenes::LoadNow(request.name, request.mode); });
    // Called after a failed load as well, with an empty scene.
    if (request.done) RunGuarded([&] { request.done(scene); });
  }
}

void SceneSet::FinishUnloads() {
  // Unloading may ask for further unloads. Each round takes the whole list away first, so
  // additions go to a fresh one, and the loop runs until none are left.
  while (!unloads_.empty()) {
    for (const Ref<Scene>& scene : std::exchange(unloads_, {})) UnloadNow(scene);
  }
  // The actions wait in a second list because the batch above holds references to its scenes until
  // its loop ends.
  for (auto& action : std::exchange(afterUnloads_, {})) unloaded_.push_back(std::move(action));
}

void SceneSet::RunAfterUnloads() {
  for (const auto& action : std::exchange(unloaded_, {})) RunGuarded(action);
}

void SceneSet::Open(const Ref<Scene>& scene, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    while (!loaded_.Empty()) UnloadNow(loaded_.Last());
    main_ = scene;
  }
  loaded_.Add(scene);
  // This must precede Refresh, which would otherwise find the nodes in a scene that is not loaded.
  // Refresh gets a copy of the roots, as hooks may change the list.
  scene->loaded_ = true;
  LifeCycle::Get().Refresh(std::vector(scene->roots_));
  onLoaded(scene, mode);
}

// Taken by value, so that the scene outlives its removal from the list. A scene that is not
// loaded, or no longer, is left alone, which makes a second request harmless.
void SceneSet::UnloadNow(Ref<Scene> scene) {
  if (!loaded_.Remove(scene)) return;
  if (main_ == scene) main_ = nullptr;
  Empty(*scene);
}

void SceneSet::Empty(Scene& scene) {
  scene.loaded_ = false;
  // Farewell hooks may have left new roots behind, which never came to life.
  for (int pass = 0; pass < 2; ++pass) LifeCycle::Get().DestroyTrees(scene.roots_);
}

void SceneSet::DestroyAll() {
  requests_.clear();
  onLoaded.Clear();
  // The lasting nodes, such as managers and the engine's host, are there for everyone else's OnDestroy.
  while (!loaded_.Empty()) UnloadNow(loaded_.Last());
  Empty(*lasting_);
  Empty(*dormant_);
  // OnDestroy hooks may have asked for loads in the meantime.
  requests_.clear();
}

bool Scenes::Exists(std::string_view name) { return SceneLibrary::Get().SceneFiles().Contains(std::string(name)); }

void Scenes::Load(std::string name, LoadSceneMode mode, std::function<void(const Ref<Scene>&)> done) {
  SceneSet::Get().RequestLoad({std::move(name), mode, std::move(done), FrameClock::Frame()});
}

Ref<Scene> Scenes::LoadNow(const std::string& name, LoadSceneMode mode) {
  const Blueprint* blueprint = nullptr;
  try {
    blueprint = SceneLibrary::Get().FindScene(name);
    if (!blueprint) Log::Error("There is no scene '{0}'", name);
  } catch (const FormatError& error) {
    Log::Error(error.what());
  }
  return blueprint ? BuildAndOpen(name, *blueprint, mode) : nullptr;
}

Ref<Scene> Scenes::LoadText(std::string_view xml) {
  const Blueprint blueprint = SceneLibrary::Get().ReadScene(xml, "text");
  return BuildAndOpen(blueprint.name, blueprint, LoadSceneMode::Additive);
}

void Scenes::Unload(const Ref<Scene>& scene) { SceneSet::Get().RequestUnload(scene); }

void Scenes::AfterUnload(std::function<void()> action) { SceneSet::Get().AfterUnloads(std::move(action)); }

int Scenes::AddLoadedListener(LoadedHandler handler) { return SceneSet::Get().onLoaded.Add(std::move(handler)); }

void Scenes::RemoveLoadedListener(int key) { SceneSet::Get().onLoaded.Remove(key); }

List<Ref<Scene>> Scenes::Loaded() { return SceneSet::Get().Loaded(); }

Ref<Scene> Scenes::Main() { return SceneSet::Get().Main(); }

List<Handle<Node>> Scenes::Roots(Search search) { return HandlesOf(SceneSet::Get().AllRoots(), search); }

Handle<Node> Scenes::FindNode(std::string_view path) {
  // "HUD/Panel/Title" is split into "HUD" and "Panel/Title". Without a slash the whole path is the
  // name and the rest is empty.
  const size_t slash = path.find('/');
  for (const Ref<Node>& root : SceneSet::Get().AllRoots()) {
    const Handle<Node> found =
        FindActive(*root, path.substr(0, slash), slash == path.npos ? "" : path.substr(slash + 1));
    if (found) return found;
  }
  return {};
}
