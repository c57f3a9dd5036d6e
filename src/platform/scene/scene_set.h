#pragma once

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/signal.h"

// The engine's side of the Scenes functions: what is loaded, and the loads and unloads that wait for their moment.
class SceneSet : public EngineSystem {
 public:
  struct Request {
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Additive;
    std::function<void(const Ref<Scene>&)> done;
    int64_t frame = 0;  // in which it was asked for
  };

  SceneSet();
  static SceneSet& Get() { return Engine::Current().Use<SceneSet>(); }

  Scene& Lasting() const { return *lasting_; }  // the nodes that survive loads
  Scene& Dormant() const { return *dormant_; }  // never loaded: templates rest here
  const List<Ref<Scene>>& Loaded() const { return loaded_; }
  Ref<Scene> Main() const { return main_ ? main_ : lasting_; }
  std::vector<Ref<Node>> AllRoots() const;

  void RequestLoad(Request request) { requests_.push_back(std::move(request)); }
  void RequestUnload(Ref<Scene> scene) { unloads_.push_back(std::move(scene)); }
  // Runs the action once the unloads asked for so far have been carried out and their nodes let go.
  void AfterUnloads(std::function<void()> action) { afterUnloads_.push_back(std::move(action)); }
  void FinishLoads();
  void FinishUnloads();
  void RunAfterUnloads();  // at the end of a frame, once the remains of its destroyed nodes are gone

  // Brings a scene that has been built to life and tells the listeners.
  void Open(const Ref<Scene>& scene, LoadSceneMode mode);
  void UnloadNow(Ref<Scene> scene);
  void DestroyAll();

  Signal<Ref<Scene>, LoadSceneMode> onLoaded;

 private:
  static void Empty(Scene& scene);

  Ref<Scene> lasting_;
  Ref<Scene> dormant_;
  Ref<Scene> main_;
  List<Ref<Scene>> loaded_;
  std::vector<Request> requests_;
  std::vector<Ref<Scene>> unloads_;
  std::vector<std::function<void()>> afterUnloads_;  // asked for, waiting for the unloads before them
  std::vector<std::function<void()>> unloaded_;      // their unloads done, waiting for the remains to go
};
