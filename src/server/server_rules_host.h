#pragma once

#include "data/master/rules_host.h"

class CloudCall;

// What the rules see of the server: the caller of the running function is the current player.
// It is installed for as long as it lives.
class ServerRulesHost final : public RulesHost {  // [no-reflect]
 public:
  ServerRulesHost() { Install(this); }
  ~ServerRulesHost() override { Install(nullptr); }

  // The call that this thread runs: null between calls, and for a caller without a player.
  static inline thread_local CloudCall* call = nullptr;

  Ref<UserInfo> CurrentUser() override;
  List<Ref<EnchantEvent>> GetCurrEvent() override;
  // These two belong to the screen, and asking for them here is an error.
  std::string GetDungeonName(const std::string& gameMod, const std::string& modID) override;
  int SelectedOutpostHardLevel() override;
};
