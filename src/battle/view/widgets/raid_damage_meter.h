#pragma once

#include "battle/view/widgets/raid_damage_bar.h"
#include "data/player/raid_records.h"
#include "platform/scene/node.h"

class RaidDamageBar;

// The board of a raid battle that ranks every fighter of the raid by damage and moves the player's row as the boss's
// hit points on the screen fall and rise. The player's damage in this battle is what the boss has lost since it began,
// its own heals taken off, which is what the server's replay keeps. It counts on a copy of the raid's detail.
class RaidDamageMeter : public Component {
 public:
  Handle<Node> Grid;
  Handle<RaidDamageBar> Bar;
  List<Handle<RaidDamageBar>> Bars;
  Ref<RaidDetailInfo> info;
  int64_t localUserDmgOrigin = 0;
  int64_t localUserDmgAccumulate = 0;

  void Initialize(const Ref<RaidDetailInfo>& detail);
  void ShowBattleDamage(int64_t damage);  // the damage taken from the boss in this battle so far

 private:
  void Refill();
  void Recenter(const Handle<RaidDamageBar>& row);
  std::string me_;
};
