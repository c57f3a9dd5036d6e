#pragma once

#include "platform/scene/handle.h"
#include "platform/scene/life_cycle.h"
#include "ui/framework/popup_msg.h"

// The presentations that hold a growth screen's enchanting state, and those of them that hold its fast-forward. They
// nest: an evolve opens the transcendence page, whose roll of the candidates holds the screen in its turn while the
// evolve's own presentation ends. Each part of the state ends with the last presentation that holds it.
class EnchantHolds {
 public:
  struct Ended {
    bool state = false;
    bool fastForward = false;
  };

  // Whether the fast-forward starts with this hold.
  bool Take(bool fastForward) {
    ++holds_;
    return fastForward && fastHolds_++ == 0;
  }
  // What ends with this hold.
  Ended Give(bool fastForward) {
    Ended ended{.state = holds_ <= 1};
    if (fastForward && fastHolds_ > 0) ended.fastForward = --fastHolds_ == 0;
    if (holds_ > 0) --holds_;
    return ended;
  }
  bool Last() const { return holds_ <= 1; }

  // A hold's start and end on the growth screen that counts its holds here, with `enchanting` and an
  // `enchantingBlocker` over every press: the state and the cover begin with the first hold and end with the last, and
  // the fast-forward does likewise among the holds that ask for it. The end is true when the state ended with it.
  template <class Screen>
  void Start(Screen& screen, bool fastForward) {
    const bool starts = Take(fastForward);
    screen.enchanting = true;
    screen.enchantingBlocker->SetActive(true);
    if (starts) screen.Send(EPopupMsg::FFMode, {true});
  }
  template <class Screen>
  bool End(Screen& screen, bool fastForward) {
    const Ended ended = Give(fastForward);
    if (ended.fastForward) screen.Send(EPopupMsg::FFMode, {false});
    if (!ended.state) return false;
    screen.enchanting = false;
    screen.enchantingBlocker->SetActive(false);
    return true;
  }

 private:
  int holds_ = 0;
  int fastHolds_ = 0;
};

// A growth screen's enchanting state (its cover over every press, and the fast-forward while held) for as long as a
// presentation needs it. The presentation's routine keeps one among its locals, so that the state ends however the
// routine ends: at its last line, at an early return, or stopped by the engine, which destroys the routine's locals.
// A screen that has closed is left as it is. `Menu` has OnStartEnchant, OnEndEnchant and `sceneClosed`, and counts its
// holds with an EnchantHolds, so that a hold that ends inside another leaves the state to the other.
template <class Menu>
class EnchantingHold {
 public:
  EnchantingHold(Menu& menu, bool fastForward) : menu_(&menu), fastForward_(fastForward) {
    menu.OnStartEnchant(fastForward);
  }
  EnchantingHold(const EnchantingHold&) = delete;
  EnchantingHold& operator=(const EnchantingHold&) = delete;
  // A stopped routine ends in the engine's own pass: an error there is logged, never thrown out of a destructor.
  ~EnchantingHold() {
    RunGuarded([this] { Release(); });
  }

  // Ends the state now; later calls do nothing.
  void Release() {
    const Handle<Menu> menu = std::exchange(menu_, {});
    if (menu && !menu->sceneClosed) menu->OnEndEnchant(fastForward_);
  }

 private:
  Handle<Menu> menu_;
  bool fastForward_;
};
