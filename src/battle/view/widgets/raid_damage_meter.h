#pragma once

#include "battle/view/widgets/raid_damage_bar.h"
#include "data/player/raid_records.h"
#include "platform/scene/node.h"

class RaidDamageBar;

// The board of a raid battle that ranks every fighter of the raid by damage and moves the player's row as the boss's
// bar falls, and back as the boss heals itself: what the boss has lost in this battle, the figure the raid keeps. It
// counts on a copy of the raid's detail; the server's own count comes at the end.
class RaidDamageMeter : public Component {
 public:
  Handle<Node> Grid;
  Handle<RaidDamageBar> Bar;
  List<Handle<RaidDamageBar>> Bars;
  Ref<RaidDetailInfo> info;
  int64_t localUserDmgOrigin = 0;
  int64_t localUserDmgAccumulate = 0;

  void Initialize(const Ref<RaidDetailInfo>& detail);
  void SetLocalUserDamage(int64_t damage);  // the battle's damage so far, after a rebuild; shown from the next hit
  void OnUserAttack(int64_t damage);        // the boss's bar fell by so much; a heal comes as a negative amount

 private:
  void Refill();
  void Recenter(const Handle<RaidDamageBar>& row);
  std::string me_;
};
