#pragma once

#include "base/base.h"

struct EnchantEvent;
struct UserInfo;

// What the rules need to know of the program they run in. The game and the server each install one at start-up.
class RulesHost {
 public:
  virtual ~RulesHost() = default;

  // Throws when none is installed.
  static RulesHost& Get();
  // The host must stay alive until it is replaced; null removes it.
  static void Install(RulesHost* host);

  // The player who is logged in; empty before that.
  virtual Ref<UserInfo> CurrentUser() = 0;

  // The events running at the server's now, latest end first.
  virtual List<Ref<EnchantEvent>> GetCurrEvent() = 0;

  // The display name of one dungeon of a mode.
  virtual std::string GetDungeonName(const std::string& gameMod, const std::string& modID) = 0;

  // The campaign's hard level that the player has selected (the preference "OutpostHardLevel").
  virtual int SelectedOutpostHardLevel() = 0;
};
