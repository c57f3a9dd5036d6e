#pragma once

#include "base/base.h"

class Node;

// The part of Handle<T> that does not need T.
class HandleBase : public WeakBase {
 public:
  using WeakBase::WeakBase;

  explicit operator bool() const { return Living() != nullptr; }
  // Tells a handle whose target has been destroyed from one that never had any.
  bool WasSet() const { return static_cast<const WeakBase&>(*this) != WeakBase(); }
  [[noreturn]] static void ThrowDestroyed();

 protected:
  void* Living() const;
  void* Require() const;
};

namespace handle_detail {

// Whether a thing made as a T may also be a U. Never when one of them is final and no kind of the other: a node is
// never a component.
template <class T, class U>
constexpr bool kMayBe =
    std::is_base_of_v<U, T> || std::is_base_of_v<T, U> || (!std::is_final_v<T> && !std::is_final_v<U>);

}  // namespace handle_detail

// Refers to a node or a component, or to an interface that a component implements, without owning it. It tests false
// and equals nullptr once that is destroyed, and `->` then throws NullError. Two handles are equal when they were made
// for the same thing, destroyed or not.
template <class T>
class Handle : public HandleBase {
 public:
  using Target = T;

  Handle() = default;
  Handle(std::nullptr_t) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Handle(U* target) : HandleBase(static_cast<T*>(target), dynamic_cast<const Object*>(target)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Handle(const Ref<U>& target) : HandleBase(static_cast<T*>(target.Get()), target.Owner()) {}
  template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>)
  Handle(const Handle<U>& other) : HandleBase(other) {
    // With the target gone only the identity is left to carry over.
    if (void* target = other.RawTarget()) *this = Handle(static_cast<U*>(target));
  }

  // A pointer is good until the end of the frame: keep the handle instead across a wait.
  T* Get() const { return static_cast<T*>(Living()); }
  T* operator->() const { return static_cast<T*>(Require()); }
  T& operator*() const { return *operator->(); }
  // Keeps the target's own fields readable after it is destroyed.
  Ref<T> Lock() const { return *this ? Ref<T>(Get(), Owner()) : Ref<T>(); }

  // A cast that can never succeed does not compile: a node finds its components with Get.
  template <class U>
    requires handle_detail::kMayBe<T, U>
  Handle<U> As() const {  // empty when the target is not a U
    return *this ? dynamic_cast<U*>(Owner()) : nullptr;
  }
  template <class U>
    requires handle_detail::kMayBe<T, U>
  bool Is() const {
    return *this && dynamic_cast<U*>(Owner());
  }

  bool operator==(std::nullptr_t) const { return !*this; }
  template <class U>
  bool operator==(const U* target) const {
    return (*this ? Owner() : nullptr) == dynamic_cast<const Object*>(target);
  }
};
