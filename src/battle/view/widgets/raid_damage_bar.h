#pragma once

#include "platform/scene/node.h"

class Label;
class ProgressBar;
struct UserRaidRecord;

// One row of a raid's damage ranking: rank, nickname, damage so far and the share of all players' damage. The
// template "Battle/RaidDamageBar".
class RaidDamageBar : public Component {
 public:
  Handle<ProgressBar> Bar;
  Handle<Label> UserName;
  Handle<Label> TotalDamage;
  List<Color> colors;  // by rank, in turn

  void Apply(int rank, const Ref<UserRaidRecord>& record, double totalDamageDealt);  // the rank counts from 0
};
