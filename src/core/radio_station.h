#pragma once

#include <atomic>
#include <memory>

#include "base/base.h"

struct CardInfo;
struct UserInfo;
struct UserRaid;

// An announcement with any number of listeners, which are called in the order they subscribed.
// A listener is an object's method, or a function with an owner that identifies it.
template <class... Args>
class RadioEvent {
 public:
  // The event does not keep the object alive, and skips it once it is gone.
  template <class T, class Base>
  void Subscribe(T* object, void (Base::*method)(Args...)) {
    Add({object, KeyOf(method), [weak = Weak<T>(Ref<T>(object)), method](Args... args) {
           if (Ref<T> alive = weak.Lock()) ((*alive).*method)(args...);
         }});
  }
  template <class T, class Base>
  void Unsubscribe(T* object, void (Base::*method)(Args...)) {
    RemoveLast(object, KeyOf(method));
  }

  void Subscribe(const void* owner, std::function<void(Args...)> function) { Add({owner, {}, std::move(function)}); }
  void Unsubscribe(const void* owner) { RemoveLast(owner, {}); }

  // Calls those who listen now: subscribing or unsubscribing meanwhile only affects the next raise.
  void Raise(Args... args) const {
    const std::shared_ptr<const Listeners> listeners = Snapshot();
    for (const Listener& listener : *listeners) listener.call(args...);
  }

 private:
  // Member pointers of different classes cannot be compared, but their bytes can.
  using MethodKey = std::array<char, 2 * sizeof(void*)>;

  struct Listener {
    const void* owner;
    MethodKey method;
    std::function<void(Args...)> call;
  };

  template <class Method>
  static MethodKey KeyOf(Method method) {
    return std::bit_cast<MethodKey>(method);
  }

  using Listeners = std::vector<Listener>;

  // The list is never changed in place: each change makes a new one and swaps it in, trying again when another
  // thread swapped first, so a raise walks the list it read once without any lock.
  template <class Change>
  void Replace(Change change) {
    std::shared_ptr<const Listeners> current = listeners_.load();
    std::shared_ptr<const Listeners> next;
    do {
      auto changed = std::make_shared<Listeners>(*current);
      change(*changed);
      next = std::move(changed);
    } while (!listeners_.compare_exchange_weak(current, next));
  }

  void Add(Listener listener) {
    Replace([&](Listeners& listeners) { listeners.push_back(listener); });
  }

  void RemoveLast(const void* owner, const MethodKey& method) {
    Replace([&](Listeners& listeners) {
      auto found = std::find_if(listeners.rbegin(), listeners.rend(), [&](const Listener& listener) {
        return listener.owner == owner && listener.method == method;
      });
      if (found != listeners.rend()) listeners.erase(std::next(found).base());
    });
  }

  std::shared_ptr<const Listeners> Snapshot() const { return listeners_.load(); }

  std::atomic<std::shared_ptr<const Listeners>> listeners_{std::make_shared<const Listeners>()};
};

// App-wide announcements between parts that do not know each other.
struct RadioStation {
  // The kinds of listener that a function can subscribe with.
  using Am = std::function<void()>;
  using Fm = std::function<void(const Ref<CardInfo>& ci_)>;
  using OnGameUser = std::function<void(const Ref<UserInfo>& ui_)>;
  using OnRaidInfo = std::function<void(const Ref<UserRaid>& raidInfo)>;

  static inline RadioEvent<> OnServerCommFail;
  static inline RadioEvent<const Ref<UserInfo>&> OnUserDataUpdated;
  static inline RadioEvent<const Ref<CardInfo>&> OnCardStatUpdated;
  static inline RadioEvent<> OnFriendInfoUpdated;
  static inline RadioEvent<> OnBlockedContentsUpdated;
  static inline RadioEvent<> OnColorBlindModeChanged;
  static inline RadioEvent<const Ref<UserRaid>&> OnRaidInfoChanged;
  static inline RadioEvent<> OnCardBackCaptureChanged;

  static void ServerCommFail() { OnServerCommFail.Raise(); }
  static void UserDataUpdated(const Ref<UserInfo>& user) { OnUserDataUpdated.Raise(user); }
  static void CardStatUpdated(const Ref<CardInfo>& ci_) { OnCardStatUpdated.Raise(ci_); }
  static void FriendInfoUpdated() { OnFriendInfoUpdated.Raise(); }
  static void BlockedContentsUpdated() { OnBlockedContentsUpdated.Raise(); }
  static void ColorBlindModeChanged() { OnColorBlindModeChanged.Raise(); }
  static void RaidInfoChanged(const Ref<UserRaid>& raidInfo) { OnRaidInfoChanged.Raise(raidInfo); }
  static void CardBackCaptureChanged() { OnCardBackCaptureChanged.Raise(); }
};
