#pragma once

#include "platform/scene/handle.h"
#include "platform/scene/life_cycle.h"

// A growth screen's enchanting state (its cover over every press, and the fast-forward while held) for as long as a
// presentation needs it. The presentation's routine keeps one among its locals, so that the state ends however the
// routine ends: at its last line, at an early return, or stopped by the engine, which destroys the routine's locals.
// A screen that has closed is left as it is. `Menu` has OnStartEnchant, OnEndEnchant and `sceneClosed`.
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
