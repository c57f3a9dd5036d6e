#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "base/errors.h"

struct WeakLink;

// Base of every record that is shared, reflected or passed in a Value. Made with New<T>() and held by Ref<T>.
struct Object {
  Object();
  Object(const Object& other) : Object() { oneThread_ = other.oneThread_; }  // a copy is of the same class
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  static int64_t LiveCount();  // objects alive in the process, for leak checks

  // A record that keeps a mark of its writes gives, to two records of its class, the same mark only while their fields
  // read alike, but for the records they clone (base/cloning.h): a clone is then compared with its source by the mark.
  // Most records keep none and say 0.
  virtual uint64_t FieldsMark() const { return 0; }
  // For a record that reads as `other` does, field for field: it may take over other's mark.
  virtual void TakeFieldsMark(const Object& /*other*/) const {}
  // Told after fields were written by their names (SetField, a copy by name): a record that keeps a mark takes a new
  // one.
  virtual void FieldsWrittenByName() {}

  // Whether the record counts its references without a locked instruction (OneThread below).
  bool CountsOnOneThread() const { return oneThread_; }

 protected:
  // For the classes whose records live and die on the thread that made them, such as a battle's: counting their
  // references takes no locked instruction. Such a record may move to another thread whole (a job that builds it, a
  // hand-over behind a lock), but two threads must never hold references to it at the same time.
  struct OneThread {};
  explicit Object(OneThread) : Object() { oneThread_ = true; }

 private:
  friend class RefBase;
  friend class WeakBase;

  mutable std::atomic<int> refs_{0};
  bool oneThread_ = false;
  mutable WeakLink* link_ = nullptr;
};

// Gives a plain value (a list, a function) a reference count.
template <class T>
struct Box final : Object {
  template <class... Args>
  explicit Box(Args&&... args) : value(std::forward<Args>(args)...) {}
  // For a value that only one thread's records hold, such as a battle's: counted as those records are.
  struct OnOneThread {};
  template <class... Args>
  explicit Box(OnOneThread, Args&&... args) : Object(OneThread{}), value(std::forward<Args>(args)...) {}
  T value;
};

// The part of Ref<T> that does not need T, which is why a Ref of a forward-declared record works.
class RefBase {
 public:
  RefBase() = default;
  RefBase(void* target, Object* owner) : target_(target), owner_(owner) {
    if (owner_) Retain(owner_);
  }
  RefBase(const RefBase& other) : RefBase(other.target_, other.owner_) {}
  RefBase(RefBase&& other) noexcept : target_(other.target_), owner_(other.owner_) {
    other.target_ = nullptr;
    other.owner_ = nullptr;
  }
  RefBase& operator=(RefBase other) noexcept {
    std::swap(target_, other.target_);
    std::swap(owner_, other.owner_);
    return *this;
  }
  ~RefBase() {
    if (owner_) Release(owner_);
  }

  explicit operator bool() const { return owner_ != nullptr; }
  Object* Owner() const { return owner_; }
  // Whether this is the only reference to its record: then no walk holds it, and nothing else can see it change.
  bool Sole() const { return owner_ && owner_->refs_.load(std::memory_order_acquire) == 1; }
  void* Target() const { return target_; }

  // Identity, not equality of contents.
  friend bool operator==(const RefBase& a, const RefBase& b) { return a.owner_ == b.owner_; }
  friend bool operator==(const RefBase& a, std::nullptr_t) { return !a.owner_; }

 protected:
  // Asked at every `return this`: the check is kept inline, and only its failure is out of line.
  static Object* RequireOwned(const Object* object) {
    if (object && object->refs_.load(std::memory_order_relaxed) == 0) ThrowUnowned(object);
    return const_cast<Object*>(object);
  }
  [[noreturn]] static void ThrowUnowned(const Object* object);
  [[noreturn]] static void ThrowBadCast(const Object* object, const std::type_info& wanted);

  void* target_ = nullptr;
  Object* owner_ = nullptr;

 private:
  static void Retain(Object* owner) noexcept {
    if (owner->oneThread_) {
      owner->refs_.store(owner->refs_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    } else {
      owner->refs_.fetch_add(1, std::memory_order_relaxed);
    }
  }
  static void Release(Object* owner) noexcept {
    if (owner->oneThread_) {
      const int left = owner->refs_.load(std::memory_order_relaxed) - 1;
      owner->refs_.store(left, std::memory_order_relaxed);
      if (left == 0) Destroy(owner);
    } else {
      ReleaseShared(owner);
    }
  }
  static void ReleaseShared(Object* owner) noexcept;
  static void Destroy(Object* owner) noexcept;
};

// Shared ownership of a record, of an interface that a record implements, or of a boxed value such as a list.
// `->` and `*` on an empty one throw NullError.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target, Object* owner) : RefBase(const_cast<std::remove_const_t<T>*>(target), owner) {}
  // From `this`, or any pointer to a record that some Ref already holds. Not yet possible inside its constructor.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(U* record) : Ref(record, RequireOwned(dynamic_cast<const Object*>(record))) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.Get(), other.Owner()) {}

  T* Get() const { return static_cast<T*>(target_); }
  T* operator->() const {
    if (!target_) ThrowNull();
    return static_cast<T*>(target_);
  }
  T& operator*() const { return *operator->(); }
  template <class U>
  bool operator==(const U* record) const {
    return owner_ == dynamic_cast<const Object*>(record);
  }

  // Subclasses count in Is, As and Cast.
  template <class U>
  bool Is() const {
    return dynamic_cast<U*>(owner_) != nullptr;
  }
  template <class U>
  bool IsExactly() const {
    return owner_ && typeid(*owner_) == typeid(U);
  }
  template <class U>
  Ref<U> As() const {  // empty when the record is not a U
    U* target = dynamic_cast<U*>(owner_);
    return target ? Ref<U>(target, owner_) : Ref<U>();
  }
  template <class U>
  Ref<U> Cast() const {  // throws CastError when the record is not a U; empty stays empty
    Ref<U> result = As<U>();
    if (owner_ && !result) ThrowBadCast(owner_, typeid(U));
    return result;
  }

  // `for (auto x : sharedList)` keeps the list alive, so the walk goes on even if the field is replaced meanwhile.
  template <class Iterator>
  struct Walk : Iterator {
    RefBase keepAlive;
  };
  template <class U = T>
  auto begin() const -> Walk<decltype(std::declval<U&>().begin())> {
    return {(*this)->begin(), *this};
  }
  template <class U = T>
  auto end() const -> decltype(std::declval<U&>().end()) {
    return (*this)->end();
  }
};

template <class T, class... Args>
Ref<T> New(Args&&... args) {
  if constexpr (std::is_base_of_v<Object, T>) {
    T* record = new T(std::forward<Args>(args)...);
    return Ref<T>(record, record);
  } else {
    auto* box = new Box<T>(std::forward<Args>(args)...);
    return Ref<T>(&box->value, box);
  }
}

// New<T>() of a plain value that only one thread's records hold (Box::OnOneThread).
template <class T, class... Args>
Ref<T> NewOnOneThread(Args&&... args) {
  auto* box = new Box<T>(typename Box<T>::OnOneThread{}, std::forward<Args>(args)...);
  return Ref<T>(&box->value, box);
}

// The part of Weak<T> that does not need T. Weak references belong to one thread.
class WeakBase {
 public:
  WeakBase() = default;
  WeakBase(void* target, const Object* owner);
  explicit WeakBase(const RefBase& strong) : WeakBase(strong.Target(), strong.Owner()) {}
  WeakBase(const WeakBase& other);
  WeakBase(WeakBase&& other) noexcept;
  WeakBase& operator=(WeakBase other) noexcept;
  ~WeakBase();

  explicit operator bool() const { return Owner() != nullptr; }
  Object* Owner() const;  // null once the record is gone
  void* RawTarget() const { return Owner() ? target_ : nullptr; }

  // Identity. It outlives the record and is never reused.
  friend bool operator==(const WeakBase& a, const WeakBase& b) { return a.link_ == b.link_; }

 private:
  void* target_ = nullptr;
  WeakLink* link_ = nullptr;
};

// A link that does not keep its record alive, such as the one back to an owner.
template <class T>
class Weak : public WeakBase {
 public:
  using Target = T;

  Weak() = default;
  Weak(std::nullptr_t) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Weak(U* record) : WeakBase(static_cast<T*>(record), dynamic_cast<const Object*>(record)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Weak(const Ref<U>& strong) : WeakBase(static_cast<T*>(strong.Get()), strong.Owner()) {}

  T* Get() const { return static_cast<T*>(RawTarget()); }
  Ref<T> Lock() const { return Owner() ? Ref<T>(Get()) : Ref<T>(); }
  T* operator->() const {
    if (!Owner()) ThrowNull();
    return Get();
  }
  T& operator*() const { return *operator->(); }
};
