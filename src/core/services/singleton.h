#pragma once

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

// The app-wide component of a class: the one in the loaded scenes or, without any, a new one on a node that survives
// scene loads. Once the app is quitting none is made any more. Main thread only.
template <std::derived_from<Component> T>
Handle<T> Singleton() {
  static Handle<T> instance;
  if (instance) return instance;

  const std::string_view name = ClassOf<T>().name;
  const List<Handle<T>> found = Scenes::FindAll<T>();
  if (found.Count() > 1) Log::Error("There is more than one {0}", name);
  if (!found.Empty()) return instance = found.First();
  if (Engine::Current().IsQuitting()) {
    Log::Warning("{0} is not made again, because the app is quitting", name);
    return {};
  }
  const Handle<Node> node = Node::Create(Format("(singleton) {0}", name));
  node->KeepAcrossScenes();
  return instance = node->Add<T>();
}
