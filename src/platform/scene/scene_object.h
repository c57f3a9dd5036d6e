#pragma once

#include <unordered_map>

#include "platform/scene/handle.h"

class Component;

// Whether a search goes down into inactive nodes. The node it starts from is always looked at.
enum class Search { ActiveOnly, WithInactive };

// What nodes and components have in common, so that either can stand for "this thing on screen" in a call.
// Everything here throws once the node is destroyed. Lookups match subclasses and interfaces, in scene order, and
// give an empty handle when nothing matches.
class SceneObject : public Object {
 public:
  bool IsDestroyed() const { return destroyed_; }
  const Handle<Node>& GetNode() const { return node_; }

  // The node's own flag. It shows and runs only while all its parents are active too.
  void SetActive(bool active);
  bool IsActive() const;
  bool IsActiveInScene() const;  // false, not an error, once destroyed

  template <class T>
  Handle<T> Get() const {
    return First<T>(Scope::Own, Search::WithInactive);
  }
  template <class T>
  List<Handle<T>> GetAll() const {
    return All<T>(Scope::Own, Search::WithInactive);
  }
  // These three look at the node itself first.
  template <class T>
  Handle<T> GetInChildren(Search search = Search::ActiveOnly) const {
    return First<T>(Scope::Down, search);
  }
  template <class T>
  List<Handle<T>> GetAllInChildren(Search search = Search::ActiveOnly) const {
    return All<T>(Scope::Down, search);
  }
  template <class T>
  Handle<T> GetInParents() const {
    return First<T>(Scope::Up, Search::WithInactive);
  }

  // On an active node the new component's OnCreate and OnEnable have run when this returns.
  template <class T>
  Handle<T> Add() {
    Ref<T> component = New<T>();
    AddComponent(component);
    return Handle<T>(component.Get());
  }
  template <class T>
  Handle<T> GetOrAdd() {
    Handle<T> found = Get<T>();
    return found ? found : Add<T>();
  }
  void AddComponent(const Ref<Component>& component);

 protected:
  SceneObject() = default;

 private:
  friend class Component;
  friend class LifeCycle;
  friend class Node;

  enum class Scope { Own, Down, Up };
  // Stops when `visit` answers true. `visit` must not change the scene.
  void VisitComponents(Scope scope, Search search, bool (*visit)(SceneObject&, void*), void* context) const;

  template <class T>
  Handle<T> First(Scope scope, Search search) const {
    T* found = nullptr;
    auto visit = [](SceneObject& each, void* out) {
      return (*static_cast<T**>(out) = dynamic_cast<T*>(&each)) != nullptr;
    };
    VisitComponents(scope, search, visit, &found);
    return Handle<T>(found);
  }
  template <class T>
  List<Handle<T>> All(Scope scope, Search search) const {
    List<Handle<T>> found;
    auto visit = [](SceneObject& each, void* out) {
      if (T* match = dynamic_cast<T*>(&each)) static_cast<List<Handle<T>>*>(out)->Add(Handle<T>(match));
      return false;
    };
    VisitComponents(scope, search, visit, &found);
    return found;
  }

  Handle<Node> node_;
  bool destroyed_ = false;
};

// A parameter that takes a node, or any component to mean its node.
using NodeLike = Handle<SceneObject>;

// Destroying a node takes its components and children along; destroying a component leaves its node. All three do
// nothing for an empty or destroyed target.
void Destroy(const Handle<SceneObject>& target);  // at the end of the frame
void DestroyAfter(const Handle<SceneObject>& target, float seconds);
void DestroyNow(const Handle<SceneObject>& target);

// Pairs the nodes and components of a template with those of its copy.
class CopyMap {
 public:
  // The counterpart of something inside the template; anything outside it stays as it is.
  template <class T>
  Handle<T> operator()(const Handle<T>& original) const {
    Object* copy = Find(original.Owner());
    return copy ? Handle<T>(dynamic_cast<T*>(copy)) : original;
  }

  Object* Find(const Object* original) const;
  void Add(const Object& original, Object& copy) { copies_[&original] = &copy; }

 private:
  std::unordered_map<const Object*, Object*> copies_;
};
