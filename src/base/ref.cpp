#include "base/ref.h"

#include "base/base.h"

// Shared by a record and its weak references; the last of them frees it.
struct WeakLink {
  Object* record;
  int holders = 1;
};

namespace {

// Objects made less objects freed by one thread. One count for all would cost every object two locked instructions.
struct ThreadTally {
  std::atomic<int64_t> balance{0};
  ThreadTally* next = nullptr;
};
std::atomic<ThreadTally*> tallies{nullptr};  // never freed: objects outlive the thread that made them

void Tally(int change) {
  thread_local ThreadTally* own = nullptr;
  if (!own) {
    own = new ThreadTally{.next = tallies.load()};
    while (!tallies.compare_exchange_weak(own->next, own)) {
    }
  }
  own->balance.store(own->balance.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
}

void Drop(WeakLink* link) {
  if (link && --link->holders == 0) delete link;
}

}  // namespace

Object::Object() { Tally(1); }

Object::~Object() {
  Tally(-1);
  if (link_) link_->record = nullptr;
  Drop(link_);
}

int64_t Object::LiveCount() {
  int64_t count = 0;
  for (const ThreadTally* tally = tallies.load(); tally; tally = tally->next) count += tally->balance.load();
  return count;
}

void RefBase::ReleaseShared(Object* owner) noexcept {
  // The only holder races with nobody, and is spared the locked instruction.
  if (owner->refs_.load(std::memory_order_acquire) == 1) {
    owner->refs_.store(0, std::memory_order_relaxed);
  } else if (owner->refs_.fetch_sub(1, std::memory_order_acq_rel) != 1) {
    return;
  }
  Destroy(owner);
}

void RefBase::Destroy(Object* owner) noexcept {
  if (owner->link_) owner->link_->record = nullptr;  // a half-destroyed record must not be reachable
  delete owner;
}

void RefBase::ThrowUnowned(const Object* object) {
  throw ArgumentError(Demangle(typeid(*object).name()) + " is not held by a Ref: make it with New, and do not " +
                      "share it from its constructor or destructor");
}

void RefBase::ThrowBadCast(const Object* object, const std::type_info& wanted) {
  throw CastError(Demangle(typeid(*object).name()) + " is not a " + Demangle(wanted.name()));
}

WeakBase::WeakBase(void* target, const Object* owner) : target_(target) {
  if (!owner) return;
  if (!owner->link_) owner->link_ = new WeakLink{const_cast<Object*>(owner)};
  link_ = owner->link_;
  ++link_->holders;
}

WeakBase::WeakBase(const WeakBase& other) : target_(other.target_), link_(other.link_) {
  if (link_) ++link_->holders;
}

WeakBase::WeakBase(WeakBase&& other) noexcept
    : target_(std::exchange(other.target_, nullptr)), link_(std::exchange(other.link_, nullptr)) {}

WeakBase& WeakBase::operator=(WeakBase other) noexcept {
  std::swap(target_, other.target_);
  std::swap(link_, other.link_);
  return *this;
}

WeakBase::~WeakBase() { Drop(link_); }

Object* WeakBase::Owner() const { return link_ ? link_->record : nullptr; }
