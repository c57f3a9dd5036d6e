#include "ui/framework/load_scene.h"

#include "platform/scene/engine.h"

namespace ClientUtil {
namespace {

// A system, so that a load that was pending when its engine ended holds up no later engine.
struct LoadState : EngineSystem {
  bool sceneLoading = false;      // not a count: the first of several loads to end clears it
  int pending = 0;                // the loads asked for that have not ended
  Map<std::string, int> awaited;  // those loads by scene name
  int loadedListener = -1;        // while the loads of other roads are reported
};

LoadState& State() { return Engine::Current().Use<LoadState>(); }
bool& SceneLoading() { return State().sceneLoading; }

// How a request has ended.
struct Outcome : Object {
  bool settled = false;
  bool filled = false;
  Handle<ScenePopupController> screen;
};

// A screen that asked for another and closed while its scene loaded: its fill, bound weakly to it as a rule, would
// do nothing once it is destroyed, and the new screen would stand unfilled with no one to answer it.
bool AskerGone(const PopupListener& listener) {
  const Ref<Component> asker = listener.As<Component>();
  if (!asker) return false;
  const Ref<ScenePopupController> screen = asker.As<ScenePopupController>();
  return asker->IsDestroyed() || (screen && screen->sceneClosed);
}

void OpenLoaded(const ScreenRequest& request, const Ref<Scene>& loaded, Outcome& outcome) {
  if (AskerGone(request.listener)) return Scenes::Unload(loaded);
  const Scene& scene = *loaded;
  const Handle<ScenePopupController> screen = request.find(scene);
  // A scene without an active controller of the class asked for opens nothing, and its fill is given none.
  if (screen) {
    outcome.screen = screen;
    screen->Open(request.listener);
    screen->CloseCallback = request.closeCallback;
  }
  const ScopeExit raise([&] {
    if (screen && !screen->sceneClosed && !screen->mayOpenBehind) screen->BringToFront();
  });
  if (request.fill) request.fill(screen);
  outcome.filled = static_cast<bool>(screen);
}

Ref<Outcome> Start(ScreenRequest request) {
  const Ref<Outcome> outcome = New<Outcome>();
  if (!request.listener) Log::Error("ClientUtil.LoadScene의 listener가 null");
  outcome->settled = true;
  const bool dropped = !request.multiOpen && SceneLoading();
  if (dropped || !Scenes::Exists(request.sceneName)) {
    if (!dropped) NotYet("the screen " + request.sceneName);
    if (request.failCallback) request.failCallback();
    return outcome;
  }

  outcome->settled = false;
  SceneLoading() = true;
  ++State().pending;
  ++State().awaited.GetOrAdd(request.sceneName);
  Scenes::Load(request.sceneName, request.mode, [request, outcome](const Ref<Scene>& scene) {
    --State().awaited[request.sceneName];
    try {
      if (scene) OpenLoaded(request, scene, *outcome);
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
    SceneLoading() = false;
    --State().pending;
    outcome->settled = true;
    if (!outcome->screen && request.failCallback) request.failCallback();
  });
  return outcome;
}

}  // namespace

void OpenScreen(ScreenRequest request) { Start(std::move(request)); }

Routine OpenScreenAndWait(ScreenRequest request, Callback onFinish) {
  const Ref<Outcome> outcome = Start(std::move(request));
  co_await Until([&] { return outcome->settled && !(outcome->filled && outcome->screen); });
  if (outcome->filled && onFinish) onFinish();
}

// The engine tells its listeners of a load before the load's own callback, so a screen asked for here is still awaited.
void OnSceneLoaded(const Ref<Scene>& scene, LoadSceneMode) {
  if (State().awaited.GetOr(scene->Name(), 0) == 0) Log::Error("{0}에 해당하는 SceneLoaded 콜백이 없음", scene->Name());
}

void InitSceneLoadedFunc() {
  int& key = State().loadedListener;
  if (key < 0) key = Scenes::AddLoadedListener(&OnSceneLoaded);
}

void ClearSceneLoadedFunc() {
  int& key = State().loadedListener;
  if (key >= 0) Scenes::RemoveLoadedListener(std::exchange(key, -1));
}

bool IsSceneLoading() { return SceneLoading(); }
bool IsAnySceneLoading() { return State().pending > 0; }

}  // namespace ClientUtil
