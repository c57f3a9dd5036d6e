#pragma once

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/rule_steps.h"

// One firing of a master-table monster skill, as its effect sees it.
struct RowCast {
  GameMaster& master;
  Ref<MonsterInfo> mi;
  Ref<MasterMonsterSkill> row;
  Ref<GameMessage> parent;     // the message of the event
  Ref<GameMessage> message;    // the skill's own, already in the tree
  Ref<GameMessage> damageMsg;  // the hit that the event is about, if any
  bool stunned = false;        // when the event began

  // An effect clears this when the messages below the skill's show the monster themselves.
  bool showsMonster = true;
  // An effect sets this to end the monster's reaction to the event at once.
  bool endsEvent = false;

  // The usual reading of the row's parameters: Param2 flat, plus Param1 of a stat.
  double FlatPlusShare(double stat) const { return row->Param2 + row->Param1 * stat; }
  int64_t RoundedUp(double stat) const { return ToInt64(std::ceil(FlatPlusShare(stat))); }
  int64_t RoundedDown(double stat) const { return ToInt64(std::floor(FlatPlusShare(stat))); }

  Ref<BattleSnapShot> Battle() const { return master.battleStatus; }
  void Append(const Ref<GameMessage>& child) const { message->Add(child); }
  Ref<GameMessage> Emit(MessageType type) const { return message->Add(master, type); }
  void Heal(const Ref<MonsterInfo>& target, int64_t amount) const { Append(target->RecoverHP(master, amount, row)); }
  void Hit(const Ref<MonsterInfo>& target, int64_t amount) const { Append(HitByMonster(master, target, amount)); }
};

struct RowEffect {
  SkillType type;
  void (*apply)(RowCast& cast);
};

// The effects, by what they act on.
std::span<const RowEffect> EffectsOnSelf();
std::span<const RowEffect> EffectsOnStage();
std::span<const RowEffect> EffectsOnPlayer();
std::span<const RowEffect> EffectsOnCards();
